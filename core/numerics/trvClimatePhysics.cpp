/*
 * Works out evapotranspiration and solar radiation for single days and builds the monthly figures
 * from them. Declination and sunset hour angle feed both Solar_Radiation and CalcDayLength;
 * Angstrom scales the former's result by the sunny share of the day, and GetSolarRadiation
 * averages that over each month. Formulas run in extended precision with roundings to float at set
 * steps, so merging or reordering steps can change the last digits.
 */
#include "trvClimatePhysics.h"

#include "trvConst.h"
#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trv {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// 2 pi / 365 as one extended constant.
constexpr long double DayAngle = 2 * Pi / 365;

// The daily PET before it is stored as a 32-bit float.
long double DailyPET(float T, float R)
{
    const long double Tk = static_cast<long double>(T) + 237.3L;
    const float es = static_cast<float>(6.1078L * std::exp(17.269L * T / Tk));
    // The derivative of es by temperature: 237.3 / Tk is written as 1 - T / Tk. At T = 0, es is
    // 6.1078 and Slope about 0.444.
    const float Slope = static_cast<float>(17.269L * es / Tk * (1 - T / Tk));
    float r = static_cast<float>(0.77L * R);
    r = static_cast<float>(r / 2.454L);
    return 1.21L * Slope * r / (Slope + 0.66L);
}

int32_t DaysOf(uint8_t Month)
{
    // Entry 0 of the table exists and holds 0, so month 0 would otherwise give a PET of 0 instead
    // of an error.
    if (Month < 1 || Month > 12)
        throw EArgumentOutOfRangeException(QStringLiteral("Month must lie in 1..12"));
    return MonthLength[Month];
}

long double Declination(int32_t DayOfYear)
{
    // In radians; peaks at 0.4093 (about 23.45 degrees) near day 173.
    return 0.4093L * std::sin(2 * Pi * DayOfYear / 365 - 1.405L);
}

// The sunset hour angle; polar night gives 0 and polar day pi.
long double SunsetHourAngle(long double Phi, long double Delta)
{
    // Without the clamp acos would return NaN: at latitude 70 and declination 0.4093 the product
    // is about -1.19, held at -1, which gives pi.
    return std::acos(std::clamp(-std::tan(Phi) * std::tan(Delta), -1.0L, 1.0L));
}

} // namespace

float CalcDailyPET(float Temperature, float Radiation)
{
    return static_cast<float>(DailyPET(Temperature, Radiation));
}

float CalcMonthlyPET(uint8_t Month, float Temperature, float Radiation)
{
    // Multiplies before rounding to float, so the result may differ slightly from CalcDailyPET
    // times the days.
    return static_cast<float>(DailyPET(Temperature, Radiation) * DaysOf(Month));
}

TMonthlyData CalcAnnualPET(const TMonthlyData& Temperatures, const TMonthlyData& Radiations)
{
    TMonthlyData Result;
    for (uint8_t m = 1; m <= 12; ++m)
        Result.Values[m - 1] = CalcMonthlyPET(m, Temperatures.Values[m - 1], Radiations.Values[m - 1]);
    return Result;
}

float Solar_Radiation(float Latitude, int32_t DayOfYear, float& DayLength)
{
    const long double Delta = Declination(DayOfYear);
    const long double Phi = Pi * Latitude / 180;
    DayLength = static_cast<float>(24 / Pi * SunsetHourAngle(Phi, Delta));
    // Taken back from the rounded DayLength, so the radiation matches the day length the caller
    // receives.
    const long double Omega = Pi * DayLength / 24;
    return static_cast<float>(
        38.495392L * (1 + 0.033L * std::cos(DayAngle * DayOfYear)) *
        (Omega * std::sin(Phi) * std::sin(Delta) + std::cos(Phi) * std::cos(Delta) * std::sin(Omega)));
}

float CalcDayLength(int32_t DayOfYear, float Latitude)
{
    const float Delta = static_cast<float>(Declination(DayOfYear));
    const long double Phi = Pi * Latitude / 180;
    const float Omega = static_cast<float>(SunsetHourAngle(Phi, Delta));
    return static_cast<float>(24 / Pi * Omega);
}

float Angstrom(float SunshineHours, float Latitude, float a, float b, int32_t DayOfYear)
{
    float DayLength = 0;
    const float Extraterrestrial = Solar_Radiation(Latitude, DayOfYear, DayLength);
    // Polar night gives exactly 0 here; returning early avoids dividing by it.
    if (DayLength == 0)
        return 0;
    return static_cast<float>((a + static_cast<long double>(b) * SunshineHours / DayLength) *
                              Extraterrestrial);
}

TMonthlyData GetSolarRadiation(float Latitude, float a, float b, const TMonthlyData& SunshineTotals)
{
    TMonthlyData Result;
    // Runs on through the year without a reset, so 1 February is day 32.
    int32_t Day = 1;
    for (uint8_t m = 1; m <= 12; ++m) {
        const int32_t Days = MonthLength[m];
        // The monthly total is spread evenly: 62 hours in January count as 2 on each day.
        const float Sunshine =
            static_cast<float>(static_cast<long double>(SunshineTotals.Values[m - 1]) / Days);
        float Sum = 0;
        for (int32_t d = 0; d < Days; ++d, ++Day)
            Sum = static_cast<float>(Sum + static_cast<long double>(Angstrom(Sunshine, Latitude, a, b, Day)));
        Result.Values[m - 1] = static_cast<float>(static_cast<long double>(Sum) / Days);
    }
    return Result;
}

} // namespace trv
