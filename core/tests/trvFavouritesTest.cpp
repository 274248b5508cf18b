/*
 * Drives a favourites list, the XML file behind it and its two dialogs through one test kind,
 * TTestFavourite. The fixture removes the kind's file around each of its tests, so a list starts
 * empty and a second TFavouriteData::For call reads just what the first one saved. Message boxes
 * are answered by a presenter scope and modal dialogs by a runner scope, and such a scope must be
 * in place before the call that would ask. The conversion and window switching tests at line
 * starts with plain TEST need none of this.
 */
#include "trvFavourites.h"
#include "trvFavAdd.h"
#include "trvFavOrg.h"
#include "trvMessageBox.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"
#include "trvWindowSwitchHelper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace trv;

namespace {

// A favourite kind with a number of its own; an element with bad="1" fails
// to read.
class TTestFavourite : public TBaseFavourite
{
public:
    using TBaseFavourite::TBaseFavourite;
    // The stem of the file name. FileName() in the fixture spells out the same stem, and the two
    // must agree or the tests would write, read and remove a file the list does not use.
    static QString GetFilename() { return QStringLiteral("TestSelections"); }
    // Load matches this name exactly: <Selection> with a capital S is passed over.
    static QString GetNodeName() { return QStringLiteral("selection"); }

    // The base call must stay: the name travels through it, since this override adds nothing but
    // "months" to the same element.
    void SaveToNode(QDomElement& Node) override
    {
        TBaseFavourite::SaveToNode(Node);
        Node.setAttribute("months", Months);
    }
    // Throws after the base part has been read, so the favourite is half filled when it fails; the
    // list must drop it and not keep the half. A "months" that is missing or no number, such as
    // "zz", gives 3.
    void LoadFromNode(const QDomElement& Node) override
    {
        TBaseFavourite::LoadFromNode(Node);
        if (Node.attribute("bad") == "1")
            throw Exception("unreadable favourite");
        Months = SafeStrToInt(Node.attribute("months"), 3);
    }
    int32_t Months = 3;
};

// Works on the real per-user path, so tests that use it cannot run at the same time against one
// application data folder.
class Favourites : public ::testing::Test
{
protected:
    QString FileName() const
    {
        return TSpecialFolders::GetAppData() + "/Trevalonics/Norvaki/Favourites/TestSelections.xml";
    }
    void SetUp() override
    {
        // WriteFile opens the file directly and QFile makes no folders, so the folder has to exist
        // before the first test writes.
        QDir().mkpath(QFileInfo(FileName()).path());
        QFile::remove(FileName());
    }
    void TearDown() override { QFile::remove(FileName()); }

