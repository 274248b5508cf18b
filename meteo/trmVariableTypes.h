#pragma once

#include "trmType.h"
#include "trvEnumSet.h"

#include <QString>

#include <map>
#include <vector>

namespace trm {

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TDataVarFlagValue : int32_t
{
    dvfPcnt,
    dvfCalc,
    dvfMarine,
    dvfClimate,
    dvf360,
    dvfSum,
    dvfHasMin,
    dvfSupportsVLM
};
// Stored as one byte: bit n for flag n.
using TDataVarFlags = trv::TEnumSet<TDataVarFlagValue>;

// One registered climate variable type. The registry creates and owns every
// instance; they live for the process.
class TClimateVariableType
{
public:
    TClimateVariableType(const QString& PatternPrefix, const QString& ShortName, const QString& Name,
                         const QString& FriendlyShortName, const QString& Units, const QString& ChangeUnits,
                         TClimateVariable Variable, TDataVarFlags Flags);

    const QString& PatternPrefix() const { return FPatternPrefix; }
    const QString& ShortName() const { return FShortName; }
    const QString& LongName() const { return FName; }
    const QString& Name() const { return FName; }
    TClimateVariable Variable() const { return FVariable; }
    const QString& UnitName() const { return FUnits; }
    const QString& Units() const { return FUnits; }
    TDataVarFlags Flags() const { return FFlags; }
    const QString& ChangeUnits() const { return FChangeUnits; }
    const QString& FriendlyShortName() const { return FFriendlyShortName; }
    float MinVal() const { return FMinVal; }

    // "Precipitation (mm)"; the name alone when there are no units.
    QString NameAndUnits() const { return GetNameAndUnits(); }
    QString GetNameAndUnits() const;

    bool CheckFlag(TDataVarFlagValue Flag) const;
    // True when every flag of Flags is set (the empty set gives true).
    bool CheckFlags(TDataVarFlags Flags) const;
    const QString& GetUnits(bool IsChangeUnits) const;
    bool IsOfType(const TClimateVariableArray& Variables) const;

private:
    QString FPatternPrefix;
    QString FShortName;
    QString FName;
    TClimateVariable FVariable;
    QString FUnits;
    TDataVarFlags FFlags;
    QString FChangeUnits;
    QString FFriendlyShortName;
    float FMinVal = 0;
};

using TClimateVariableTypeArray = std::vector<const TClimateVariableType*>;

// The registry's map from variable to type. cvSLR has no entry.
class TClimateVariableDict
{
public:
    // The type of the variable; a variable without entry raises
    // trv::EArgumentOutOfRangeException "Item not found".
    const TClimateVariableType* Items(TClimateVariable Key) const;
    const TClimateVariableType* operator[](TClimateVariable Key) const { return Items(Key); }
    bool TryGetValue(TClimateVariable Key, const TClimateVariableType*& Value) const;
    bool ContainsKey(TClimateVariable Key) const { return FItems.count(Key) != 0; }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    friend class TClimateVariableTypesFill;
    std::map<TClimateVariable, const TClimateVariableType*> FItems;
};

// The registry of the 21 climate variable types, filled once (on first use,
// thread-safely) and read-only afterwards. Searches walk the types in
// registration order and return the first match or nullptr.
class TClimateVariableTypes
{
public:
    TClimateVariableTypes() = delete;

    static const TClimateVariableType* FromShortName(const QString& ShortName);
    static const TClimateVariableType* FromPatternPrefix(const QString& Prefix);
    // The file name without folder and extension must equal a prefix.
    static const TClimateVariableType* FromFileName(const QString& FileName);
    static TClimateVariableTypeArray GetTypes(TDataVarFlagValue Flag);
    static TClimateVariableTypeArray GetTypes(TDataVarFlags Flags);
    // The elements of A1 that occur in A2, in A1's order, each once.
    static TClimateVariableTypeArray Intersect(const TClimateVariableTypeArray& A1,
                                               const TClimateVariableTypeArray& A2);
    static TClimateVariableArray GetAllCVars();

    static const TClimateVariableTypeArray& FAll();
    static const TClimateVariableDict& FDict();

    static const TClimateVariableType* FTMean();
    static const TClimateVariableType* FTMin();
    static const TClimateVariableType* FTMax();
    static const TClimateVariableType* FPrecip();
    static const TClimateVariableType* FChanges();
    static const TClimateVariableType* FTMeanStd();
    static const TClimateVariableType* FSolRad();
    static const TClimateVariableType* FRelHum();
    static const TClimateVariableType* FWind();
    static const TClimateVariableType* FWindDir();
    static const TClimateVariableType* FSeaSurfT();
    static const TClimateVariableType* FMarineDFE();
    static const TClimateVariableType* FMarineTALK();
    static const TClimateVariableType* FMarineINTPP();
    static const TClimateVariableType* FMarineSI();
    static const TClimateVariableType* FMarinePO4();
    static const TClimateVariableType* FMarinePH();
    static const TClimateVariableType* FMarineO2();
    static const TClimateVariableType* FMarineNO3();
    static const TClimateVariableType* FMarineSST();
    static const TClimateVariableType* FMarineSLR();
};

// Conversions between climate variables and site variables.
class TClimateVariableSiteConversion
{
public:
    TClimateVariableSiteConversion() = delete;

    static bool TryConvertToSiteVar(TClimateVariable Value, TSiteVariable& ResultValue);
    static bool TryConvertToClimateVariable(TSiteVariable Value, TClimateVariable& ResultValue);
    static bool CanConvertToSiteVar(TClimateVariable Value);
    static bool CanConvertToClimateVariable(TSiteVariable Value);
    // trv::Exception "Unable to convert cvChanges to TSiteVariable" without counterpart.
    static TSiteVariable ConvertToSiteVar(TClimateVariable Value);
    // trv::Exception "Unable to convert Sunshine to TClimateVariable" without counterpart.
    static TClimateVariable ConvertToClimateVariable(TSiteVariable Value);
    static TSiteVariables ConvertToSiteVars(TClimateVariables ClimateVars);
    static TClimateVariables ConvertToClimateVariables(TSiteVariables SiteVars);
    // Members without counterpart raise, or are skipped when SkipUnconvertible.
    static TClimateVariableArray ConvertToClimateVariableArray(TSiteVariables SiteVars,
                                                               bool SkipUnconvertible);
};

} // namespace trm
