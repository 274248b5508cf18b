#pragma once

#include "trvMonthsType.h"
#include "trvType.h"

#include <array>

namespace trv {

// Twelve monthly values, indexed by month 1..12.
struct TMonthlyData
{
    std::array<float, 12> Values{};

    float& operator[](TMonth Month) { return Values.at(Month - 1); }
    float operator[](TMonth Month) const { return Values.at(Month - 1); }
};

class TMonthlyDataHelper
{
public:
    TMonthlyDataHelper() = delete;

    // The running sum is held as a 32-bit float after each addition.
    static float Sum(const TMonthlyData& Data);
    static float Average(const TMonthlyData& Data);
    static float Min(const TMonthlyData& Data);
    static float Max(const TMonthlyData& Data);

    // The values of the selected months, in month order.
    static TSingleArray Extract(const TMonthlyData& Data, const TMonthsSpec& Months);
    static float Sum(const TMonthlyData& Data, const TMonthsSpec& Months);
    static float Average(const TMonthlyData& Data, const TMonthsSpec& Months);
    // An empty selection raises EArgumentException.
    static float Min(const TMonthlyData& Data, const TMonthsSpec& Months);
    static float Max(const TMonthlyData& Data, const TMonthsSpec& Months);
};

} // namespace trv
