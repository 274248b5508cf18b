/*
 * Checks the climate formulas against fixed reference numbers and against one another.
 * Evapotranspiration, day length, extraterrestrial radiation and radiation from sunshine hours
 * each get a test, and the monthly and yearly results are held against sums or multiples of the
 * daily ones, so a change to a daily formula shows up in several places. Solar_Radiation also
 * returns the day length through its last argument, which the sunshine test feeds back as a
 * cloudless day.
 */
#include "trvClimatePhysics.h"

#include "trvConst.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace trv;

namespace {

TEST(ClimatePhysics, PotentialEvapotranspiration)
{
    EXPECT_NEAR(CalcDailyPET(0, 20), 3.056, 1e-3);
    EXPECT_NEAR(CalcDailyPET(20, 20), 5.215, 1e-3);
    EXPECT_EQ(CalcDailyPET(15, 0), 0);
    // February counts 28 days: 28 x 3.056 gives about 85.56.
    EXPECT_NEAR(CalcMonthlyPET(2, 0, 20), 85.56, 0.01);
    EXPECT_NEAR(CalcMonthlyPET(2, 0, 20), 28 * CalcDailyPET(0, 20), 1e-4);
    EXPECT_NEAR(CalcMonthlyPET(1, 20, 20), 31 * CalcDailyPET(20, 20), 1e-4);
    EXPECT_THROW(CalcMonthlyPET(0, 0, 20), EArgumentOutOfRangeException);
    EXPECT_THROW(CalcMonthlyPET(13, 0, 20), EArgumentOutOfRangeException);

    TMonthlyData T, R;
    for (int m = 0; m < 12; ++m) {
        T.Values[m] = static_cast<float>(m * 2);
        R.Values[m] = 10.0f + static_cast<float>(m);
    }
    const TMonthlyData Pet = CalcAnnualPET(T, R);
    // The month is a uint8_t, which a stream would print as a character, hence int(m) in the
    // message.
    for (uint8_t m = 1; m <= 12; ++m)
        EXPECT_EQ(Pet.Values[m - 1], CalcMonthlyPET(m, T.Values[m - 1], R.Values[m - 1])) << int(m);
}

TEST(ClimatePhysics, DayLength)
{
    for (int32_t Day : {1, 80, 172, 266, 355, 365})
        EXPECT_NEAR(CalcDayLength(Day, 0), 12, 1e-5) << Day;
    EXPECT_NEAR(CalcDayLength(172, 45), 15.43, 0.01);
    EXPECT_NEAR(CalcDayLength(355, 45), 8.57, 0.01);
    EXPECT_NEAR(CalcDayLength(172, -45), 8.57, 0.01); // the southern winter
    // Polar day and polar night.
    EXPECT_FLOAT_EQ(CalcDayLength(172, 80), 24);
    EXPECT_EQ(CalcDayLength(355, 80), 0);
}

TEST(ClimatePhysics, ExtraterrestrialRadiation)
{
    float N = 0;
    EXPECT_NEAR(Solar_Radiation(0, 80, N), 38.74, 0.01);
    EXPECT_NEAR(N, 12, 1e-5);
    EXPECT_NEAR(Solar_Radiation(45, 172, N), 42.93, 0.01);
    EXPECT_NEAR(N, 15.43, 0.01);
    EXPECT_EQ(Solar_Radiation(80, 355, N), 0);
    EXPECT_EQ(N, 0);
    EXPECT_GT(Solar_Radiation(80, 172, N), 40);
    EXPECT_FLOAT_EQ(N, 24);
}

TEST(ClimatePhysics, GlobalRadiationFromSunshine)
{
    EXPECT_NEAR(Angstrom(8, 45, 0.25f, 0.5f, 172), 21.87, 0.01);
    float N = 0;
    const float Ra = Solar_Radiation(45, 172, N);
    // Sunshine equal to the day length makes the ratio 1, so the factor is 0.25 + 0.5 = 0.75.
    EXPECT_NEAR(Angstrom(N, 45, 0.25f, 0.5f, 172), 0.75 * Ra, 1e-4); // sunshine all day
    EXPECT_EQ(Angstrom(0, 80, 0.25f, 0.5f, 355), 0);                 // polar night

    // With b = 0 the sunshine hours do not matter: a times the monthly mean.
    TMonthlyData Sunshine;
    for (int m = 0; m < 12; ++m)
        Sunshine.Values[m] = 50.0f * static_cast<float>(m + 1);
    const TMonthlyData Global = GetSolarRadiation(-41, 0.25f, 0, Sunshine);
    // Day runs on across the months and is not reset; after 365 steps from 1 it must stand at 366.
    int32_t Day = 1;
    for (int m = 1; m <= 12; ++m) {
        double Sum = 0;
        for (int d = 0; d < MonthLength[m]; ++d, ++Day)
            Sum += Solar_Radiation(-41, Day, N);
        EXPECT_NEAR(Global.Values[m - 1], 0.25 * Sum / MonthLength[m], 1e-3) << m;
    }
    EXPECT_EQ(Day, 366);

    // Sunshine raises the radiation month by month.
    const TMonthlyData WithB = GetSolarRadiation(-41, 0.25f, 0.5f, Sunshine);
    for (int m = 0; m < 12; ++m)
        EXPECT_GT(WithB.Values[m], Global.Values[m]) << m;
}

} // namespace