    // The assertion leaves this helper alone, not the test that called it. The file is closed when
    // the helper returns, so a list loaded next sees the whole text.
    void WriteFile(const QByteArray& Text)
    {
        QFile File(FileName());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    // A file that cannot be opened and an empty file both give an empty array; tests that care
    // about existence ask QFile::exists.
    QByteArray ReadFile() const
    {
        QFile File(FileName());
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    // Ownership moves into the list. The pointer handed back is a plain reference to the list's
    // favourite and must not be used after its Delete().
    static TBaseFavourite* AddNamed(TFavouriteData& Data, const QString& Name)
    {
        auto Fav = Data.CreateNewFavourite();
        Fav->SetName(Name);
        return Data.Add(std::move(Fav));
    }

    // Keeps list order, so a comparison checks the order too; a favourite without a name shows as
    // an empty string.
    static QStringList Names(const TFavouriteData& Data)
    {
        QStringList Result;
        for (int32_t I = 0; I < Data.Count(); ++I)
            Result << Data.GetFav(I)->Name();
        return Result;
    }
};

} // namespace

// The inner block destroys the first list before the second one loads, so the values checked at
// the end can come from the file alone.
TEST_F(Favourites, SaveAndLoadRoundTripInTheUsersFolder)
{
    {
        auto Data = TFavouriteData::For<TTestFavourite>();
        EXPECT_EQ(Data->Filename(), FileName());
        EXPECT_EQ(Data->Count(), 0);
        // The cast relies on a list made by For<TTestFavourite> creating that kind. 6 differs from
        // the default of 3, so a lost attribute would show.
        static_cast<TTestFavourite*>(AddNamed(*Data, "Summer"))->Months = 6;
        // The ampersand and the quotes would break the attribute if they were written unescaped.
        AddNamed(*Data, "Winter & \"wet\"");
        Data->Save();
    }
    EXPECT_TRUE(ReadFile().startsWith("<?xml version=\"1.0\"?>"));
    auto Data = TFavouriteData::For<TTestFavourite>();
    ASSERT_EQ(Names(*Data), QStringList({"Summer", "Winter & \"wet\""}));
    EXPECT_EQ(static_cast<TTestFavourite*>(Data->GetFav(0))->Months, 6);
    // Delete() is called on a favourite without naming a list, so a loaded favourite needs this
    // link as much as an added one.
    EXPECT_EQ(Data->GetFav(0)->FavData(), Data.get());
}

TEST_F(Favourites, LoadKeepsOnlyTheKindsElementsAndDropsFailingOnes)
{
    // The root is named differently from what Save writes, and its five children are two good
    // selections, one that fails, one of another name and one in the wrong case.
    WriteFile(R"(<?xml version="1.0"?><anything>
        <selection name="a" months="1"/><other name="x"/><Selection name="y"/>
        <selection name="b" bad="1"/><selection months="zz"/></anything>)");
    auto Data = TFavouriteData::For<TTestFavourite>();
    // Left are "a" and the selection without a name. A missing name or an unreadable number does
    // not drop a favourite; only the exception for "b" does.
    ASSERT_EQ(Names(*Data), QStringList({"a", ""}));
    EXPECT_EQ(static_cast<TTestFavourite*>(Data->GetFav(1))->Months, 3);
    // After a load that dropped something the next save shows a box, which this scope answers. The
    // uint32_t cast gives the lambda the presenter's return type.
    TMsgBoxPresenterScope Quiet([](const TMsgBoxRequest&) { return uint32_t(IDOK); });
    Data->Save();
    const QByteArray Saved = ReadFile();
    // Save writes the file anew from the list: the root becomes <favourites>, and elements of
    // other kinds are not carried over.
    EXPECT_TRUE(Saved.contains("<favourites>"));
    EXPECT_FALSE(Saved.contains("other"));
    EXPECT_EQ(Saved.count("<selection"), 2);
}

TEST_F(Favourites, AMalformedFileGivesAnEmptyList)
{
    // The selection is complete but its root is never closed. The element read before the error is
    // given up too, so the count is 0 and not 1.
    WriteFile("<favourites><selection name=\"a\"/>");
    EXPECT_EQ(TFavouriteData::For<TTestFavourite>()->Count(), 0);
}

TEST_F(Favourites, FindItemsFoldsCaseAndDeleteRemovesTheFavourite)
{
    auto Data = TFavouriteData::For<TTestFavourite>();
    TBaseFavourite* Lower = AddNamed(*Data, "summer");
    AddNamed(*Data, "Winter");
    TBaseFavourite* Upper = AddNamed(*Data, "SUMMER");
    // Both spellings match "Summer" and come back in list order. Names need not be unique in the
    // list itself; it is the add dialog that refuses a taken one.
    EXPECT_EQ(Data->FindItems("Summer"), (std::vector<TBaseFavourite*>{Lower, Upper}));
    EXPECT_TRUE(Data->FindItems("Autumn").empty());
    // The favourite leaves the list by itself and the later ones move up: "Winter" goes from index
    // 1 to 0, "SUMMER" from 2 to 1, so index 2 is now out of range.
    Lower->Delete();
    EXPECT_EQ(Names(*Data), QStringList({"Winter", "SUMMER"}));
    EXPECT_THROW(Data->GetFav(2), EArgumentOutOfRangeException);
}

// A text counts as a whole or not at all: "12a" gives the default 5, not 12. For "-1" and "FALSE"
// the default is the opposite of the expected value, so a fallback could not pass for a
// conversion.
TEST(FavouriteConversions, FallBackToTheDefault)
{
    EXPECT_EQ(TBaseFavourite::SafeStrToInt("12a", 5), 5);
    EXPECT_EQ(TBaseFavourite::SafeStrToInt("12", 5), 12);
    EXPECT_TRUE(TBaseFavourite::SafeStrToBool("-1", false));
    EXPECT_FALSE(TBaseFavourite::SafeStrToBool("FALSE", true));
    EXPECT_TRUE(TBaseFavourite::SafeStrToBool("maybe", true));
    EXPECT_FLOAT_EQ(TBaseFavourite::SafeStrToFloat("2.5", 1), 2.5f);
    EXPECT_FLOAT_EQ(TBaseFavourite::SafeStrToFloat("x", 1.5f), 1.5f);
}

namespace {

// Stores each request and replies with Answer, which is read when a box comes up, so a test may
// change it between calls. Scope is declared last: it is installed after the other members exist
// and removed before they go. It captures this, so the recorder must stay where it was made.
struct FavouritesBoxRecorder
{
    std::vector<TMsgBoxRequest> Requests;
    uint32_t Answer = IDOK;
    TMsgBoxPresenterScope Scope{[this](const TMsgBoxRequest& R) {
        Requests.push_back(R);
        return Answer;
    }};
};

} // namespace

TEST_F(Favourites, AddDialogRefusesEmptyAndTakenNames)
{
    auto Data = TFavouriteData::For<TTestFavourite>();
    TBaseFavourite* Summer = AddNamed(*Data, "summer");
    FavouritesBoxRecorder Boxes;

    // The dialog is never shown; the click handler is called directly. First the name is empty,
    // then "Summer" meets the existing "summer", as names are compared without case.
    TFavAddDlg Add(Data.get(), amAdd, nullptr);
    EXPECT_EQ(Add.windowTitle(), "Add Favourite");
    Add.Button1Click();
    Add.edName->setText("Summer");
    Add.Button1Click();
    ASSERT_EQ(Boxes.Requests.size(), 2u);
    EXPECT_EQ(Boxes.Requests[0].Text, "Please enter a name.");
    EXPECT_EQ(Boxes.Requests[0].Title, "Name");
    EXPECT_EQ(Boxes.Requests[0].Flags, MB_ICONINFORMATION);
    EXPECT_EQ(Boxes.Requests[1].Text, "An item with this name already exists.");
    EXPECT_EQ(Boxes.Requests[1].Flags, MB_ICONINFORMATION);
    // Rejected is also what a new QDialog starts with, so this shows that neither refused click
    // accepted the dialog.
    EXPECT_EQ(Add.result(), QDialog::Rejected);
    Add.edName->setText("Autumn");
    Add.Button1Click();
    EXPECT_EQ(Add.result(), QDialog::Accepted);

    // A favourite does not stand in its own way: "Summer" matches only the favourite being
    // renamed, so a change of case is accepted without a box.
    TFavAddDlg Rename(Data.get(), amRename, Summer);
    EXPECT_EQ(Rename.edName->text(), "summer");
    Rename.edName->setText("Summer");
    Rename.Button1Click();
    EXPECT_EQ(Rename.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes.Requests.size(), 2u);

    AddNamed(*Data, "Winter");
    // Here the match is a different favourite, so the name is refused, with the error icon where
    // adding uses the information icon.
    TFavAddDlg Clash(Data.get(), amRename, Summer);
    Clash.edName->setText("WINTER");
    Clash.Button1Click();
    ASSERT_EQ(Boxes.Requests.size(), 3u);
    EXPECT_EQ(Boxes.Requests[2].Text, "An item with this name already exists.");
    EXPECT_EQ(Boxes.Requests[2].Flags, MB_ICONERROR);
    EXPECT_EQ(Clash.result(), QDialog::Rejected);
}

TEST_F(Favourites, OrganiseDialogDeletesAndRenamesAndSavesAtOnce)
{
    auto Data = TFavouriteData::For<TTestFavourite>();
    AddNamed(*Data, "One");
    AddNamed(*Data, "Two");
    TFavOrg Dialog(Data.get());
    Dialog.show();
    ASSERT_EQ(Dialog.lvFavs->topLevelItemCount(), 2);
    // A row leads back to its favourite, which is how an action on the selected row finds what to
    // change.
    EXPECT_EQ(TFavOrg::FavouriteOf(Dialog.lvFavs->topLevelItem(1)), Data->GetFav(1));

    FavouritesBoxRecorder Boxes;
    // With No as the answer nothing may change. No save has happened yet, so the missing file
    // proves that the refusal wrote nothing.
    Boxes.Answer = IDNO;
    Dialog.lvFavs->setCurrentItem(Dialog.lvFavs->topLevelItem(0));
    Dialog.DeleteSelected();
    ASSERT_EQ(Boxes.Requests.size(), 1u);
    EXPECT_EQ(Boxes.Requests[0].Text, "Delete selected favourite?");
    EXPECT_EQ(Boxes.Requests[0].Title, "Delete?");
    EXPECT_EQ(Data->Count(), 2);
    EXPECT_FALSE(QFile::exists(FileName()));

    Boxes.Answer = IDYES;
    // Row 0 is still the current one from the refused attempt, so the same call now deletes "One".
    Dialog.DeleteSelected();
    EXPECT_EQ(Names(*Data), QStringList({"Two"}));
    EXPECT_EQ(Dialog.lvFavs->topLevelItemCount(), 1);
    // A second list reads the file from disk. The test never calls Save(), so the dialog must have
    // done it.
    EXPECT_EQ(TFavouriteData::For<TTestFavourite>()->Count(), 1);

    Dialog.lvFavs->setCurrentItem(Dialog.lvFavs->topLevelItem(0));
    // Takes the place of running the rename dialog: fills in the name, clicks and returns the
    // result. The cast holds as long as RenameSelected opens nothing but a TFavAddDlg.
    TModalDialogRunnerScope Runner([](QDialog& D) {
        auto& Add = static_cast<TFavAddDlg&>(D);
        Add.edName->setText("Renamed");
        Add.Button1Click();
        return Add.result();
    });
    Dialog.RenameSelected();
    EXPECT_EQ(Names(*Data), QStringList({"Renamed"}));
    EXPECT_EQ(Dialog.lvFavs->topLevelItem(0)->text(0), "Renamed");
    EXPECT_EQ(Names(*TFavouriteData::For<TTestFavourite>()), QStringList({"Renamed"}));
}

// Escape presses Close, the cancel button, which ends the dialog with OK;
// the window's own close still cancels.
TEST_F(Favourites, OrganiseDialogEscapeClosesWithOk)
{
    auto Data = TFavouriteData::For<TTestFavourite>();
    AddNamed(*Data, "One");
    // Each way of closing gets a new dialog, so that no result carries over from the case before.
    const struct
    {
        const char* What;
        std::function<void(TFavOrg&)> Act;
        int Result;
    } Cases[] = {
        {"Escape", [](TFavOrg& D) { QTest::keyClick(D.lvFavs, Qt::Key_Escape); }, QDialog::Accepted},
        {"Close", [](TFavOrg& D) { D.Button3->click(); }, QDialog::Accepted},
        {"window closed", [](TFavOrg& D) { D.close(); }, QDialog::Rejected},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TFavOrg Dialog(Data.get());
        Dialog.show();
        // Key presses and focus need a window that is really on screen, so the test waits for it
        // before activating it.
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&Dialog));
        Dialog.activateWindow();
        Dialog.lvFavs->setFocus();
        // -1 is neither Accepted (1) nor Rejected (0). Without it a close that set no result would
        // pass as Rejected, the starting value.
        Dialog.setResult(-1);
        C.Act(Dialog);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), C.Result);
    }
}

