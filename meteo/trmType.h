#pragma once

#include "trvEnumSet.h"
#include "trvMonthsType.h"
#include "trvNullable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace trm {

enum TClimateVariable
{
    cvTMean,
    cvTMin,
    cvTMax,
    cvPrecip,
    cvChanges,
    cvTMean_Std,
    cvSolRad,
    cvRelHum,
    cvWind,
    cvWindDir,
    cvSeaSurfT,
    cvSLR,
    cvMarineINTPP,
    cvMarineNO3,
    cvMarineO2,
    cvMarinePH,
    cvMarinePO4,
    cvMarineTALK,
    cvMarineDFE,
    cvMarineSI,
    cvMarineSST,
    cvMarineSLR
};
inline constexpr int ClimateVariableCount = 22;
using TClimateVariables = trv::TEnumSet<TClimateVariable>;
using TClimateVariableArray = std::vector<TClimateVariable>;
// An optional climate variable (a raster layer's, for one).
using TNullableClimateVariable = trv::TNullable<TClimateVariable>;

enum TSiteVariable
{
    Precip,
    TMax,
    TMean,
    TMin,
    SolRad,
    Sunshine,
    Flow,
    RelHum,
    SLvR,
    Wind,
    WindDir,
    Brun,
    DSD,
    Sims,
    Disease,
    SeaSurfT,
    Nonspecific
};
inline constexpr int SiteVariableCount = 17;
using TSiteVariables = trv::TEnumSet<TSiteVariable>;
using TSiteVariableArray = std::vector<TSiteVariable>;

// The identifiers as text ("cvTMean", "Precip"); empty for a value outside
// the enumeration.
QString ClimateVariableName(TClimateVariable Value);
QString SiteVariableName(TSiteVariable Value);

// Member names in ordinal order joined by ", "; the empty set gives "".
QString SiteVariablesToString(TSiteVariables SiteVars);
QString ClimateVariablesToString(TClimateVariables ClimateVars);

// The cell type of a raster image.
// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TDataType : int32_t
{
    TReal,
    TInteger,
    TByte
};
inline const std::array<QString, 3> DataTypeNames = {QStringLiteral("Real"), QStringLiteral("Integer"),
                                                     QStringLiteral("Byte")};

enum TFileType
{
    Ascii,
    Binary
};
inline const std::array<QString, 2> FileTypeNames = {QStringLiteral("ASCII"), QStringLiteral("Binary")};

// The geometry kind of a vector layer or shapefile.
enum TLayerType
{
    ltNull,
    ltPoint,
    ltLine,
    ltPoly
};

struct TRange
{
    float Min = 0;
    float Max = 0;
};

enum TSensitivity
{
    Low_Sensitivity,
    Mid_Sensitivity,
    High_Sensitivity
};
inline const std::array<QString, 3> SensitivityNames = {QStringLiteral("Low"), QStringLiteral("Mid"),
                                                        QStringLiteral("High")};

struct TImageDisplayOptions
{
    TRange Range;
    int32_t NumKeyFields = 0;
    int32_t NumDecimalPlaces = 0;
};

enum TDataReq
{
    drBaseline,
    drPattern,
    drBoth
};

enum TXtremeType
{
    Seasonal,
    Month,
    Period,
    Fixed
};
QString XtremeTypeName(TXtremeType Value);

struct TPeriodType
{
    QString PeriodStart;
    QString PeriodEnd;

    // "Start: %s, End: %s"
    QString ToString() const;
};

struct TFixedType
{
    QString FixedDate;
    QString FixedRange;

    // "Date: %s, Range: %s"
    QString ToString() const;
};

struct TXtremeTypeDefine
{
    TSiteVariable TrevVar = Precip;
    QString UnitString;
    QString DefaultUnitString;
    TXtremeType XtremeType = Seasonal;
    trv::TMonthType SeasonType;
    trv::TMonthType MonthType;
    TPeriodType PeriodType;
    TFixedType FixedType;

    QString ToString() const;
};

// Kinds of site database file.
// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TSiteDatabaseType : int32_t
{
    TenMinutes,
    Hourly,
    Daily,
    Monthly,
    Coastal,
    Generated,
    Health,
    NonClimate
};

enum TSiteDatabaseTypeInfoNotFoundAction
{
    nfNull,
    nfError,
    nfBlank
};

// One registered kind of site database file. The registry is built once, on
// first use, and its entries live for the process.
class TSiteDatabaseTypeInfo
{
public:
    TSiteDatabaseTypeInfo(TSiteDatabaseType SiteDatabaseType, const QString& Name, int32_t Size,
                          const QString& Ext);

    const QString& Name() const { return FName; }
    // Values per year.
    int32_t Size() const { return FSize; }
    TSiteDatabaseType SiteDatabaseType() const { return FSiteDatabaseType; }
    // The file extension, dot included.
    const QString& Ext() const { return FExt; }

    // The registered info of the kind; otherwise nullptr (nfNull), the blank
    // info (nfBlank) or trv::Exception "Variable info not found" (nfError).
    static const TSiteDatabaseTypeInfo* GetInfo(TSiteDatabaseType SiteVar,
                                                TSiteDatabaseTypeInfoNotFoundAction NotFoundAction);

    static const TSiteDatabaseTypeInfo* FTenMinutesInfo();
    static const TSiteDatabaseTypeInfo* FHourlyInfo();
    static const TSiteDatabaseTypeInfo* FDailyInfo();
    static const TSiteDatabaseTypeInfo* FMonthlyInfo();
    static const TSiteDatabaseTypeInfo* FNonClimateInfo();
    // Kind 255, empty name and extension, size 0; not among the registered kinds.
    static const TSiteDatabaseTypeInfo* FNullInfo();
    // The registered kinds in registration order.
    static const std::vector<const TSiteDatabaseTypeInfo*>& FInfo();

private:
    QString FName;
    int32_t FSize;
    TSiteDatabaseType FSiteDatabaseType;
    QString FExt;
};

} // namespace trm
