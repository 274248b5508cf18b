/*
 * Splits a path into elements and joins them again with "/". The constructor reads the path
 * backwards and puts each element in front of those already found, so the list ends up in path
 * order. The shorter Build forms pass their range to the one that takes both indexes.
 */
#include "trvPathArray.h"

#include "trvFormat.h"
#include "trvSysUtils.h"

namespace trv {

void RaiseListIndexError(int Index)
{
    throw EArgumentOutOfRangeException(Format("List index out of bounds (%d)", Index));
}

TPathArray::TPathArray(const QString& Path)
{
    if (Path.isEmpty())
        return;
    qsizetype end = Path.size();
    // Only one separator goes: "a/b/" gives a and b, while "a/b//" gives a, b and an empty
    // element.
    if (IsPathSeperator(Path[end - 1]))
        --end;
    QString element;
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (IsPathSeperator(Path[i])) {
            AddElement(element);
            element.clear();
        } else {
            element.prepend(Path[i]);
        }
    }
    // No separator stands before the first element to end it, so it is added after the loop.
    AddElement(element);
}

QString TPathArray::Build() const
{
    return Build(0, int(size()) - 1);
}

QString TPathArray::Build(int UpToIndex) const
{
    return Build(0, UpToIndex);
}

QString TPathArray::Build(int FromIndex, int UpToIndex) const
{
    QString path;
    for (int i = FromIndex; i <= UpToIndex; ++i) {
        if (i < 0 || i >= size())
            RaiseListIndexError(i);
        path += at(i) + QLatin1Char('/');
    }
    return path;
}

int TPathArray::IndexOf(const QString& S) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (SameText(at(i), S))
            return int(i);
    return -1;
}

void TPathArray::AddElement(const QString& S)
{
    prepend(S);
}

bool TPathArray::IsPathSeperator(QChar Ch)
{
    return Ch == QLatin1Char('\\') || Ch == QLatin1Char('/');
}

} // namespace trv
