/*
 * Checks how the bookmark store is written to XML and read back, in a temporary folder that is new
 * for each test. Load remembers its path, drops what the store held and takes in the entries that
 * are complete. Save without a path writes to the remembered one; Save with a path writes there
 * and leaves the remembered one as it is. If the loaded file did not read whole, the next save
 * over it first keeps a copy and tells the user through a message box, which the tests catch and
 * record.
 */
#include "trvUIBookmarkXMLDb.h"

#include "trvMessageBox.h"
#include "trvXml.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

class UIBookmarkXMLDb : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    void WriteFile(const QString& Name, const QByteArray& Text) const
    {
        QFile File(Path(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }

    QByteArray ReadFile(const QString& Name) const
    {
        QFile File(Path(Name));
        // A missing file reads as empty bytes, just like an empty one, so the tests check for
        // absence with QFile::exists.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
};

// The names come in store order, so comparing them checks the order of the collections too.
QStringList CollectionNames(const IUIBookmarkDbPtr& Db)
{
    QStringList Names;
    for (const auto& Collection : *Db)
        Names << Collection->GetName();
    return Names;
}

} // namespace

TEST_F(UIBookmarkXMLDb, RoundTripsCollectionsBookmarksAndValues)
{
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    // The file does not exist yet. That is no error: the store is empty and the path is set, which
    // the plain Save below needs.
    Db->Load(Path("templates.xml"));
    EXPECT_EQ(Db->Count(), 0);
    Db->GetCollection("A");
    auto Export = Db->GetCollection("Export");
    auto Monthly = TUIBookmarkFactory::GetObject();
    Monthly->SetName("Monthly");
    Monthly->SetValue("chkHeader", "0");
    // Holds the characters that must be escaped in XML, to see that they come back unchanged.
    Monthly->SetValue("edtTitle", "Summary <&> \"quoted\"");
    Export->Add(Monthly);
    auto Empty = TUIBookmarkFactory::GetObject();
    // An empty name is still a name: the bookmark is saved and read back, unlike one with no name
    // attribute at all.
    Empty->SetName("");
    Export->Add(Empty);
    Db->Save();

    auto Again = TUIBookmarkXMLDbFactory::GetObject();
    Again->Load(Path("templates.xml"));
    ASSERT_EQ(CollectionNames(Again), QStringList({"A", "Export"}));
    EXPECT_EQ(Again->GetItem(0)->Count(), 0);
    auto Read = Again->GetItem(1);
    ASSERT_EQ(Read->Count(), 2);
    EXPECT_EQ(Read->GetItem(0)->GetName(), "Monthly");
    EXPECT_EQ(Read->GetItem(0)->GetValues(), Monthly->GetValues());
    EXPECT_EQ(Read->GetItem(1)->GetName(), "");
    EXPECT_TRUE(Read->GetItem(1)->GetValues().isEmpty());
    // A bookmark without values must still write this element, because Load leaves out a bookmark
    // that has none.
    EXPECT_TRUE(ReadFile("templates.xml").contains("<values/>"));
}

TEST_F(UIBookmarkXMLDb, LoadLeavesOutIncompleteEntriesOnly)
{
    // In "first" only "ok" is complete: "noValues" has no values element, the next bookmark has no
    // name, and in "badValue" one value without a name drops the whole bookmark. A collection
    // without a name attribute is dropped with its content, while one with an empty name stays.
    // Elements with other tags are passed over.
    WriteFile("db.xml", R"(<?xml version="1.0"?>
<uibCollections>
  <uibCollection name="first">
    <uibBookmark name="ok"><values><value name="k">1</value><value name="k">2</value></values>
      <values><value name="ignored">x</value></values></uibBookmark>
    <uibBookmark name="noValues"/>
    <uibBookmark><values/></uibBookmark>
    <uibBookmark name="badValue"><values><value>1</value></values></uibBookmark>
    <other/>
  </uibCollection>
  <uibCollection><uibBookmark name="x"><values/></uibBookmark></uibCollection>
  <uibCollection name="">
    <uibBookmark name="empty"><values/></uibBookmark>
  </uibCollection>
  <unknown name="z"/>
</uibCollections>)");
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->Load(Path("db.xml"));
    ASSERT_EQ(CollectionNames(Db), QStringList({"first", ""}));
    auto First = Db->GetItem(0);
    ASSERT_EQ(First->Count(), 1);
    EXPECT_EQ(First->GetItem(0)->GetName(), "ok");
    // The key "k" is stored twice and the later value, "2", wins. The second values element of the
    // same bookmark is not read.
    EXPECT_EQ(First->GetItem(0)->GetValues(), (TUIBookmarkValues{{"k", "2"}}));
    EXPECT_EQ(Db->GetItem(1)->Count(), 1);
}

TEST_F(UIBookmarkXMLDb, LoadReplacesWhatTheStoreHeld)
{
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->GetCollection("old");
    // Even a file that is not there replaces the content, so "old" is gone. The save that follows
    // creates the file with nothing but the root element.
    Db->Load(Path("missing.xml"));
    EXPECT_EQ(Db->Count(), 0);
    Db->Save();
    auto Root = XmlLoadDocument(Path("missing.xml")).documentElement();
    EXPECT_EQ(Root.tagName(), "uibCollections");
    EXPECT_FALSE(Root.hasChildNodes());
}

TEST_F(UIBookmarkXMLDb, BrokenFilesFailButKeepThePath)
{
    // This file breaks off and is no XML document; the next one is well-formed but has another
    // root. The two fail with different exceptions.
    WriteFile("bad.xml", "<uibCollections><uibCollection name=\"a\">");
    WriteFile("other.xml", "<favourites/>");
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->GetCollection("old");
    EXPECT_THROW(Db->Load(Path("bad.xml")), EXmlDocError);
    // The store is emptied although Load raised, so a caller that catches the error goes on with
    // no collections and not with the earlier ones.
    EXPECT_EQ(Db->Count(), 0);
    // Filled again so that the second failure has something to clear as well.
    Db->GetCollection("old");
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { Db->Load(Path("other.xml")); },
                                             "XML document root node name is unexpected"));
    EXPECT_EQ(Db->Count(), 0);
    Db->GetCollection("new");
    std::vector<TMsgBoxRequest> Boxes;
    // Stands in for the message box while in scope: it records each request and answers OK at
    // once, so nothing waits for a user.
    TMsgBoxPresenterScope Presenter([&](const TMsgBoxRequest& R) {
        Boxes.push_back(R);
        return uint32_t(IDOK);
    });
    // Writes to other.xml, the path of the last Load, even though that load failed.
    Db->Save();
    EXPECT_TRUE(ReadFile("other.xml").contains("name=\"new\""));
    // The file that did not read is kept as it was, and the user told once.
    EXPECT_EQ(ReadFile("other-backup.xml"), "<favourites/>");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Title, "Templates");
    EXPECT_TRUE(Boxes[0].Text.contains("XML document root node name is unexpected"))
        << Boxes[0].Text.toStdString();
    // The file now holds what the store wrote, so a second save has nothing to keep and shows no
    // further box.
    Db->Save();
    EXPECT_EQ(Boxes.size(), 1u);
}

