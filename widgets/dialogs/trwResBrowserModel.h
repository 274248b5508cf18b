#pragma once

// The model of the resource browser: sources (trees of folders holding
// items) that a host supplies by subclassing. The library has no concrete
// source.

#include "trvEnumSet.h"
#include "trvSysUtils.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class QPainter;

namespace trw {

enum TResBrowserMode
{
    mdOpen,
    mdSave
};

enum TResBrowserItemColumnDisplayType
{
    dtText,
    dtRender
};

enum TResBrowserSourceOption
{
    roSave,
    roFolders,
    roDelete,
    roOverride
};
using TResBrowserSourceOptions = trv::TEnumSet<TResBrowserSourceOption>;

enum TResBrowserSourceStatus
{
    ssReady,
    ssLoading,
    ssError
};

enum TResBrowserItemDataObjectType
{
    dotNone,
    dotString,
    dotObject,
    dotPointer
};

class TResBrowserFolder;
class TResBrowserSource;

// An extra column of the item list.
class TResBrowserItemColumn
{
public:
    TResBrowserItemColumn() = default;
    TResBrowserItemColumn(const QString& Text, TResBrowserItemColumnDisplayType DisplayType,
                          int32_t DefaultWidth, int32_t Identifier)
        : FDisplayType(DisplayType), FText(Text), FId(Identifier), FDefaultWidth(DefaultWidth)
    {}

    TResBrowserItemColumnDisplayType DisplayType() const { return FDisplayType; }
    const QString& Text() const { return FText; }
    int32_t Identifier() const { return FId; }
    int32_t DefaultWidth() const { return FDefaultWidth; }

private:
    TResBrowserItemColumnDisplayType FDisplayType = dtText;
    QString FText;
    int32_t FId = 0;
    int32_t FDefaultWidth = 0;
};

class TResBrowserBaseItem
{
public:
    explicit TResBrowserBaseItem(TResBrowserFolder* Parent) : FParent(Parent) {}
    virtual ~TResBrowserBaseItem() = default;
    TResBrowserBaseItem(const TResBrowserBaseItem&) = delete;
    TResBrowserBaseItem& operator=(const TResBrowserBaseItem&) = delete;

    virtual TResBrowserFolder* GetParent() const { return FParent; }
    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString& Value) { FText = Value; }
    // The source this belongs to: an item's folder's source; for a folder the
    // nearest of itself and its ancestors that is a source; null when none is.
    TResBrowserSource* GetSource() const;

protected:
    TResBrowserFolder* FParent;
    QString FText;
};

class TResBrowserItem : public TResBrowserBaseItem
{
public:
    explicit TResBrowserItem(TResBrowserFolder* Parent) : TResBrowserBaseItem(Parent) {}

    virtual bool GetHasProperties() const { return FHasProperties; }
    virtual void SetHasProperties(bool Value) { FHasProperties = Value; }
    virtual QString GetColumnText(const TResBrowserItemColumn& Col) const;
    // Paints a dtRender cell.
    virtual void RenderColumn(const TResBrowserItemColumn& Col, QPainter& Canvas, const QRect& Rect) const;
    // The kind of data the item stands for (e.g. "IdrisiPalFileName").
    virtual QString GetDataObjectInfo() const { return QString(); }
    virtual QObject* GetDataObject() const { return nullptr; }
    virtual QString GetDataString() const { return QString(); }
    virtual void* GetDataPointer() const { return nullptr; }
    TResBrowserItemDataObjectType DataObjectType() const { return FDataObjectType; }

protected:
    bool FHasProperties = false;
    TResBrowserItemDataObjectType FDataObjectType = dotNone;
};

class TResBrowserFolder : public TResBrowserBaseItem
{
public:
    explicit TResBrowserFolder(TResBrowserFolder* Parent) : TResBrowserBaseItem(Parent) {}

    // Owned, in order.
    std::vector<std::unique_ptr<TResBrowserItem>>& Items() { return FItems; }
    const std::vector<std::unique_ptr<TResBrowserItem>>& Items() const { return FItems; }
    std::vector<std::unique_ptr<TResBrowserFolder>>& Folders() { return FFolders; }
    const std::vector<std::unique_ptr<TResBrowserFolder>>& Folders() const { return FFolders; }

    // Exactly the folder's text (case-sensitive).
    virtual bool NameEquals(const QString& FolderName) const;
    // Not blank once blanks are trimmed.
    virtual bool IsFolderNameValid(const QString& FolderName) const;
    // Raises "Name is invalid" or "Name conflict"; otherwise the source makes
    // the folder, which is appended to Folders.
    virtual TResBrowserFolder* CreateNewFolder(const QString& FolderName);
    // The first subfolder whose NameEquals the (untrimmed) name; null for a
    // blank name or none.
    TResBrowserFolder* GetFolder(const QString& FolderName) const;
    // Raises "Item is not a child of specified parent"; otherwise the source
    // deletes it, then it is removed from Items and freed.
    void DeleteItem(TResBrowserItem* Item);

private:
    std::vector<std::unique_ptr<TResBrowserItem>> FItems;
    std::vector<std::unique_ptr<TResBrowserFolder>> FFolders;
};

class TResBrowserSource : public TResBrowserFolder
{
public:
    TResBrowserSource() : TResBrowserFolder(nullptr) {}

    using TResBrowserFolder::CreateNewFolder;
    using TResBrowserFolder::DeleteItem;

    // Owned extra columns of the item list.
    std::vector<std::unique_ptr<TResBrowserItemColumn>>& SubColumns() { return FSubColumns; }
    const std::vector<std::unique_ptr<TResBrowserItemColumn>>& SubColumns() const { return FSubColumns; }
    TResBrowserSourceStatus Status() const { return FStatus; }
    TResBrowserSourceOptions Options() const { return FOptions; }
    trv::TNotifyEvent OnStatusUpdated;

    // Makes the folder (not yet in Parent's list). The base raises.
    virtual std::unique_ptr<TResBrowserFolder> CreateNewFolder(TResBrowserFolder* Parent,
                                                               const QString& FolderName);
    // Deletes the item's resource (before the folder drops it). The base raises.
    virtual void DeleteItem(TResBrowserFolder* Parent, TResBrowserItem* Item);
    virtual void ShowProperties(TResBrowserItem* Item);

protected:
    TResBrowserSourceStatus FStatus = ssReady;
    TResBrowserSourceOptions FOptions;

private:
    std::vector<std::unique_ptr<TResBrowserItemColumn>> FSubColumns;
};

} // namespace trw
