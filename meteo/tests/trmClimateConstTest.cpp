/*
 * Pins down the constants and text forms that the climate code shares: spatial flags and their
 * names, missing site values, scenario year spans, site database kinds, and the printed form of
 * variable sets and extreme definitions. The tests call static functions and shared instances
 * directly, with no fixture. Apart from the decimal separator, which one test changes under a
 * guard, they do not depend on each other or on order.
 */
#include "trmScenarioYear.h"
#include "trmSiteConst.h"
#include "trmSpatialConst.h"
#include "trmType.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trm;

namespace {

// NaN compares false with every number, so a plain "at or below the limit" test would miss it; the
// cases below require it to count as a flag and as missing.
const float NaN = std::numeric_limits<float>::quiet_NaN();

struct FlagCase
{
    float value;
    bool isFlag;
};

class SpatialFlagTest : public ::testing::TestWithParam<FlagCase>
{
};

// IsValue and IsNotFlag must both be the exact opposite of IsFlag for each case, NaN included.
TEST_P(SpatialFlagTest, FlagsAreAtOrBelowMinus9990AndNaN)
{
    const FlagCase& c = GetParam();
    EXPECT_EQ(TSpatialConst::IsFlag(c.value), c.isFlag);
    EXPECT_EQ(TSpatialConst::IsValue(c.value), !c.isFlag);
    EXPECT_EQ(TSpatialConst::IsNotFlag(c.value), !c.isFlag);
}

// The limit itself is a flag: -9990 is one, -9989.99 is not. There is no lower bound, so -1e30 and
// minus infinity are flags too.
INSTANTIATE_TEST_SUITE_P(Cases, SpatialFlagTest,
                         ::testing::Values(FlagCase{-9990.0f, true}, FlagCase{-9989.99f, false},
                                           FlagCase{NaN, true}, FlagCase{0.0f, false},
                                           FlagCase{-9999.0f, true}, FlagCase{-1e30f, true},
                                           FlagCase{-std::numeric_limits<float>::infinity(), true},
                                           FlagCase{35.5f, false}));

struct FlagStringCase
{
    float value;
    const char* text;
};

class FlagStringTest : public ::testing::TestWithParam<FlagStringCase>
{
};

// Rounding down turns -9998.5 into -9999, hence the ocean text and not "Urban".
TEST_P(FlagStringTest, NamesTheCodeRoundedDown)
{
    EXPECT_EQ(TSpatialConst::FlagString(GetParam().value), GetParam().text);
}

// Flags without a name of their own, such as -9995, -12000 and NaN, read "Undefined". Values above
// the flag limit are printed as numbers with four decimals, so -9989.5 gives "-9989.5000".
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagStringTest,
    ::testing::Values(FlagStringCase{-9998.5f, "NO DATA / Ocean"},
                      FlagStringCase{-9999.0f, "NO DATA / Ocean"}, FlagStringCase{-9998.0f, "Urban"},
                      FlagStringCase{-9997.0f, "Non Arable"}, FlagStringCase{-9996.0f, "Filtered"},
                      FlagStringCase{-9992.0f, "Crop Failure"}, FlagStringCase{-9995.0f, "Undefined"},
                      FlagStringCase{-12000.0f, "Undefined"}, FlagStringCase{NaN, "Undefined"},
                      FlagStringCase{12.5f, "12.5000"}, FlagStringCase{-9989.5f, "-9989.5000"}));

TEST(SpatialConst, FlagStringUsesTheProcessDecimalSeparator)
{
    // The separator belongs to the whole process and the cases above expect a point, so the guard
    // has to exist before the change.
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(TSpatialConst::FlagString(12.5f), "12,5000");
}

