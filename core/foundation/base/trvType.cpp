/*
 * Converts a reference system to text and back; the trip is not symmetric, as "plain" reads as
 * rfsXY and is written as "xy".
 */
#include "trvType.h"

#include "trvSysUtils.h"

namespace trv {

namespace {
const QString UnknownRefSystem = QStringLiteral("Unknown ref system type");
}

TRefSystem StringToRefSystem(const QString& S)
{
    if (SameText(S, QStringLiteral("xy")) || SameText(S, QStringLiteral("plain")))
        return rfsXY;
    if (SameText(S, QStringLiteral("latlon")))
        return rfsLatLon;
    throw Exception(UnknownRefSystem);
}

QString RefSystemToString(TRefSystem RefSystem)
{
    // No default label, so a compiler can warn about an enumerator without a case.
    switch (RefSystem) {
    case rfsLatLon:
        return QStringLiteral("latlon");
    case rfsXY:
        return QStringLiteral("xy");
    }
    throw Exception(UnknownRefSystem);
}

} // namespace trv
