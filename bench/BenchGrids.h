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
