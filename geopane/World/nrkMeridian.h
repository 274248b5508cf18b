#pragma once

// Which meridian a longitude is measured from: -180..180 (prime side) or
// 0..360 (antimeridian side), and moving a longitude between the two.

#include "trvEnumSet.h"
#include "trvLonLatExtent.h"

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

// The turn of longitudes, which longitudes name places and the short way
// between two, as the core gives them to every library.
using trv::IsPlaceLatitude;
using trv::IsPlaceLongitude;
using trv::LongitudeTurn;
using trv::ShortWayStep;

} // namespace gpn
