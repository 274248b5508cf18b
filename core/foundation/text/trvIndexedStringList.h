#pragma once

#include <QString>
#include <QStringList>

namespace trv {

// A string list with a current item, whose lookup treats items like folder
// paths: trailing backslashes and the case of A to Z do not matter.
class TIndexStringList : public QStringList
{
public:
    TIndexStringList() = default;

    int IndexOf(const QString& Item) const;
    // Makes the item current; false (current unchanged) when it is missing.
    bool Select(const QString& Item);

    int Current() const { return FCurrent; }
    // Exception "Index out of bound in TIndexStringList" outside the list.
    void SetCurrent(int Value);
    // The current item, or the empty text while there is none.
    QString CurrentString() const;

    void Assign(const QStringList& Source);
    void Assign(const TIndexStringList& Source);

    static bool ItemsEqual(const QString& A, const QString& B);

private:
    int FCurrent = -1;
};

} // namespace trv
