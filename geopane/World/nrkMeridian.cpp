/*
 * Sorts a longitude range by the side it is measured from and names the result for display; a
 * range within 0..180 fits both sides.
 */
#include "nrkMeridian.h"

namespace gpn {

namespace {
const TMeridian Either{mrPrime, mrAnti};
}

TMeridian GetMeridian(long double Min, long double Max)
{
    if (Min < 0)
        return TMeridian{mrPrime};
    if (Max > 180)
        return TMeridian{mrAnti};
    return Either;
}

QString MeridianToStr(TMeridian M)
{
    if (M == Either)
        return QStringLiteral("Either");
    if (M == TMeridian{mrPrime})
        return QStringLiteral("Prime Meridian");
    if (M == TMeridian{mrAnti})
        return QStringLiteral("Anti Meridian");
    return QStringLiteral("N/A");
}

} // namespace gpn
