/*
 * Raises the error for reading an empty nullable, outside the template.
 */
#include "trvNullable.h"

namespace trv {

void RaiseNullableHasNoValue()
{
    throw EInvalidOperation(QStringLiteral("Nullable type has no value"));
}

} // namespace trv
