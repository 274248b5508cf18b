#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace trv {

// A path as the list of its elements, first element first. Both "/" and "\\"
// separate; one trailing separator is ignored, consecutive separators give
// empty elements, and a leading separator an empty first element.
class TPathArray : public QStringList
{
public:
    explicit TPathArray(const QString& Path);

    // Elements FromIndex..UpToIndex, each followed by "/"; the empty text when
    // UpToIndex < FromIndex. EArgumentOutOfRangeException for an index past
    // the elements.
    QString Build() const;
    QString Build(int UpToIndex) const;
    QString Build(int FromIndex, int UpToIndex) const;
    // The first element equal to S (A to Z folded), or -1.
    int IndexOf(const QString& S) const;
    // Puts an element in front of the others.
    void AddElement(const QString& S);
    static bool IsPathSeperator(QChar Ch);
};

// Raises the list index error for Index.
[[noreturn]] void RaiseListIndexError(int Index);

} // namespace trv