// A file that does not read whole (a stray "&", an unclosed element, a
// favourite that fails) is kept as it was before the next save replaces it,
// and the user is told once.
TEST_F(Favourites, AFileThatDoesNotReadWholeIsKeptBeforeTheNextSave)
{
    // Loaded is what survives the read. Broken XML yields nothing, while the third text is well
    // formed and loses just the favourite that fails.
    const struct
    {
        const char* What;
        QByteArray Stored;
        QStringList Loaded;
    } Cases[] = {
        {"a stray ampersand", "<favourites><selection name=\"Salt & pepper\"/></favourites>", {}},
        {"not closed", "<favourites><selection name=\"a\"/>", {}},
        {"a favourite that fails",
         "<favourites><selection name=\"a\"/><selection name=\"b\" bad=\"1\"/></favourites>",
         {"a"}},
    };
    const QString Backup = QFileInfo(FileName()).path() + "/TestSelections-backup.xml";
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // The fixture clears the settings file alone, so the backup of the previous case is
        // removed here; otherwise this save would find its name taken.
        QFile::remove(Backup);
        WriteFile(C.Stored);
        // In place before the load, so that a box shown while loading would be recorded. Loading
        // has to be silent; the save is what tells.
        FavouritesBoxRecorder Boxes;
        auto Data = TFavouriteData::For<TTestFavourite>();
        EXPECT_EQ(Names(*Data), C.Loaded);
        EXPECT_TRUE(Boxes.Requests.empty());
        AddNamed(*Data, "New");
        Data->Save();
        EXPECT_EQ(Data->BackupFileName(), Backup);
        QFile Kept(Backup);
        ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
        // The copy is compared byte for byte with the stored text, so the part that could not be
        // read is still there for the user.
        EXPECT_EQ(Kept.readAll(), C.Stored);
        ASSERT_EQ(Boxes.Requests.size(), 1u);
        EXPECT_EQ(Boxes.Requests[0].Title, "Favourites");
        // The reason follows the opening bracket; its wording is left unchecked.
        EXPECT_TRUE(Boxes.Requests[0].Text.startsWith("Some of your favourites could not be read from \"" +
                                                      FileName() + "\" ("))
            << Boxes.Requests[0].Text.toStdString();
        EXPECT_TRUE(Boxes.Requests[0].Text.endsWith("The file as it was is kept as \"" + Backup + "\"."));
        EXPECT_EQ(Names(*TFavouriteData::For<TTestFavourite>()), C.Loaded + QStringList{"New"});

        // Told once: the next save replaces the file alone.
        Data->Save();
        EXPECT_EQ(Boxes.Requests.size(), 1u);
        EXPECT_FALSE(QFile::exists(QFileInfo(FileName()).path() + "/TestSelections-backup-2.xml"));
    }
}

