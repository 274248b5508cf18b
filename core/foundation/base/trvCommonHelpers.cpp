/*
 * Searches a string list exactly or through SameText, item by item until one matches; an empty
 * list gives false.
 */
#include "trvCommonHelpers.h"

#include "trvSysUtils.h"

#include <algorithm>

namespace trv {

bool TStringListHelper::Contains(const QStringList& List, const QString& S, bool IgnoreCase)
{
    if (!IgnoreCase)
        return List.contains(S);
    return std::any_of(List.begin(), List.end(), [&](const QString& Item) { return SameText(Item, S); });
}

} // namespace trv
