/*
 * Keeps the list templates' error throws in one place, outside the header.
 */
#include "trvList.h"

namespace trv {

void RaiseListIndexError()
{
    throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}

void RaiseListEmpty()
{
    throw EInvalidOperation(QStringLiteral("The list is empty"));
}

} // namespace trv