TEST(SpatialConst, FlagTextsReadBack)
{
    // Letter case is ignored, and "ocean" works as a short form. "Undefined" does not survive a
    // round trip: -9995 prints as "Undefined", which reads back as -9991.
    const std::pair<const char*, float> texts[] = {
        {"ocean", -9999},    {"NO DATA / Ocean", -9999}, {"URBAN", -9998},     {"Non Arable", -9997},
        {"Filtered", -9996}, {"Crop Failure", -9992},    {"Undefined", -9991},
    };
    for (const auto& [text, code] : texts) {
        float value = 0;
        EXPECT_TRUE(TSpatialConst::FlagStringToValue(text, value)) << text;
        EXPECT_EQ(value, code) << text;
    }
    // A text that is not recognised must return false and leave the caller's variable as it was.
    float untouched = 42;
    EXPECT_FALSE(TSpatialConst::FlagStringToValue("Sea", untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_TRUE(TSpatialConst::FlagStringMatch("Urban", -9998.0f));
    EXPECT_FALSE(TSpatialConst::FlagStringMatch("Urban", -9997.0f));
    EXPECT_FALSE(TSpatialConst::FlagStringMatch("Sea", 42));
}

TEST(SiteConst, MissingValues)
{
    // Unlike the spatial flags, these are not one threshold: -999 and -9999 are missing, while
    // -9990, which lies between them, is a value.
    EXPECT_TRUE(TSiteConst::IsMissing(-999.0f));
    EXPECT_TRUE(TSiteConst::IsMissing(-9999.0f));
    EXPECT_TRUE(TSiteConst::IsMissing(NaN));
    EXPECT_FALSE(TSiteConst::IsMissing(-998.9f));
    EXPECT_FALSE(TSiteConst::IsMissing(-9990.0f));
    EXPECT_TRUE(TSiteConst::IsValue(0));
    EXPECT_FALSE(TSiteConst::IsNotMissing(-999.0f));
    EXPECT_TRUE(TSiteConst::SmartFloatArray_Comparator(5, QVariant(-999.0)));
    EXPECT_FALSE(TSiteConst::SmartFloatArray_Comparator(0, QVariant(3)));
    // Text that is not a number raises a conversion error; it is not taken as a missing value.
    EXPECT_THROW(TSiteConst::SmartFloatArray_Comparator(0, QVariant(QStringLiteral("n/a"))),
                 trv::EConvertError);
}

TEST(ScenarioYear, SharedSpans)
{
    EXPECT_EQ(TScenarioYear::FAR4()->NumYears(), 111);
    EXPECT_EQ(TScenarioYear::FAR4()->FirstFutureYear(), 1991);
    // Both end years count: 1995 to 2100 gives 2100 - 1995 + 1 = 106.
    EXPECT_EQ(TScenarioYear::FAR5()->NumYears(), 106);
    EXPECT_EQ(TScenarioYear::FMarine()->StartYear(), 1995);
    EXPECT_EQ(TScenarioYear::FMarine()->EndYear(), 2100);
    const TScenarioYear* ar5 = TScenarioYear::FAR5();
    EXPECT_TRUE(ar5->IsBaseline(1995));
    EXPECT_FALSE(ar5->IsBaseline(1996));
    // IsFuture has no upper bound, so 2200 is a future year although IsValid rejects it for lying
    // past 2100.
    EXPECT_TRUE(ar5->IsFuture(2200));
    EXPECT_FALSE(ar5->IsFuture(1995));
    EXPECT_FALSE(ar5->IsValid(2200));
    EXPECT_TRUE(ar5->IsValid(2100));
    EXPECT_FALSE(ar5->IsValid(1994));
}

TEST(SiteDatabaseTypeInfo, RegisteredKinds)
{
    // The second argument decides what an unregistered type yields: nfNull a null pointer, nfBlank
    // the shared empty entry, nfError an exception. Entries are compared by address because each
    // kind is one shared instance.
    EXPECT_EQ(TSiteDatabaseTypeInfo::GetInfo(Coastal, nfNull), nullptr);
    const TSiteDatabaseTypeInfo* blank = TSiteDatabaseTypeInfo::GetInfo(Coastal, nfBlank);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank, TSiteDatabaseTypeInfo::FNullInfo());
    EXPECT_EQ(blank->Size(), 0);
    EXPECT_EQ(blank->Name(), "");
    EXPECT_EQ(static_cast<int>(blank->SiteDatabaseType()), 255);
    const TSiteDatabaseTypeInfo* daily = TSiteDatabaseTypeInfo::GetInfo(Daily, nfError);
    EXPECT_EQ(daily, TSiteDatabaseTypeInfo::FDailyInfo());
    EXPECT_EQ(daily->Size(), 365);
    EXPECT_EQ(daily->Ext(), ".dsf");
    EXPECT_EQ(daily->Name(), "Daily");
    try {
        TSiteDatabaseTypeInfo::GetInfo(Health, nfError);
        FAIL() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), "Variable info not found");
    }
    // The list order is part of the check. Sizes are steps in a 365-day year: 365 * 24 = 8760
    // hours, and six times that is 52560 ten-minute steps.
    QStringList names;
    for (const TSiteDatabaseTypeInfo* info : TSiteDatabaseTypeInfo::FInfo())
        names.append(info->Name() + "=" + QString::number(info->Size()) + info->Ext());
    EXPECT_EQ(names, QStringList({"Ten Minutes=52560.tsf", "Hourly=8760.hsf", "Daily=365.dsf",
                                  "Monthly=12.msf", "Non-climate=0.nsf"}));
}

TEST(TypeTexts, SetsAndRecords)
{
    // Sets print in the order of their type, not in the order given, so Precip comes before TMin
    // here but cvTMean before cvPrecip in the next line.
    EXPECT_EQ(SiteVariablesToString({TMin, Precip}), "Precip, TMin");
    EXPECT_EQ(ClimateVariablesToString({cvPrecip, cvTMean}), "cvTMean, cvPrecip");
    EXPECT_EQ(ClimateVariablesToString({}), "");
    EXPECT_EQ(SiteVariablesToString({}), "");
    EXPECT_EQ(DataTypeNames[TInteger], "Integer");
    EXPECT_EQ(FileTypeNames[Ascii], "ASCII");
    EXPECT_EQ(SensitivityNames[High_Sensitivity], "High");

    TXtremeTypeDefine define;
    define.TrevVar = TMax;
    define.UnitString = "degC";
    define.DefaultUnitString = "C";
    define.XtremeType = Period;
    define.SeasonType.Month = trv::mtuAll;
    // Months count from 1: index 2 prints as February. A full set of months prints as "All"
    // instead of twelve names.
    define.MonthType.Month[2] = true;
    define.PeriodType = TPeriodType{"1 Jan", "31 Mar"};
    define.FixedType = TFixedType{"1 Feb", "5"};
    EXPECT_EQ(define.PeriodType.ToString(), "Start: 1 Jan, End: 31 Mar");
    EXPECT_EQ(define.FixedType.ToString(), "Date: 1 Feb, Range: 5");
    EXPECT_EQ(
        define.ToString(),
        "TrevVar: TMax, UnitString: degC, DefaultUnitString: C, XtremeType: Period, SeasonType: All, "
        "MonthType: (February), PeriodType: (Start: 1 Jan, End: 31 Mar), FixedType: (Date: 1 Feb, Range: 5)");
}

} // namespace
