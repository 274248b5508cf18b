/*
 * Turns a grid that is already regular into an image without interpolating, once its two axes
 * prove to have matching cell sizes.
 */
#include "gpnLinearImageCreator.h"

#include "gpnInterpolateImageCreator.h"
#include "trvDoubleArrayUtils.h"

#include <algorithm>
#include <cmath>

namespace gpn {

namespace {

float AxisResolution(const trv::TSingleArray& Values)
{
    const float first = Values.front(), last = Values.back();
    // Divides by the count, not the gaps, as the end coordinates are outer edges: 0 to 10 with 10
    // values gives 1.
    return (std::max(first, last) - std::min(first, last)) / float(Values.size());
}

} // namespace

std::unique_ptr<idl::TRealImage> CreateFromLinearGrid(const trv::TSingleArray& Lats,
                                                      const trv::TSingleArray& Lons,
                                                      const trv::TSingleArray& Data)
{
    // Must come first: front() and back() below need non-empty axes, and the int32_t casts need
    // sizes that fit.
    CheckGridArrays(Lats, Lons, Data);
    const float res = AxisResolution(Lons);
    // The negated test also refuses NaN resolutions.
    if (!(std::fabs(res - AxisResolution(Lats)) <= 0.001f))
        throw trv::EInvalidOperation(QStringLiteral("X and Y resoloutions do not match"));
    const trv::TSingleArrayArray rows =
        trv::SingleArray1DTo2D(Data, int32_t(Lons.size()), int32_t(Lats.size()));
    // Throws when no value lies above the flag limit.
    return CreateImageFromGrid(Lons.front(), Lats.front(), Lons.back(), Lats.back(), res,
                               int32_t(Lons.size()), int32_t(Lats.size()), rows);
}

} // namespace gpn
