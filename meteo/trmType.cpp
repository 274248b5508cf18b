/*
 * Gives names to the enumerations, formats the extreme-type records as text and keeps the registry
 * of site database kinds. The name tables are indexed by enumerator ordinal, so their order has to
 * follow the enumerations in the header. The info accessors and GetInfo all reach the same
 * registry object, which is why the pointers they return can be compared and kept.
 */
#include "trmType.h"

#include "trvFormat.h"
#include "trvSysUtils.h"

#include <QStringList>

namespace trm {

namespace {

// The array bound catches a surplus name but not a lacking one, which would leave a null pointer
// at the end.
const char* const ClimateVariableNames[ClimateVariableCount] = {
    "cvTMean",       "cvTMin",      "cvTMax",      "cvPrecip",   "cvChanges",   "cvTMean_Std",
    "cvSolRad",      "cvRelHum",    "cvWind",      "cvWindDir",  "cvSeaSurfT",  "cvSLR",
    "cvMarineINTPP", "cvMarineNO3", "cvMarineO2",  "cvMarinePH", "cvMarinePO4", "cvMarineTALK",
    "cvMarineDFE",   "cvMarineSI",  "cvMarineSST", "cvMarineSLR"};

const char* const SiteVariableNames[SiteVariableCount] = {
    "Precip", "TMax",    "TMean", "TMin", "SolRad", "Sunshine", "Flow",     "RelHum",     "SLvR",
    "Wind",   "WindDir", "Brun",  "DSD",  "Sims",   "Disease",  "SeaSurfT", "Nonspecific"};

const char* const XtremeTypeNames[4] = {"Seasonal", "Month", "Period", "Fixed"};

// N is deduced from the table, so the range check follows its size. The comparison is made on an
// int, since a cast can yield an enumerator value with no name.
template <typename E, int N> QString NameOf(E Value, const char* const (&Names)[N])
{
    const int ordinal = static_cast<int>(Value);
    return ordinal >= 0 && ordinal < N ? QString::fromLatin1(Names[ordinal]) : QString();
}

template <typename E, int N> QString SetToString(trv::TEnumSet<E> Set, const char* const (&Names)[N])
{
    QStringList names;
    for (int ordinal = 0; ordinal < N; ++ordinal)
        if (Set.Contains(static_cast<E>(ordinal)))
            names.append(QString::fromLatin1(Names[ordinal]));
    return names.join(QStringLiteral(", "));
}

// The list points at the members of the same object, so a copy of the registry would still refer
// to the entries of the original. It therefore stays in one place, as a static.
struct SiteDatabaseRegistry
{
    // The size assumes a year of 365 days: 365 * 24 * 6 = 52560 values, and 365 * 24 = 8760 for
    // the hourly kind.
    TSiteDatabaseTypeInfo tenMinutes{TenMinutes, QStringLiteral("Ten Minutes"), 52560,
                                     QStringLiteral(".tsf")};
    TSiteDatabaseTypeInfo hourly{Hourly, QStringLiteral("Hourly"), 8760, QStringLiteral(".hsf")};
    TSiteDatabaseTypeInfo daily{Daily, QStringLiteral("Daily"), 365, QStringLiteral(".dsf")};
    TSiteDatabaseTypeInfo monthly{Monthly, QStringLiteral("Monthly"), 12, QStringLiteral(".msf")};
    TSiteDatabaseTypeInfo nonClimate{NonClimate, QStringLiteral("Non-climate"), 0, QStringLiteral(".nsf")};
    // Left out of the list below, so a search never returns it as a match; GetInfo hands it out
    // only for nfBlank.
    TSiteDatabaseTypeInfo null{static_cast<TSiteDatabaseType>(255), QString(), 0, QString()};
    std::vector<const TSiteDatabaseTypeInfo*> all{&tenMinutes, &hourly, &daily, &monthly, &nonClimate};
};

const SiteDatabaseRegistry& SiteDatabases()
{
    static const SiteDatabaseRegistry registry;
    return registry;
}

} // namespace

QString ClimateVariableName(TClimateVariable Value)
{
    return NameOf(Value, ClimateVariableNames);
}

QString SiteVariableName(TSiteVariable Value)
{
    return NameOf(Value, SiteVariableNames);
}

QString XtremeTypeName(TXtremeType Value)
{
    return NameOf(Value, XtremeTypeNames);
}

QString SiteVariablesToString(TSiteVariables SiteVars)
{
    return SetToString(SiteVars, SiteVariableNames);
}

QString ClimateVariablesToString(TClimateVariables ClimateVars)
{
    return SetToString(ClimateVars, ClimateVariableNames);
}

QString TPeriodType::ToString() const
{
    return trv::Format("Start: %s, End: %s", PeriodStart, PeriodEnd);
}

QString TFixedType::ToString() const
{
    return trv::Format("Date: %s, Range: %s", FixedDate, FixedRange);
}

QString TXtremeTypeDefine::ToString() const
{
    return trv::Format("TrevVar: %s, UnitString: %s, DefaultUnitString: %s, XtremeType: %s, SeasonType: %s, "
                       "MonthType: (%s), PeriodType: (%s), FixedType: (%s)",
                       SiteVariableName(TrevVar), UnitString, DefaultUnitString, XtremeTypeName(XtremeType),
                       SeasonType.ToString(), MonthType.ToString(), PeriodType.ToString(),
                       FixedType.ToString());
}

TSiteDatabaseTypeInfo::TSiteDatabaseTypeInfo(TSiteDatabaseType SiteDatabaseType, const QString& Name,
                                             int32_t Size, const QString& Ext)
    : FName(Name), FSize(Size), FSiteDatabaseType(SiteDatabaseType), FExt(Ext)
{}

// Coastal, Generated and Health are enumerators without an entry, so asking for them takes the
// not-found path. With nfNull the caller has to test the result before using it.
const TSiteDatabaseTypeInfo*
TSiteDatabaseTypeInfo::GetInfo(TSiteDatabaseType SiteVar, TSiteDatabaseTypeInfoNotFoundAction NotFoundAction)
{
    for (const TSiteDatabaseTypeInfo* info : FInfo())
        if (info->SiteDatabaseType() == SiteVar)
            return info;
    switch (NotFoundAction) {
    case nfError:
        throw trv::Exception(QStringLiteral("Variable info not found"));
    case nfBlank:
        return FNullInfo();
    case nfNull:
        // Leaves the switch for the final return, which also serves an action value that is none
        // of the three.
        break;
    }
    return nullptr;
}

const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FTenMinutesInfo()
{
    return &SiteDatabases().tenMinutes;
}
const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FHourlyInfo()
{
    return &SiteDatabases().hourly;
}
const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FDailyInfo()
{
    return &SiteDatabases().daily;
}
const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FMonthlyInfo()
{
    return &SiteDatabases().monthly;
}
const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FNonClimateInfo()
{
    return &SiteDatabases().nonClimate;
}
const TSiteDatabaseTypeInfo* TSiteDatabaseTypeInfo::FNullInfo()
{
    return &SiteDatabases().null;
}

const std::vector<const TSiteDatabaseTypeInfo*>& TSiteDatabaseTypeInfo::FInfo()
{
    return SiteDatabases().all;
}

} // namespace trm
