/*
 * Keeps the table of climate variable types and converts between climate and site variables. The
 * table is built on first use; each entry is owned by one list and referred to by an ordered list
 * and a dictionary, so lookups by name, flag, position or variable all return the same objects.
 * Searches run in registration order and the named accessors rely on fixed positions in it. The
 * conversions don't use the table: they rest on a separate list of pairs, read in either
 * direction.
 */
#include "trmVariableTypes.h"

#include "trvSysUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <memory>

namespace trm {

namespace {

// The owning list keeps every entry on the heap, so the plain pointers in the other two members
// stay valid when the vectors grow or the registry is moved.
struct Registry
{
    std::vector<std::unique_ptr<TClimateVariableType>> owned;
    TClimateVariableTypeArray all;
    TClimateVariableDict dict;
};

const QString Degrees = QStringLiteral("\u00B0C");
const QString GlobalChange = QStringLiteral("%/% global change");

const TDataVarFlags CalcClimate{dvfCalc, dvfClimate};
const TDataVarFlags PcntClimate{dvfPcnt, dvfClimate};
const TDataVarFlags MarineWithMin{dvfCalc, dvfMarine, dvfHasMin};

// No variable occurs twice on either side, so the first match is the only one and the two
// directions undo each other. A site variable absent here, such as Flow or Sunshine, has no
// climate counterpart, and the marine climate variables have no site one.
const std::array<std::pair<TSiteVariable, TClimateVariable>, 9> SiteClimatePairs = {{
    {Precip, cvPrecip},
    {TMax, cvTMax},
    {TMean, cvTMean},
    {TMin, cvTMin},
    {SolRad, cvSolRad},
    {RelHum, cvRelHum},
    {Wind, cvWind},
    {WindDir, cvWindDir},
    {SeaSurfT, cvSeaSurfT},
}};

} // namespace

// Friend of TClimateVariableDict: fills the registry in registration order.
class TClimateVariableTypesFill
{
public:
    // Takes ownership of the type. Registering a variable a second time would replace its
    // dictionary entry while both types stayed in the ordered list.
    static void Register(Registry& r, TClimateVariableType* type)
    {
        r.owned.emplace_back(type);
        r.all.push_back(type);
        r.dict.FItems[type->Variable()] = type;
    }
};

namespace {

const Registry& TheRegistry()
{
    // Initialisation of a local static runs once even when several threads arrive together, and
    // the registry is const from then on, so later lookups need no lock.
    static const Registry registry = [] {
        Registry r;
        auto add = [&r](const char* prefix, const char* shortName, const QString& name, const char* friendly,
                        const QString& units, const QString& changeUnits, TClimateVariable variable,
                        TDataVarFlags flags) {
            TClimateVariableTypesFill::Register(
                r,
                new TClimateVariableType(QString::fromLatin1(prefix), QString::fromLatin1(shortName), name,
                                         QString::fromLatin1(friendly), units, changeUnits, variable, flags));
        };
        // The order of these calls is a contract: At and the named accessors count positions from
        // this first entry as 0. A new type belongs at the end, or the indexes after it have to be
        // shifted. cvSLR gets no entry, so a dictionary lookup for it fails.
        add("TMean", "MeanTemp", QStringLiteral("Mean Temperature"), "MeanTemp", Degrees, Degrees, cvTMean,
            CalcClimate);
        add("TMin", "MinTemp", QStringLiteral("Minimum Temperature"), "MinTemp", Degrees, Degrees, cvTMin,
            CalcClimate);
        add("TMax", "MaxTemp", QStringLiteral("Maximum Temperature"), "MaxTemp", Degrees, Degrees, cvTMax,
            CalcClimate);
        // The only entry with dvfSum, so GetTypes(dvfSum) yields just precipitation.
        add("Precip", "Precip", QStringLiteral("Precipitation"), "Precip", QStringLiteral("mm"),
            QStringLiteral("%"), cvPrecip, {dvfPcnt, dvfClimate, dvfSum});
        add("SolRad", "SolRad", QStringLiteral("Solar Radiation"), "SolRad", QStringLiteral("MJ/m2/day"),
            QStringLiteral("%"), cvSolRad, PcntClimate);
        add("RelHum", "RelHum", QStringLiteral("Relative Humidity"), "RelHum", QStringLiteral("%"),
            QStringLiteral("%"), cvRelHum, PcntClimate);
        add("Wind", "Wind", QStringLiteral("Wind Speed"), "WindSpeed", QStringLiteral("m/s"),
            QStringLiteral("%"), cvWind, PcntClimate);
        add("WinDir", "WinDir", QStringLiteral("Wind Direction"), "WindDir", QStringLiteral("Degree"),
            QString(), cvWindDir, PcntClimate);
        add("SeaSurfT", "SeaSurfT", QStringLiteral("Sea-Surface Temperature"), "SeaSurfTemp",
            QStringLiteral("Degree"), QStringLiteral("(\u00B0C/\u00B0C)"), cvSeaSurfT, CalcClimate);
        add("Changes", "Changes", QStringLiteral("Changes"), "Changes", QString(), QString(), cvChanges,
            CalcClimate);
        add("TMean_SD", "MeanTempStd", QStringLiteral("Mean Temperature (Std)"), "MeanTempStd", Degrees,
            QString(), cvTMean_Std, CalcClimate);
        add("dfe", "DFE", QStringLiteral("Dissolved Iron Concentration at Surface"), "DFE",
            QStringLiteral("umol/m3"), GlobalChange, cvMarineDFE, MarineWithMin);
        add("talk", "TALK", QStringLiteral("Total Alkalinity at Surface"), "TALK", QStringLiteral("mol/m3"),
            GlobalChange, cvMarineTALK, MarineWithMin);
        add("intpp", "INTPP", QStringLiteral("Net primary productivity of carbon by phytoplankton"), "INTPP",
            QStringLiteral("gC/m3/day"), GlobalChange, cvMarineINTPP, MarineWithMin);
        add("si", "SI", QStringLiteral("Dissolved Silicate Concentration at Surface"), "SI",
            QStringLiteral("mmol/m3"), GlobalChange, cvMarineSI, MarineWithMin);
        add("PO4", "PO4", QStringLiteral("Dissolved Phosphate Concentration at Surface"), "PO4",
            QStringLiteral("mmol/m3"), GlobalChange, cvMarinePO4, MarineWithMin);
        add("ph", "pH", QStringLiteral("pH at Surface"), "pH", QString(), GlobalChange, cvMarinePH,
            {dvfCalc, dvfMarine});
        add("o2", "O2", QStringLiteral("Dissolved Oxygen Concentration at Surface"), "O2",
            QStringLiteral("mol/m3"), GlobalChange, cvMarineO2, MarineWithMin);
        add("no3", "NO3", QStringLiteral("Dissolved Nitrate Concentration at Surface"), "NO3",
            QStringLiteral("mmol/m3"), GlobalChange, cvMarineNO3, MarineWithMin);
        // Distinct from the SeaSurfT entry above: that one carries dvfClimate and pairs with a
        // site variable, this one carries dvfMarine and has no pair.
        add("sst", "SST", QStringLiteral("Sea Surface Temperature"), "SST", Degrees,
            QStringLiteral("\u00B0C/\u00B0C global change"), cvMarineSST, MarineWithMin);
        // The prefix "SLR" stands for cvMarineSLR, not for cvSLR.
        add("SLR", "SLR", QStringLiteral("Sea Level Rise"), "SLR", QStringLiteral("cm"), GlobalChange,
            cvMarineSLR, {dvfCalc, dvfMarine, dvfSupportsVLM});
        return r;
    }();
    return registry;
}

// Index is the registration position, not the enumerator value: cvTMean_Std has ordinal 5 but
// position 10. There is no range check, so an index has to lie within 0 .. 20.
const TClimateVariableType* At(int Index)
{
    return TheRegistry().all[Index];
}

// Stops at the first match in registration order, so that order would decide between two types
// sharing a name. The result is nullptr when nothing matches.
template <typename Match> const TClimateVariableType* FirstWhere(Match match)
{
    for (const TClimateVariableType* type : TheRegistry().all)
        if (match(*type))
            return type;
    return nullptr;
}

// Keeps registration order; no match gives an empty array.
template <typename Match> TClimateVariableTypeArray AllWhere(Match match)
{
    TClimateVariableTypeArray result;
    for (const TClimateVariableType* type : TheRegistry().all)
        if (match(*type))
            result.push_back(type);
    return result;
}

} // namespace

TClimateVariableType::TClimateVariableType(const QString& PatternPrefix, const QString& ShortName,
                                           const QString& Name, const QString& FriendlyShortName,
                                           const QString& Units, const QString& ChangeUnits,
                                           TClimateVariable Variable, TDataVarFlags Flags)
    : FPatternPrefix(PatternPrefix), FShortName(ShortName), FName(Name), FVariable(Variable), FUnits(Units),
      FFlags(Flags), FChangeUnits(ChangeUnits), FFriendlyShortName(FriendlyShortName)
{}

// Gives "Precipitation (mm)", but plain "pH at Surface", since that type has empty units and would
// otherwise end in empty brackets.
QString TClimateVariableType::GetNameAndUnits() const
{
    return FUnits.isEmpty() ? FName : FName + QStringLiteral(" (") + FUnits + QStringLiteral(")");
}

// A value outside 0 .. 7 answers false before the set is asked.
bool TClimateVariableType::CheckFlag(TDataVarFlagValue Flag) const
{
    return static_cast<int>(Flag) >= 0 && static_cast<int>(Flag) < 8 && FFlags.Contains(Flag);
}

// Every requested flag has to be present and extra ones do no harm: {dvfCalc, dvfMarine} also
// accepts a type that has dvfHasMin.
bool TClimateVariableType::CheckFlags(TDataVarFlags Flags) const
{
    return FFlags.ContainsAll(Flags);
}

const QString& TClimateVariableType::GetUnits(bool IsChangeUnits) const
{
    return IsChangeUnits ? FChangeUnits : FUnits;
}

bool TClimateVariableType::IsOfType(const TClimateVariableArray& Variables) const
{
    return std::find(Variables.begin(), Variables.end(), FVariable) != Variables.end();
}

// Throws for a variable without an entry; TryGetValue is the way to ask when that is an expected
// case.
const TClimateVariableType* TClimateVariableDict::Items(TClimateVariable Key) const
{
    const auto it = FItems.find(Key);
    if (it == FItems.end())
        throw trv::EArgumentOutOfRangeException(QStringLiteral("Item not found"));
    return it->second;
}

// Value is written only on success, so a caller's earlier pointer survives a failed lookup.
bool TClimateVariableDict::TryGetValue(TClimateVariable Key, const TClimateVariableType*& Value) const
{
    const auto it = FItems.find(Key);
    if (it == FItems.end())
        return false;
    Value = it->second;
    return true;
}

const TClimateVariableType* TClimateVariableTypes::FromShortName(const QString& ShortName)
{
    return FirstWhere([&](const TClimateVariableType& t) { return trv::SameText(t.ShortName(), ShortName); });
}

const TClimateVariableType* TClimateVariableTypes::FromPatternPrefix(const QString& Prefix)
{
    return FirstWhere(
        [&](const TClimateVariableType& t) { return trv::SameText(t.PatternPrefix(), Prefix); });
}

// What is left of the name has to equal a prefix in full, case aside: "data/tmean.img" finds
// TMean, whereas "TMean_2050.img" and "TMean.old.img" find nothing and give nullptr.
const TClimateVariableType* TClimateVariableTypes::FromFileName(const QString& FileName)
{
    // Both separators end the folder part; only the last extension is removed.
    QString name = FileName;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a separator the index is -1, so the cut starts at 0 and keeps the whole name.
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The folder part is gone by now, so a dot in a folder name can't be taken for the extension.
    if (dot >= 0)
        name.truncate(dot);
    return FromPatternPrefix(name);
}

TClimateVariableTypeArray TClimateVariableTypes::GetTypes(TDataVarFlagValue Flag)
{
    return AllWhere([&](const TClimateVariableType& t) { return t.CheckFlag(Flag); });
}

TClimateVariableTypeArray TClimateVariableTypes::GetTypes(TDataVarFlags Flags)
{
    return AllWhere([&](const TClimateVariableType& t) { return t.CheckFlags(Flags); });
}

// Types are compared by address, which works because each exists once in the registry. The result
// follows the order of A1 and holds a type once even if A1 repeats it.
TClimateVariableTypeArray TClimateVariableTypes::Intersect(const TClimateVariableTypeArray& A1,
                                                           const TClimateVariableTypeArray& A2)
{
    TClimateVariableTypeArray result;
    for (const TClimateVariableType* type : A1) {
        const bool inBoth = std::find(A2.begin(), A2.end(), type) != A2.end();
        const bool taken = std::find(result.begin(), result.end(), type) != result.end();
        if (inBoth && !taken)
            result.push_back(type);
    }
    return result;
}

// Follows registration order rather than enumerator order, and leaves out cvSLR because it has no
// type.
TClimateVariableArray TClimateVariableTypes::GetAllCVars()
{
    TClimateVariableArray result;
    for (const TClimateVariableType* type : TheRegistry().all)
        result.push_back(type->Variable());
    return result;
}

const TClimateVariableTypeArray& TClimateVariableTypes::FAll()
{
    return TheRegistry().all;
}
const TClimateVariableDict& TClimateVariableTypes::FDict()
{
    return TheRegistry().dict;
}

// This and the accessors below return fixed positions, which have to agree with the order of the
// add calls in TheRegistry.
const TClimateVariableType* TClimateVariableTypes::FTMean()
{
    return At(0);
}
const TClimateVariableType* TClimateVariableTypes::FTMin()
{
    return At(1);
}
const TClimateVariableType* TClimateVariableTypes::FTMax()
{
    return At(2);
}
const TClimateVariableType* TClimateVariableTypes::FPrecip()
{
    return At(3);
}
const TClimateVariableType* TClimateVariableTypes::FSolRad()
{
    return At(4);
}
const TClimateVariableType* TClimateVariableTypes::FRelHum()
{
    return At(5);
}
const TClimateVariableType* TClimateVariableTypes::FWind()
{
    return At(6);
}
const TClimateVariableType* TClimateVariableTypes::FWindDir()
{
    return At(7);
}
const TClimateVariableType* TClimateVariableTypes::FSeaSurfT()
{
    return At(8);
}
const TClimateVariableType* TClimateVariableTypes::FChanges()
{
    return At(9);
}
const TClimateVariableType* TClimateVariableTypes::FTMeanStd()
{
    return At(10);
}
const TClimateVariableType* TClimateVariableTypes::FMarineDFE()
{
    return At(11);
}
const TClimateVariableType* TClimateVariableTypes::FMarineTALK()
{
    return At(12);
}
const TClimateVariableType* TClimateVariableTypes::FMarineINTPP()
{
    return At(13);
}
const TClimateVariableType* TClimateVariableTypes::FMarineSI()
{
    return At(14);
}
const TClimateVariableType* TClimateVariableTypes::FMarinePO4()
{
    return At(15);
}
const TClimateVariableType* TClimateVariableTypes::FMarinePH()
{
    return At(16);
}
const TClimateVariableType* TClimateVariableTypes::FMarineO2()
{
    return At(17);
}
const TClimateVariableType* TClimateVariableTypes::FMarineNO3()
{
    return At(18);
}
const TClimateVariableType* TClimateVariableTypes::FMarineSST()
{
    return At(19);
}
const TClimateVariableType* TClimateVariableTypes::FMarineSLR()
{
    return At(20);
}

// On failure ResultValue keeps what it held, so callers that pass an unset variable may read it
// only after true.
bool TClimateVariableSiteConversion::TryConvertToSiteVar(TClimateVariable Value, TSiteVariable& ResultValue)
{
    for (const auto& [site, climate] : SiteClimatePairs)
        if (climate == Value) {
            ResultValue = site;
            return true;
        }
    return false;
}

bool TClimateVariableSiteConversion::TryConvertToClimateVariable(TSiteVariable Value,
                                                                 TClimateVariable& ResultValue)
{
    for (const auto& [site, climate] : SiteClimatePairs)
        if (site == Value) {
            ResultValue = climate;
            return true;
        }
    return false;
}

bool TClimateVariableSiteConversion::CanConvertToSiteVar(TClimateVariable Value)
{
    TSiteVariable ignored;
    return TryConvertToSiteVar(Value, ignored);
}

bool TClimateVariableSiteConversion::CanConvertToClimateVariable(TSiteVariable Value)
{
    TClimateVariable ignored;
    return TryConvertToClimateVariable(Value, ignored);
}

// The result is unset until the attempt succeeds; a failed one throws before it could be returned.
// cvMarineSST, for one, raises "Unable to convert cvMarineSST to TSiteVariable".
TSiteVariable TClimateVariableSiteConversion::ConvertToSiteVar(TClimateVariable Value)
{
    TSiteVariable result;
    if (!TryConvertToSiteVar(Value, result))
        throw trv::Exception(
            QStringLiteral("Unable to convert %1 to TSiteVariable").arg(ClimateVariableName(Value)));
    return result;
}

TClimateVariable TClimateVariableSiteConversion::ConvertToClimateVariable(TSiteVariable Value)
{
    TClimateVariable result;
    if (!TryConvertToClimateVariable(Value, result))
        throw trv::Exception(
            QStringLiteral("Unable to convert %1 to TClimateVariable").arg(SiteVariableName(Value)));
    return result;
}

// Members without a counterpart are dropped silently: {cvPrecip, cvMarineO2} gives {Precip}. The
// result can thus be smaller than the input, or empty.
TSiteVariables TClimateVariableSiteConversion::ConvertToSiteVars(TClimateVariables ClimateVars)
{
    TSiteVariables result;
    for (int ordinal = 0; ordinal < ClimateVariableCount; ++ordinal) {
        TSiteVariable site;
        // The order of the two tests matters: site is set only when both hold, and only then is it
        // included.
        if (ClimateVars.Contains(static_cast<TClimateVariable>(ordinal)) &&
            TryConvertToSiteVar(static_cast<TClimateVariable>(ordinal), site))
            result.Include(site);
    }
    return result;
}

// The mirror of ConvertToSiteVars, with the same silent dropping: {TMax, Flow} gives {cvTMax}.
TClimateVariables TClimateVariableSiteConversion::ConvertToClimateVariables(TSiteVariables SiteVars)
{
    TClimateVariables result;
    for (int ordinal = 0; ordinal < SiteVariableCount; ++ordinal) {
        TClimateVariable climate;
        if (SiteVars.Contains(static_cast<TSiteVariable>(ordinal)) &&
            TryConvertToClimateVariable(static_cast<TSiteVariable>(ordinal), climate))
            result.Include(climate);
    }
    return result;
}

// The array follows the ordinals of the site variables, not of the climate ones: {TMean, Precip}
// gives cvPrecip, then cvTMean. Unlike the set conversions it can refuse a member without a
// counterpart, when SkipUnconvertible is false.
TClimateVariableArray TClimateVariableSiteConversion::ConvertToClimateVariableArray(TSiteVariables SiteVars,
                                                                                    bool SkipUnconvertible)
{
    TClimateVariableArray result;
    for (int ordinal = 0; ordinal < SiteVariableCount; ++ordinal) {
        const auto site = static_cast<TSiteVariable>(ordinal);
        if (!SiteVars.Contains(site))
            continue;
        TClimateVariable climate;
        // The last branch calls the throwing conversion just for its exception, so the message is
        // the same as for a single variable. With {Precip, Flow} and no skipping, the cvPrecip
        // already collected is lost with the throw.
        if (TryConvertToClimateVariable(site, climate))
            result.push_back(climate);
        else if (!SkipUnconvertible)
            ConvertToClimateVariable(site);
    }
    return result;
}

} // namespace trm
