/*
 * Holds a path as an editable list of elements and finds which folder along it contains a file.
 * The searches walk the indexes from either end, rebuild the folder up to each one with
 * ToStringUpToIndex and test it in PathContainsFile; the first hit wins. A search without a hit
 * throws EFileNotFound, which the Try forms turn into false. The static forms search through a
 * temporary object whose path has lost the name of an existing file at its end.
 */
#include "trvPathElements.h"

#include "trvFormat.h"
#include "trvPathArray.h"
#include "trvString.h"

#include <QDir>
#include <QFileInfo>

namespace trv {

EFileNotFound::EFileNotFound(const QString& FileName)
    : Exception(Format("The file \"%s\" could not be found", FileName))
{}

TPathElements::TPathElements(const QString& Path, bool StripFileElement)
{
    const QString path = NormalizePathSeparators(Path);
    for (const QString& element : SplitString(path, QLatin1Char('/'), true))
        FStrings.append(element);
    const QFileInfo info(path);
    // The file system decides, not the look of the name: "a/b.txt" loses "b.txt" only if that file
    // exists, and a folder called "b.txt" stays.
    if (StripFileElement && !path.isEmpty() && info.exists() && info.isFile() && !FStrings.isEmpty())
        FStrings.removeLast();
}

QString TPathElements::GetElement(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FStrings.at(Index);
}

// Value is stored as it is, neither split nor trimmed, so a text with "/" in it still counts as
// one element.
void TPathElements::SetElement(int Index, const QString& Value)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    FStrings[Index] = Value;
}

QString TPathElements::ToString() const
{
    return ToStringUpToIndex(Count() - 1);
}

QString TPathElements::ToStringUpToIndex(int UpToIndex) const
{
    // ToString passes -1 for an empty list, which gives the empty text rather than an index error.
    if (UpToIndex < 0)
        return {};
    if (UpToIndex >= Count())
        RaiseListIndexError(UpToIndex);
    // For "/a/b" the elements are "", a and b: index 1 joins to "/a", but index 0 joins to the
    // empty text, which the test below turns into "/".
    const QString joined = FStrings.mid(0, UpToIndex + 1).join(QLatin1Char('/'));
    // The empty first element of an absolute path is the root folder.
    if (joined.isEmpty() && FStrings.at(0).isEmpty() && Count() > 1)
        return QStringLiteral("/");
    return joined;
}

int TPathElements::IndexFromStart(const QString& Element) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FStrings.at(i), Element))
            return i;
    return -1;
}

int TPathElements::IndexFromEnd(const QString& Element) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (SameText(FStrings.at(i), Element))
            return i;
    return -1;
}

bool TPathElements::PathContainsFile(int Index, const QString& FileName) const
{
    QString ignored;
    return PathContainsFile(Index, FileName, true, ignored);
}

// ResultPath is cleared first, so it is empty whenever the result is false. A negative Index gives
// false; one past the last element throws from ToStringUpToIndex.
bool TPathElements::PathContainsFile(int Index, const QString& FileName, bool IncFileName,
                                     QString& ResultPath) const
{
    ResultPath.clear();
    const QString folder = ToStringUpToIndex(Index);
    // An empty folder text is refused because QDir would take it as the current folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString file = QDir(folder).filePath(NormalizePathSeparators(FileName));
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return false;
    ResultPath = IncFileName ? file : folder;
    return true;
}

// With the file in both /a and /a/b, the path "/a/b/c" gives /a here and /a/b in the search from
// the end.
QString TPathElements::PathContainingFileFromStart(const QString& FileName, bool IncFileName) const
{
    QString result;
    for (int i = 0; i < Count(); ++i)
        if (PathContainsFile(i, FileName, IncFileName, result))
            return result;
    // This call does not return, so no return statement has to follow it.
    RaiseFileNotFoundError(FileName);
}

QString TPathElements::PathContainingFileFromEnd(const QString& FileName, bool IncFileName) const
{
    QString result;
    for (int i = Count() - 1; i >= 0; --i)
        if (PathContainsFile(i, FileName, IncFileName, result))
            return result;
    RaiseFileNotFoundError(FileName);
}

QString TPathElements::PathContainingFileFromStart(const QString& Path, const QString& FileName,
                                                   bool IncFileName)
{
    return TPathElements(Path, true).PathContainingFileFromStart(FileName, IncFileName);
}

QString TPathElements::PathContainingFileFromEnd(const QString& Path, const QString& FileName,
                                                 bool IncFileName)
{
    return TPathElements(Path, true).PathContainingFileFromEnd(FileName, IncFileName);
}

// Only errors derived from Exception become false; others pass through to the caller.
bool TPathElements::TryPathContainingFileFromStart(const QString& FileName, bool IncFileName,
                                                   QString& ResultPath) const
{
    try {
        ResultPath = PathContainingFileFromStart(FileName, IncFileName);
        return true;
    } catch (const Exception&) {
        ResultPath.clear();
        return false;
    }
}

bool TPathElements::TryPathContainingFileFromEnd(const QString& FileName, bool IncFileName,
                                                 QString& ResultPath) const
{
    try {
        ResultPath = PathContainingFileFromEnd(FileName, IncFileName);
        return true;
    } catch (const Exception&) {
        ResultPath.clear();
        return false;
    }
}

void TPathElements::RaiseFileNotFoundError(const QString& FileName)
{
    throw EFileNotFound(FileName);
}

} // namespace trv
