/*
 * Moves a cursor through a string list, reading lines on the way.
 */
#include "trvIteratedStringList.h"

namespace trv {

bool TIteratedStringList::Next()
{
    ++FIndex;
    return !EndOfList();
}

bool TIteratedStringList::NextLine(QString& Line)
{
    Line.clear();
    const bool ok = Next();
    if (ok && FIndex >= 0)
        Line = at(FIndex);
    return ok;
}

bool TIteratedStringList::Peek(QString& Line)
{
    const bool ok = NextLine(Line);
    // Undoes the step even when no line was left, so repeated peeks leave the cursor in place.
    Prev();
    return ok;
}

} // namespace trv
