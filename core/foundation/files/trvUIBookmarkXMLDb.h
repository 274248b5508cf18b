#pragma once

// A UI bookmark store kept in one XML file:
//   <uibCollections>
//     <uibCollection name="..."><uibBookmark name="...">
//       <values><value name="key">text</value>...</values>
//     </uibBookmark></uibCollection>
//   </uibCollections>
// Reading leaves out a collection or bookmark that lacks what it needs and
// ignores unknown elements. The file is replaced whole on every save.

#include "trvUIBookmark.h"
#include "trvUnreadFileKeeper.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

namespace trv {

class TUIBookmarkXMLDb : public TBaseUIBookmarkDb
{
public:
    // Clears the store and reads the file; a missing file leaves the store
    // empty. Malformed XML (EXmlDocError) or another root element passes on,
    // with the store empty and the path kept.
    void Load(const QString& LoadPath) override;
    // EFCreateError when the file cannot be written. A loaded file that did
    // not read whole (or not at all) is first kept as a backup beside it, and
    // the user is told once.
    void Save(const QString& SavePath) override;
    using TBaseUIBookmarkDb::Save;
    // The backup the last save made (empty when none was needed).
    const QString& BackupFileName() const { return FUnreadFile.BackupFileName(); }

private:
    TUnreadFileKeeper FUnreadFile{QStringLiteral("templates"), QStringLiteral("Templates")};
};

class TUIBookmarkXMLDbLoader
{
public:
    explicit TUIBookmarkXMLDbLoader(const QString& FileName);
    const std::shared_ptr<IList<IUIBookmarkCollectionPtr>>& Collections() const { return FCollections; }
    // What was left out, one text each.
    const QStringList& Problems() const { return FProblems; }

private:
    QStringList FProblems;
    std::shared_ptr<IList<IUIBookmarkCollectionPtr>> FCollections =
        TInterfacedList<IUIBookmarkCollectionPtr>::Create();
};

class TUIBookmarkXMLDbSaver
{
public:
    explicit TUIBookmarkXMLDbSaver(const QString& FileName);
    void Write(const IUIBookmarkCollectionPtr& Collection);
    void Save();

private:
    QDomDocument FDoc;
    QDomElement FRoot;
    QString FFileName;
};

class TUIBookmarkXMLDbFactory
{
public:
    TUIBookmarkXMLDbFactory() = delete;
    static IUIBookmarkDbPtr GetObject();
};

} // namespace trv
