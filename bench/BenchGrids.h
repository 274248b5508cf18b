#pragma once

// What the regrid benchmarks share: the grids they regrid.

#include "trvType.h"

#include <cmath>

namespace benchgrids {

using trv::TSingleArray;

inline TSingleArray Axis(double First, double Step, int Count)
{
    TSingleArray values;
    for (int i = 0; i < Count; ++i)
        values.push_back(float(First + Step * i));
    return values;
}

struct TGridAxes
{
    TSingleArray Lats, Lons;
};

// The globe at a fifth of a degree (900 x 1800 cells, regridded to a
// 0.1-degree image).
inline TGridAxes GlobalFifthDegree()
{
    return {Axis(-89.9, 0.2, 900), Axis(0.1, 0.2, 1800)};
}

// New Zealand at half a degree (29 x 27 cells).
inline TGridAxes NewZealandHalfDegree()
{
    return {Axis(-48, 0.5, 29), Axis(166, 0.5, 27)};
}

// A smooth field over the axes with a scattering of no-data cells, raised
// by Shift (another month).
inline TSingleArray Field(const TSingleArray& Lats, const TSingleArray& Lons, float Shift = 0)
{
    TSingleArray data;
    data.reserve(Lats.size() * Lons.size());
    for (size_t i = 0; i < Lats.size(); ++i)
        for (size_t j = 0; j < Lons.size(); ++j)
            data.push_back((i * 7 + j * 3) % 11 == 0
                               ? -9999.0f
                               : float(15 + Shift + 10 * std::sin(Lats[i] * 0.1) * std::cos(Lons[j] * 0.05)));
    return data;
}

} // namespace benchgrids
