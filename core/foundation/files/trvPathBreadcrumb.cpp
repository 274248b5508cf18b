/*
 * Keeps a path split into elements and looks for a file in the folders along it, from the deepest
 * up or from the first down. Both searches go through TryIndex, which joins the leading elements
 * with BuildPath and asks the file system. SetPath must come first; without it there are no
 * elements and both searches return false.
 */
#include "trvPathBreadcrumb.h"

#include "trvPathArray.h"
#include "trvString.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace trv {

void TPathBreadcrumb::SetPath(const QString& Path)
{
    FPath = Path;
    FBreadcrumb = NormalizePathSeparators(Path).split(QLatin1Char('/'));
}

QString TPathBreadcrumb::GetItem(int Index) const
{
    if (Index < 0 || Index >= FBreadcrumb.size())
        RaiseListIndexError(Index);
    return FBreadcrumb.at(Index);
}

// For "/a/b" the elements are "", a and b, so index 0 gives "/" and index 1 gives "/a/".
QString TPathBreadcrumb::BuildPath(int Index) const
{
    const int last = std::min(Index, GetCount() - 1);
    QString path;
    for (int i = 0; i <= last; ++i)
        path += FBreadcrumb.at(i) + QLatin1Char('/');
    return path;
}

// FoundFileName is set only on success, so a failed search leaves the caller's text as it was.
bool TPathBreadcrumb::TryIndex(int Index, const QString& FileName, QString& FoundFileName) const
{
    const QString candidate = BuildPath(Index) + NormalizePathSeparators(FileName);
    const QFileInfo info(candidate);
    if (!info.exists() || !info.isFile())
        return false;
    FoundFileName = candidate;
    return true;
}

bool TPathBreadcrumb::FindFileFromEnd(const QString& FileName, QString& FoundFileName) const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (TryIndex(i, FileName, FoundFileName))
            return true;
    return false;
}

bool TPathBreadcrumb::FindFileFromStart(const QString& FileName, QString& FoundFileName) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (TryIndex(i, FileName, FoundFileName))
            return true;
    return false;
}

IPathBreadcrumbPtr TPathBreadcrumbFactory::GetObject()
{
    return std::make_shared<TPathBreadcrumb>();
}

} // namespace trv