// Names and values with characters XML cannot hold (control characters)
// save to a file that reads back the same.
TEST_F(Favourites, NamesWithControlCharactersReadBack)
{
    // XML 1.0 allows neither 0x0B nor 0x01, and a parser turns a raw tab, CR or LF in an attribute
    // into a space. U+E000 is legal and must come back as it is. The emoji is a proper surrogate
    // pair, while the lone 0xD800 has no UTF-8 form.
    const QString Odd[] = {QString("Tab\there") + QChar(0x0B) + "vt" + QChar(0x01) + "soh",
                           QString("& < > \" ' \r\n end "), QString(QChar(0xE000)) + "E000 mark",
                           QString("pair \U0001F600 lone ") + QChar(0xD800) + "x"};
    {
        auto Data = TFavouriteData::For<TTestFavourite>();
        for (const QString& Name : Odd)
            AddNamed(*Data, Name);
        Data->Save();
    }
    FavouritesBoxRecorder Boxes;
    auto Data = TFavouriteData::For<TTestFavourite>();
    ASSERT_EQ(Data->Count(), 4);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Data->GetFav(I)->Name(), Odd[I]) << I;
    // Counts as a whole read: saving again shows no box and keeps no backup. A name that came back
    // damaged but readable would be caught by the comparison above instead.
    Data->Save();
    EXPECT_TRUE(Boxes.Requests.empty());
    EXPECT_TRUE(Data->BackupFileName().isEmpty());
}

TEST(SwitchToHelper, ReportsWhetherTheWindowStillExists)
{
    // The QPointer turns null when the widget is deleted, so the helper is handed a null target,
    // as a caller holding a stale window would do.
    QWidget* Gone = new QWidget;
    QPointer<QWidget> Watch(Gone);
    delete Gone;
    QElapsedTimer Timer;
    Timer.start();
    EXPECT_FALSE(TSwitchToHelper::Execute(nullptr, Watch.data()));
    // Even with no window left to switch to, the call takes its time: at least 400 ms.
    EXPECT_GE(Timer.elapsed(), 400);

    QWidget Target;
    Target.show();
    EXPECT_TRUE(TSwitchToHelper::Execute(nullptr, &Target));
}
