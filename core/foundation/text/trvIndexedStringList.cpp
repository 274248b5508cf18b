/*
 * Keeps a string list together with the index of a current item and looks items up as if they were
 * folder paths. Select finds its item through IndexOf, which compares with ItemsEqual, and
 * CurrentString reads the list at the stored index.
 */
#include "trvIndexedStringList.h"

#include "trvSysUtils.h"

namespace trv {

namespace {

QString WithoutTrailingBackslashes(const QString& S)
{
    qsizetype end = S.size();
    while (end > 0 && S[end - 1] == QLatin1Char('\\'))
        --end;
    return S.left(end);
}

} // namespace

bool TIndexStringList::ItemsEqual(const QString& A, const QString& B)
{
    if (A.isEmpty() && B.isEmpty())
        return true;
    return SameText(WithoutTrailingBackslashes(A), WithoutTrailingBackslashes(B));
}

int TIndexStringList::IndexOf(const QString& Item) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (ItemsEqual(at(i), Item))
            return int(i);
    return -1;
}

bool TIndexStringList::Select(const QString& Item)
{
    const int index = IndexOf(Item);
    if (index < 0)
        return false;
    FCurrent = index;
    return true;
}

void TIndexStringList::SetCurrent(int Value)
{
    if (Value < 0 || Value >= size())
        throw Exception(QStringLiteral("Index out of bound in TIndexStringList"));
    FCurrent = Value;
}

QString TIndexStringList::CurrentString() const
{
    // Inherited list methods can shorten the list without touching FCurrent, so the index is
    // checked again here.
    if (FCurrent < 0 || FCurrent >= size())
        return {};
    return at(FCurrent);
}

void TIndexStringList::Assign(const QStringList& Source)
{
    // FCurrent keeps its value and may now point at a different item or past the end.
    QStringList::operator=(Source);
}

void TIndexStringList::Assign(const TIndexStringList& Source)
{
    QStringList::operator=(Source);
    FCurrent = Source.FCurrent;
}

} // namespace trv
