/*
 * Walks the resource browser's tree of sources, folders and items and changes it on request. A
 * folder checks a request and owns the lists of children, while the source above it, found through
 * GetSource, does the work on the resource itself. The source's base versions of creating and
 * deleting raise, so a host that offers those actions must override them.
 */
#include "trwResBrowserModel.h"

#include <algorithm>

namespace trw {

using namespace trv;

TResBrowserSource* TResBrowserBaseItem::GetSource() const
{
    const TResBrowserBaseItem* at = this;
    // A source is itself a folder, so the walk from a folder starts at that folder and a source
    // finds itself; anything else starts at its parent.
    if (!dynamic_cast<const TResBrowserFolder*>(at))
        at = GetParent();
    while (at) {
        if (auto* source = dynamic_cast<const TResBrowserSource*>(at))
            return const_cast<TResBrowserSource*>(source);
        at = at->GetParent();
    }
    return nullptr;
}

QString TResBrowserItem::GetColumnText(const TResBrowserItemColumn&) const
{
    return QString();
}

void TResBrowserItem::RenderColumn(const TResBrowserItemColumn&, QPainter&, const QRect&) const {}

bool TResBrowserFolder::NameEquals(const QString& FolderName) const
{
    return GetText() == FolderName;
}

bool TResBrowserFolder::IsFolderNameValid(const QString& FolderName) const
{
    return !Trim(FolderName).isEmpty();
}

TResBrowserFolder* TResBrowserFolder::GetFolder(const QString& FolderName) const
{
    if (Trim(FolderName).isEmpty())
        return nullptr;
    for (const auto& folder : FFolders)
        if (folder->NameEquals(FolderName))
            return folder.get();
    return nullptr;
}

TResBrowserFolder* TResBrowserFolder::CreateNewFolder(const QString& FolderName)
{
    if (!IsFolderNameValid(FolderName))
        throw Exception(QStringLiteral("Name is invalid"));
    if (GetFolder(FolderName))
        throw Exception(QStringLiteral("Name conflict"));
    TResBrowserSource* source = GetSource();
    if (!source)
        throw EInvalidOperation(QStringLiteral("Folder has no source"));
    // The source only makes the folder. It joins FFolders after the checks, so a source that
    // throws or returns null leaves the list as it was.
    std::unique_ptr<TResBrowserFolder> folder = source->CreateNewFolder(this, FolderName);
    if (!folder)
        throw EInvalidOperation(QStringLiteral("The source made no folder"));
    FFolders.push_back(std::move(folder));
    return FFolders.back().get();
}

void TResBrowserFolder::DeleteItem(TResBrowserItem* Item)
{
    auto it = std::find_if(FItems.begin(), FItems.end(),
                           [Item](const std::unique_ptr<TResBrowserItem>& i) { return i.get() == Item; });
    if (it == FItems.end())
        throw Exception(QStringLiteral("Item is not a child of specified parent"));
    // The source goes first, while Item still exists; if it throws, the item stays listed. With no
    // source above, the item is only dropped from the list.
    if (TResBrowserSource* source = GetSource())
        source->DeleteItem(this, Item);
    // This frees Item, so the caller's pointer is invalid afterwards.
    FItems.erase(it);
}

std::unique_ptr<TResBrowserFolder> TResBrowserSource::CreateNewFolder(TResBrowserFolder*, const QString&)
{
    throw Exception(QStringLiteral("CreateNewFolder implementation not provided"));
}

void TResBrowserSource::DeleteItem(TResBrowserFolder*, TResBrowserItem*)
{
    throw Exception(QStringLiteral("DeleteItem implementation not provided"));
}

void TResBrowserSource::ShowProperties(TResBrowserItem*) {}

} // namespace trw
