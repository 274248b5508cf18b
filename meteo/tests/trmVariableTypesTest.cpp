/*
 * Pins down the climate variable registry, its lookups and flag filters, the conversion to and
 * from site variables, and the area descriptor texts. The table of expected rows stands in
 * registration order, and the registry test walks it in step with FAll(), so a type that is added,
 * moved or reworded needs its row changed as well. The other tests spell out their expected values
 * themselves and rely on the same order where they compare lists. They share no changing state, so
 * they can run in any order.
 */
#include "trmVariableTypes.h"
#include "trmConst.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace trm;

namespace {

// One expected registry entry. The texts are UTF-8 and pass through QString::fromUtf8 before they
// are compared, which the degree sign needs.
struct TypeRow
{
    TClimateVariable variable;
    // Can differ from the short name, as with "TMean" against "MeanTemp", so the two lookups need
    // different keys.
    const char* prefix;
    const char* shortName;
    const char* name;
    // Equals shortName in many rows but not in all: "Wind" goes with "WindSpeed" and "SeaSurfT"
    // with "SeaSurfTemp".
    const char* friendly;
    const char* units;
    // Returned by GetUnits(true). It is independent of units: precipitation is in mm but its
    // change is in %.
    const char* changeUnits;
    // The whole flag set as one number, one bit per flag. Precipitation has 41 = 32 + 8 + 1, and
    // as dvfSum selects that row alone, dvfSum must be the 32. The marine rows share 4 + 2; 70
    // adds 64 to that and 134 adds 128.
    uint64_t flagByte;
};

// The registry in registration order ("\xC2\xB0" is the degree sign in UTF-8).
const TypeRow Rows[] = {
    {cvTMean, "TMean", "MeanTemp", "Mean Temperature", "MeanTemp",
     "\xC2\xB0"
     "C",
     "\xC2\xB0"
     "C",
     10},
    {cvTMin, "TMin", "MinTemp", "Minimum Temperature", "MinTemp",
     "\xC2\xB0"
     "C",
     "\xC2\xB0"
     "C",
     10},
    {cvTMax, "TMax", "MaxTemp", "Maximum Temperature", "MaxTemp",
     "\xC2\xB0"
     "C",
     "\xC2\xB0"
     "C",
     10},
    {cvPrecip, "Precip", "Precip", "Precipitation", "Precip", "mm", "%", 41},
    {cvSolRad, "SolRad", "SolRad", "Solar Radiation", "SolRad", "MJ/m2/day", "%", 9},
    {cvRelHum, "RelHum", "RelHum", "Relative Humidity", "RelHum", "%", "%", 9},
    {cvWind, "Wind", "Wind", "Wind Speed", "WindSpeed", "m/s", "%", 9},
    {cvWindDir, "WinDir", "WinDir", "Wind Direction", "WindDir", "Degree", "", 9},
    {cvSeaSurfT, "SeaSurfT", "SeaSurfT", "Sea-Surface Temperature", "SeaSurfTemp", "Degree",
     "(\xC2\xB0"
     "C/\xC2\xB0"
     "C)",
     10},
    {cvChanges, "Changes", "Changes", "Changes", "Changes", "", "", 10},
    {cvTMean_Std, "TMean_SD", "MeanTempStd", "Mean Temperature (Std)", "MeanTempStd",
     "\xC2\xB0"
     "C",
     "", 10},
    {cvMarineDFE, "dfe", "DFE", "Dissolved Iron Concentration at Surface", "DFE", "umol/m3",
     "%/% global change", 70},
    {cvMarineTALK, "talk", "TALK", "Total Alkalinity at Surface", "TALK", "mol/m3", "%/% global change", 70},
    {cvMarineINTPP, "intpp", "INTPP", "Net primary productivity of carbon by phytoplankton", "INTPP",
     "gC/m3/day", "%/% global change", 70},
    {cvMarineSI, "si", "SI", "Dissolved Silicate Concentration at Surface", "SI", "mmol/m3",
     "%/% global change", 70},
    {cvMarinePO4, "PO4", "PO4", "Dissolved Phosphate Concentration at Surface", "PO4", "mmol/m3",
     "%/% global change", 70},
    {cvMarinePH, "ph", "pH", "pH at Surface", "pH", "", "%/% global change", 6},
    {cvMarineO2, "o2", "O2", "Dissolved Oxygen Concentration at Surface", "O2", "mol/m3", "%/% global change",
     70},
    {cvMarineNO3, "no3", "NO3", "Dissolved Nitrate Concentration at Surface", "NO3", "mmol/m3",
     "%/% global change", 70},
    {cvMarineSST, "sst", "SST", "Sea Surface Temperature", "SST",
     "\xC2\xB0"
     "C",
     "\xC2\xB0"
     "C/\xC2\xB0"
     "C global change",
     70},
    {cvMarineSLR, "SLR", "SLR", "Sea Level Rise", "SLR", "cm", "%/% global change", 134},
};

TEST(ClimateVariableTypes, RegistryHoldsTheTypesInOrder)
{
    const TClimateVariableTypeArray& all = TClimateVariableTypes::FAll();
    // Must be fatal: the loop below indexes Rows by the registry's size and would run past the
    // table if the registry were longer.
    ASSERT_EQ(all.size(), std::size(Rows));
    for (size_t i = 0; i < all.size(); ++i) {
        const TypeRow& row = Rows[i];
        const TClimateVariableType* t = all[i];
        // Adds the short name to each failure message in this pass, as the loop would otherwise
        // not show which row failed.
        SCOPED_TRACE(row.shortName);
        EXPECT_EQ(t->Variable(), row.variable);
        EXPECT_EQ(t->PatternPrefix(), QString::fromUtf8(row.prefix));
        EXPECT_EQ(t->ShortName(), QString::fromUtf8(row.shortName));
        EXPECT_EQ(t->Name(), QString::fromUtf8(row.name));
        EXPECT_EQ(t->LongName(), t->Name());
        EXPECT_EQ(t->FriendlyShortName(), QString::fromUtf8(row.friendly));
        EXPECT_EQ(t->Units(), QString::fromUtf8(row.units));
        EXPECT_EQ(t->ChangeUnits(), QString::fromUtf8(row.changeUnits));
        EXPECT_EQ(t->Flags().Bits(), row.flagByte);
        EXPECT_EQ(t->MinVal(), 0.0f);
        // Compares pointers, so the dictionary has to hand out the very object that the list
        // holds, not an equal copy.
        EXPECT_EQ(TClimateVariableTypes::FDict().Items(row.variable), t);
    }
    EXPECT_EQ(TClimateVariableTypes::FPrecip()->Variable(), cvPrecip);
    EXPECT_EQ(TClimateVariableTypes::FTMeanStd()->Variable(), cvTMean_Std);
    EXPECT_EQ(TClimateVariableTypes::FMarinePH()->Variable(), cvMarinePH);
    EXPECT_EQ(TClimateVariableTypes::FMarineSLR()->Variable(), cvMarineSLR);
}

// cvSLR and cvMarineSLR are different keys. Sea level rise is registered under cvMarineSLR, so a
// lookup by cvSLR has to miss.
TEST(ClimateVariableTypes, DictionaryHasNoSeaLevelRiseEntry)
{
    EXPECT_FALSE(TClimateVariableTypes::FDict().ContainsKey(cvSLR));
    EXPECT_EQ(TClimateVariableTypes::FDict().Count(), 21);
    // The two ways to look up a key differ on a miss: Items() throws, while TryGetValue() returns
    // false.
    EXPECT_THROW(TClimateVariableTypes::FDict().Items(cvSLR), trv::Exception);
    const TClimateVariableType* found = nullptr;
    EXPECT_FALSE(TClimateVariableTypes::FDict().TryGetValue(cvSLR, found));
    EXPECT_EQ(found, nullptr);
}

TEST(ClimateVariableTypes, Lookups)
{
    // Case is ignored, so "meantemp" finds "MeanTemp".
    EXPECT_EQ(TClimateVariableTypes::FromShortName("meantemp"), TClimateVariableTypes::FTMean());
    // Only the short name counts. "SeaSurfTemp" is the friendly name of the type whose short name
    // is "SeaSurfT", and "Mean Temperature" is a full name, so both miss.
    EXPECT_EQ(TClimateVariableTypes::FromShortName("SeaSurfTemp"), nullptr);
    EXPECT_EQ(TClimateVariableTypes::FromShortName("Mean Temperature"), nullptr);
    EXPECT_EQ(TClimateVariableTypes::FromShortName(""), nullptr);
    EXPECT_EQ(TClimateVariableTypes::FromPatternPrefix("DFE"), TClimateVariableTypes::FMarineDFE());
    // The directory, with either kind of slash, and the extension are dropped, and the rest must
    // equal a pattern prefix as a whole. "TMax" matches, while "TMax_2050" does not, although it
    // begins with a prefix.
    EXPECT_EQ(TClimateVariableTypes::FromFileName("/data/maps/TMax.img"), TClimateVariableTypes::FTMax());
    EXPECT_EQ(TClimateVariableTypes::FromFileName("C:\\maps\\precip.img"), TClimateVariableTypes::FPrecip());
    EXPECT_EQ(TClimateVariableTypes::FromFileName("/data/maps/TMax_2050.img"), nullptr);
}

// Lets a failed comparison print names instead of pointers. It keeps the order of the types, so
// the checks built on it test the order too.
QStringList ShortNames(const TClimateVariableTypeArray& types)
{
    QStringList names;
    for (const TClimateVariableType* t : types)
        names.append(t->ShortName());
    return names;
}

TEST(ClimateVariableTypes, GetTypesByFlags)
{
    EXPECT_EQ(ShortNames(TClimateVariableTypes::GetTypes(dvfMarine)),
              QStringList({"DFE", "TALK", "INTPP", "SI", "PO4", "pH", "O2", "NO3", "SST", "SLR"}));
    // A type must carry all the flags asked for. pH (6) and SLR (134) lack the 64 that the other
    // marine rows have in 70, so they drop out here.
    EXPECT_EQ(ShortNames(TClimateVariableTypes::GetTypes(TDataVarFlags{dvfMarine, dvfHasMin})),
              QStringList({"DFE", "TALK", "INTPP", "SI", "PO4", "O2", "NO3", "SST"}));
    EXPECT_TRUE(TClimateVariableTypes::GetTypes(dvf360).empty());
    // An empty flag set sets no condition, so the whole registry comes back.
    EXPECT_EQ(TClimateVariableTypes::GetTypes(TDataVarFlags{}).size(), 21u);
    EXPECT_EQ(ShortNames(TClimateVariableTypes::GetTypes(dvfSum)), QStringList({"Precip"}));
}

TEST(ClimateVariableTypes, AllVariablesAndIntersect)
{
    const TClimateVariableArray vars = TClimateVariableTypes::GetAllCVars();
    ASSERT_EQ(vars.size(), 21u);
    EXPECT_EQ(TClimateVariableArray(vars.begin(), vars.begin() + 5),
              (TClimateVariableArray{cvTMean, cvTMin, cvTMax, cvPrecip, cvSolRad}));
    EXPECT_EQ(std::count(vars.begin(), vars.end(), cvSLR), 0);

    const auto* precip = TClimateVariableTypes::FPrecip();
    const auto* tmin = TClimateVariableTypes::FTMin();
    // The result follows the first list's order and holds a repeated type once: precip, tmin,
    // precip against tmin, precip gives precip, tmin.
    EXPECT_EQ(TClimateVariableTypes::Intersect({precip, tmin, precip}, {tmin, precip}),
              (TClimateVariableTypeArray{precip, tmin}));
    EXPECT_TRUE(TClimateVariableTypes::Intersect({precip}, {}).empty());
}

TEST(ClimateVariableType, FlagsUnitsAndKinds)
{
    const auto* windDir = TClimateVariableTypes::FWindDir();
    // An empty change unit is returned as it is, with no fallback to "Degree".
    EXPECT_EQ(windDir->GetUnits(true), "");
    EXPECT_EQ(windDir->GetUnits(false), "Degree");
    EXPECT_EQ(windDir->NameAndUnits(), "Wind Direction (Degree)");
    EXPECT_EQ(TClimateVariableTypes::FPrecip()->NameAndUnits(), "Precipitation (mm)");
    // With empty units the brackets are left out too, instead of ending the name in "()".
    EXPECT_EQ(TClimateVariableTypes::FMarinePH()->NameAndUnits(), "pH at Surface");

    const auto* precip = TClimateVariableTypes::FPrecip();
    EXPECT_TRUE(precip->CheckFlag(dvfSum));
    EXPECT_FALSE(precip->CheckFlag(dvfCalc));
    // A number outside the flags that the set holds gives false, not an exception.
    EXPECT_FALSE(precip->CheckFlag(static_cast<TDataVarFlagValue>(9)));
    // Empty arguments go opposite ways: CheckFlags needs every listed flag, so an empty set
    // passes, while IsOfType needs one match, so an empty set fails.
    EXPECT_TRUE(precip->CheckFlags({}));
    EXPECT_TRUE(precip->CheckFlags({dvfPcnt, dvfSum}));
    EXPECT_FALSE(precip->CheckFlags({dvfPcnt, dvfCalc}));
    EXPECT_TRUE(precip->IsOfType({cvTMin, cvPrecip}));
    EXPECT_FALSE(precip->IsOfType({cvTMin}));
    EXPECT_FALSE(precip->IsOfType({}));
}

TEST(ClimateVariableSiteConversion, MapsBothWays)
{
    // Each pair is checked in both directions, so a mapping that works only one way fails.
    const std::pair<TSiteVariable, TClimateVariable> pairs[] = {
        {Precip, cvPrecip}, {TMax, cvTMax}, {TMean, cvTMean},     {TMin, cvTMin},         {SolRad, cvSolRad},
        {RelHum, cvRelHum}, {Wind, cvWind}, {WindDir, cvWindDir}, {SeaSurfT, cvSeaSurfT},
    };
    for (const auto& [site, climate] : pairs) {
        EXPECT_EQ(TClimateVariableSiteConversion::ConvertToSiteVar(climate), site);
        EXPECT_EQ(TClimateVariableSiteConversion::ConvertToClimateVariable(site), climate);
    }
    // Starts from a value that is no result of this conversion, to show that a failed try leaves
    // the output argument untouched.
    TSiteVariable site = Flow;
    EXPECT_FALSE(TClimateVariableSiteConversion::TryConvertToSiteVar(cvChanges, site));
    EXPECT_EQ(site, Flow);
    EXPECT_FALSE(TClimateVariableSiteConversion::CanConvertToClimateVariable(Sunshine));
    EXPECT_TRUE(TClimateVariableSiteConversion::CanConvertToSiteVar(cvWind));
    EXPECT_FALSE(TClimateVariableSiteConversion::CanConvertToSiteVar(cvMarineSST));
}

TEST(ClimateVariableSiteConversion, FailuresNameTheValue)
{
    try {
        TClimateVariableSiteConversion::ConvertToSiteVar(cvChanges);
        // FAIL() records the failure and returns from the test, so a call that throws nothing
        // cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to convert cvChanges to TSiteVariable");
    }
    try {
        TClimateVariableSiteConversion::ConvertToClimateVariable(Sunshine);
        FAIL() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to convert Sunshine to TClimateVariable");
    }
}

TEST(ClimateVariableSiteConversion, Sets)
{
    // The set conversions drop members without a counterpart and do not throw; cvChanges simply
    // disappears.
    EXPECT_EQ(TClimateVariableSiteConversion::ConvertToSiteVars({cvTMean, cvChanges}), TSiteVariables{TMean});
    EXPECT_EQ(TClimateVariableSiteConversion::ConvertToClimateVariables({Precip, Sunshine, TMin}),
              (TClimateVariables{cvPrecip, cvTMin}));
    // With true, Sunshine is skipped. The result starts with cvPrecip although TMin is written
    // first, so the order does not come from the way the argument is written.
    EXPECT_EQ(TClimateVariableSiteConversion::ConvertToClimateVariableArray({TMin, Sunshine, Precip}, true),
              (TClimateVariableArray{cvPrecip, cvTMin}));
    try {
        // With false, the first member that cannot be converted ends the call with an exception,
        // and no partial array is returned.
        TClimateVariableSiteConversion::ConvertToClimateVariableArray({Precip, Sunshine, TMin}, false);
        FAIL() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to convert Sunshine to TClimateVariable");
    }
}

TEST(AreaDescriptors, ListsAndIndexes)
{
    EXPECT_EQ(GetAreaDescriptorStrings(true),
              QStringList({"Global", "Region", "Country", "Area", "State", "Local area"}));
    EXPECT_EQ(GetAreaDescriptorStrings(false).size(), 8);
    EXPECT_EQ(GetAreaDescriptorStrings(false).last(), "Pattern");
    // Index 0 gives empty text although "Global" stands there in the list, and 8 is one past the
    // last entry.
    EXPECT_EQ(GetAreaDescriptorString(0), "");
    EXPECT_EQ(GetAreaDescriptorString(8), "");
    EXPECT_EQ(GetAreaDescriptorString(6), "Baseline");
    EXPECT_EQ(GetAreaDescriptorString(1), "Region");
    EXPECT_EQ(GetAreaDescriptorString(7), "Pattern");
}

} // namespace
