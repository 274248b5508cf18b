#include "trvUIBookmarkXMLDb.h"

#include "trvXml.h"
#include "trvXmlUtils.h"

#include <QFile>
#include <QStringList>

namespace trv {

namespace {

const QString BookmarksRootName = QStringLiteral("uibCollections");
const QString CollectionName = QStringLiteral("uibCollection");
const QString BookmarkName = QStringLiteral("uibBookmark");
const QString ValuesName = QStringLiteral("values");
const QString ValueName = QStringLiteral("value");
const QString BookmarkNameAttr = QStringLiteral("name");

IUIBookmarkPtr ReadBookmark(const QDomNode& Node)
{
    XmlUtils::CheckAttributes(Node, {BookmarkNameAttr});
    XmlUtils::CheckChildNodes(Node, {ValuesName});
    IUIBookmarkPtr Bookmark = TUIBookmarkFactory::GetObject();
    Bookmark->SetName(XmlUtils::GetAttributeValue(Node, BookmarkNameAttr));
    const QDomNode Values = XmlUtils::GetChild(Node, ValuesName);
    const auto ValueNodes = XmlUtils::GetChildNodes(Values, ValueName);
    for (const QDomNode& Value : *ValueNodes) {
        XmlUtils::CheckAttributes(Value, {BookmarkNameAttr});
        Bookmark->SetValue(XmlUtils::GetAttributeValue(Value, BookmarkNameAttr), XmlUtils::GetValue(Value));
    }
    return Bookmark;
}

IUIBookmarkCollectionPtr ReadCollection(const QDomNode& Node, QStringList& Problems)
{
    XmlUtils::CheckAttributes(Node, {BookmarkNameAttr});
    IUIBookmarkCollectionPtr Collection = TUIBookmarkCollectionFactory::GetObject();
    Collection->SetName(XmlUtils::GetAttributeValue(Node, BookmarkNameAttr));
    const auto Bookmarks = XmlUtils::GetChildNodes(Node, BookmarkName);
    for (const QDomNode& Child : *Bookmarks) {
        try {
            Collection->Add(ReadBookmark(Child));
        } catch (const std::exception& e) {
            // An incomplete bookmark is left out; its neighbours still load.
            Problems << QStringLiteral("bookmark \"%1\" of \"%2\": %3")
                            .arg(Child.toElement().attribute(BookmarkNameAttr), Collection->GetName(),
                                 QString::fromUtf8(e.what()));
        }
    }
    return Collection;
}

} // namespace

// ---------------------------------------------------------------------------
// TUIBookmarkXMLDb

void TUIBookmarkXMLDb::Load(const QString& LoadPath)
{
    TBaseUIBookmarkDb::Load(LoadPath);
    Clear();
    FUnreadFile.SetUnread(LoadPath, QString());
    try {
        const TUIBookmarkXMLDbLoader Loader(LoadPath);
        AddRange(*Loader.Collections());
        FUnreadFile.SetSkipped(LoadPath, Loader.Problems());
    } catch (const std::exception& e) {
        if (QFile::exists(LoadPath))
            FUnreadFile.SetUnread(LoadPath, QString::fromUtf8(e.what()));
        throw;
    }
}

void TUIBookmarkXMLDb::Save(const QString& SavePath)
{
    TUIBookmarkXMLDbSaver Saver(SavePath);
    for (const IUIBookmarkCollectionPtr& Collection : *this)
        Saver.Write(Collection);
    FUnreadFile.Save(SavePath, [&] { Saver.Save(); });
}

// ---------------------------------------------------------------------------
// Loader and saver

TUIBookmarkXMLDbLoader::TUIBookmarkXMLDbLoader(const QString& FileName)
{
    if (!QFile::exists(FileName))
        return;
    const QDomDocument Doc = XmlLoadDocument(FileName);
    const QDomElement Root = XmlUtils::GetRootNode(Doc, BookmarksRootName);
    const auto Collections = XmlUtils::GetChildNodes(Root, CollectionName);
    for (const QDomNode& Child : *Collections) {
        try {
            FCollections->Add(ReadCollection(Child, FProblems));
        } catch (const std::exception& e) {
            // A collection without a name is left out.
            FProblems << QStringLiteral("a collection: %1").arg(QString::fromUtf8(e.what()));
        }
    }
}

TUIBookmarkXMLDbSaver::TUIBookmarkXMLDbSaver(const QString& FileName)
    : FDoc(XmlNewDocument(BookmarksRootName)), FRoot(FDoc.documentElement()), FFileName(FileName)
{}

void TUIBookmarkXMLDbSaver::Write(const IUIBookmarkCollectionPtr& Collection)
{
    QDomElement CollectionNode = FDoc.createElement(CollectionName);
    CollectionNode.setAttribute(BookmarkNameAttr, Collection->GetName());
    FRoot.appendChild(CollectionNode);
    for (const IUIBookmarkPtr& Bookmark : *Collection) {
        QDomElement BookmarkNode = FDoc.createElement(BookmarkName);
        BookmarkNode.setAttribute(BookmarkNameAttr, Bookmark->GetName());
        CollectionNode.appendChild(BookmarkNode);
        QDomElement ValuesNode = FDoc.createElement(ValuesName);
        BookmarkNode.appendChild(ValuesNode);
        const TUIBookmarkValues& Values = Bookmark->GetValues();
        for (auto It = Values.constBegin(); It != Values.constEnd(); ++It) {
            QDomElement ValueNode = FDoc.createElement(ValueName);
            ValueNode.setAttribute(BookmarkNameAttr, It.key());
            ValueNode.appendChild(FDoc.createTextNode(It.value()));
            ValuesNode.appendChild(ValueNode);
        }
    }
}

void TUIBookmarkXMLDbSaver::Save()
{
    XmlSaveDocument(FDoc, FFileName);
}

IUIBookmarkDbPtr TUIBookmarkXMLDbFactory::GetObject()
{
    return std::make_shared<TUIBookmarkXMLDb>();
}

} // namespace trv
