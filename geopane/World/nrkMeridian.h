#pragma once

// Which meridian a longitude is measured from: -180..180 (prime side) or
// 0..360 (antimeridian side), and moving a longitude between the two.

#include "trvEnumSet.h"

#include <QString>

#include <cmath>

namespace gpn {

enum TMeridianSide
{
    mrPrime, // longitudes -180..180
    mrAnti   // longitudes 0..360
};

// Empty: not applicable; both sides: either.
using TMeridian = trv::TEnumSet<TMeridianSide>;

// Prime side below 0, antimeridian side above 180, either in between.
// Inline: drawing asks it for every point.
inline TMeridian GetMeridian(long double Value)
{
    if (Value < 0)
        return TMeridian{mrPrime};
    if (Value > 180)
        return TMeridian{mrAnti};
    return TMeridian{mrPrime, mrAnti};
}

// Prime side when Min < 0; else antimeridian side when Max > 180; else either.
TMeridian GetMeridian(long double Min, long double Max);
QString MeridianToStr(TMeridian M);
// The longitude in Target's convention (shifted by 360 when it is not already
// valid there); unchanged for an empty or two-sided target.
inline long double TranslateValue(long double Value, TMeridian Target)
{
    if (Target.IsEmpty() || Target == TMeridian{mrPrime, mrAnti} || !(GetMeridian(Value) & Target).IsEmpty())
        return Value;
    return Target.Contains(mrPrime) ? Value - 360 : Value + 360;
}

// The degrees of longitude in a whole turn of the globe: the period of
// longitudes that wrap, on the map's worlds, in the regrid and wherever its
// image is read.
inline constexpr double LongitudeTurn = 360;

// Whether a longitude names a place: finite, and within 2^32 degrees (twelve
// million turns) of 0, where a double still tells places a millionth of a
// degree apart. Beyond it a value is a corrupt or hand-written one, and a
// walk that stepped through it in doubles would lose its way (at 1e17
// neighbouring doubles are 16 degrees apart).
inline bool IsPlaceLongitude(double Longitude)
{
    return std::fabs(Longitude) <= 0x1p32; // false for NaN
}

// The step from longitude From to To taken the short way round (across the
// seam when that is shorter). A step of exactly a whole turn is kept: it
// joins the seam given twice, as a ring cut at the seam runs along it. A
// step of more than a turn drops its whole turns first, each end brought
// exactly within half a turn of 0, so a far longitude costs the step no
// precision.
inline double ShortWayStep(double From, double To)
{
    double step = To - From;
    if (!(std::fabs(step) <= LongitudeTurn))
        step = std::remainder(To, LongitudeTurn) - std::remainder(From, LongitudeTurn);
    else if (std::fabs(step) == LongitudeTurn)
        return step;
    if (step > LongitudeTurn / 2)
        return step - LongitudeTurn;
    if (step < -LongitudeTurn / 2)
        return step + LongitudeTurn;
    return step;
}

} // namespace gpn
