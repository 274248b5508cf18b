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

#include <QDomDocument>
#include <QDomElement>

namespace trv {

class TUIBookmarkXMLDb : public TBaseUIBookmarkDb
{
public:
    // Clears the store and reads the file; a missing file leaves the store
    // empty. Malformed XML (EXmlDocError) or another root element passes on,
    // with the store empty and the path kept.
    void Load(const QString& LoadPath) override;
    // EFCreateError when the file cannot be written.
    void Save(const QString& SavePath) override;
    using TBaseUIBookmarkDb::Save;
};

class TUIBookmarkXMLDbLoader
{
public:
    explicit TUIBookmarkXMLDbLoader(const QString& FileName);
    const std::shared_ptr<IList<IUIBookmarkCollectionPtr>>& Collections() const { return FCollections; }

private:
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