// Entries left out, or a stray "&": the next save keeps the file first. A
// save to another path keeps nothing and leaves that for the loaded file.
TEST_F(UIBookmarkXMLDb, AFileThatDoesNotReadWholeIsKeptBeforeTheNextSave)
{
    // The stray ampersand makes the whole document unreadable, so Load raises and nothing is
    // loaded. In the other two Load succeeds without the incomplete entry, and a plain save would
    // lose that entry for good.
    const struct
    {
        const char* What;
        QByteArray Stored;
        QStringList Loaded;
        bool Raises;
    } Cases[] = {
        {"a stray ampersand", "<uibCollections><uibCollection name=\"a & b\"/></uibCollections>", {}, true},
        {"a collection left out",
         "<uibCollections><uibCollection name=\"a\"/><uibCollection/></uibCollections>",
         {"a"},
         false},
        {"a bookmark left out",
         "<uibCollections><uibCollection name=\"a\"><uibBookmark name=\"b\"/></uibCollection>"
         "</uibCollections>",
         {"a"},
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // The cases share one folder. A backup left by the case before would fail the check that
        // the save to copy.xml makes none.
        QFile::remove(Path("t-backup.xml"));
        WriteFile("t.xml", C.Stored);
        std::vector<TMsgBoxRequest> Boxes;
        TMsgBoxPresenterScope Presenter([&](const TMsgBoxRequest& R) {
            Boxes.push_back(R);
            return uint32_t(IDOK);
        });
        auto Db = std::make_shared<TUIBookmarkXMLDb>();
        if (C.Raises) {
            EXPECT_THROW(Db->Load(Path("t.xml")), EXmlDocError);
        } else {
            Db->Load(Path("t.xml"));
        }
        EXPECT_EQ(CollectionNames(Db), C.Loaded);
        Db->Save(Path("copy.xml"));
        EXPECT_FALSE(QFile::exists(Path("t-backup.xml")));
        Db->Save();
        EXPECT_EQ(Db->BackupFileName(), Path("t-backup.xml"));
        EXPECT_EQ(ReadFile("t-backup.xml"), C.Stored);
        // One box for both saves: the save to copy.xml tells the user nothing.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_TRUE(Boxes[0].Text.startsWith("Some of your templates could not be read from"))
            << Boxes[0].Text.toStdString();
    }
}

// Names and texts holding characters XML cannot hold read back as saved.
TEST_F(UIBookmarkXMLDb, ControlCharactersReadBack)
{
    // U+0001, U+000B and U+FFFF may not occur in XML 1.0 at all. The line break and tab may, but a
    // parser turns "\r\n" into "\n", and in attributes into blanks, unless they are escaped.
    // U+E000 with digits after it is ordinary text and must not be taken for anything else on
    // reading.
    const QString Odd = QString("a") + QChar(0x01) + "b" + QChar(0x0B) + "c\r\n\td & <e> " + QChar(0xE000) +
                        "0041 " + QChar(0xFFFF);
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->Load(Path("odd.xml"));
    auto Collection = Db->GetCollection(Odd);
    auto Bookmark = TUIBookmarkFactory::GetObject();
    Bookmark->SetName(Odd);
    // Used as key and as value, since the key is stored in an attribute and the value as element
    // text, where different rules for white space apply.
    Bookmark->SetValue(Odd, Odd);
    // The blanks at both ends must not be trimmed, and a lone "\r" must not come back as "\n".
    Bookmark->SetValue("plain", " lead and trail\r");
    Collection->Add(Bookmark);
    Db->Save();

    auto Again = TUIBookmarkXMLDbFactory::GetObject();
    Again->Load(Path("odd.xml"));
    ASSERT_EQ(CollectionNames(Again), QStringList({Odd}));
    ASSERT_EQ(Again->GetItem(0)->Count(), 1);
    EXPECT_EQ(Again->GetItem(0)->GetItem(0)->GetName(), Odd);
    EXPECT_EQ(Again->GetItem(0)->GetItem(0)->GetValues(), Bookmark->GetValues());
}

TEST_F(UIBookmarkXMLDb, SaveToAnotherPathKeepsTheLoadedPath)
{
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->Load(Path("main.xml"));
    Db->GetCollection("one");
    Db->Save(Path("copy.xml"));
    // The save to copy.xml did not touch the loaded path; the plain save after it still goes to
    // main.xml.
    EXPECT_FALSE(QFile::exists(Path("main.xml")));
    Db->Save();
    EXPECT_TRUE(QFile::exists(Path("main.xml")));
    EXPECT_TRUE(ReadFile("copy.xml").contains("name=\"one\""));
}

TEST_F(UIBookmarkXMLDb, AFailedSaveRaisesAndKeepsTheStore)
{
    auto Db = TUIBookmarkXMLDbFactory::GetObject();
    Db->GetCollection("kept");
    // The folders on the way do not exist and Save does not make them. The collections stay in
    // memory, so the caller can try again with another path.
    EXPECT_THROW(Db->Save(Path("no/such/folder/db.xml")), EFCreateError);
    EXPECT_EQ(CollectionNames(Db), QStringList({"kept"}));
}
