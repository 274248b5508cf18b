#pragma once

#include "trvColor.h"
#include <QDomNode>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace sk {

// One forecast variable type of "sktypes.xml". Immutable.
class TSkVarType
{
public:
    TSkVarType(QString ID, QString Name, QString ForecastName, QString HistoricalName, QString ForecastUnits,
               QString HistoricalUnits, QStringList RefNames, QString DefaultForecastLegend,
               QString DefaultHistoricalLegend, QString HistoricalType, bool UseSplitBgColor,
               trv::TColor32 SplitBgColor1, trv::TColor32 SplitBgColor2);

    const QString& ID() const { return FID; }
    const QString& Name() const { return FName; }
    const QString& ForecastName() const { return FForecastName; }
    const QString& HistoricalName() const { return FHistoricalName; }
    const QString& ForecastUnits() const { return FForecastUnits; }
    const QString& HistoricalUnits() const { return FHistoricalUnits; }
    const QStringList& RefNames() const { return FRefNames; }
    const QString& DefaultForecastLegend() const { return FDefaultForecastLegend; }
    const QString& DefaultHistoricalLegend() const { return FDefaultHistoricalLegend; }
    const QString& HistoricalType() const { return FHistoricalType; }
    bool UseSplitBgColor() const { return FUseSplitBgColor; }
    trv::TColor32 SplitBgColor1() const { return FSplitBgColor1; }
    trv::TColor32 SplitBgColor2() const { return FSplitBgColor2; }

private:
    QString FID, FName, FForecastName, FHistoricalName, FForecastUnits, FHistoricalUnits;
    QStringList FRefNames;
    QString FDefaultForecastLegend, FDefaultHistoricalLegend, FHistoricalType;
    bool FUseSplitBgColor;
    trv::TColor32 FSplitBgColor1, FSplitBgColor2;
};

// The registry of forecast variable types, in registration order. The
// process has one (Instance); tests may make their own.
class TSkVarTypes
{
public:
    TSkVarTypes() = default;
    TSkVarTypes(const TSkVarTypes&) = delete;
    TSkVarTypes& operator=(const TSkVarTypes&) = delete;

    static TSkVarTypes& Instance();
    // Registers the "type" children of Node with the process's registry.
    static void LoadFromNode(const QDomNode& Node);

    // Registers the "type" children of Node with this registry. Types read
    // before a failing element stay registered.
    void Load(const QDomNode& Node);
    // The first type that lists VarName among its reference names (A-Z
    // case folded), or nullptr.
    const TSkVarType* GetVarType(const QString& VarName) const;
    // The type for the historical view of VarName, or nullptr.
    const TSkVarType* GetHistoricalVarType(const QString& VarName) const;
    int Count() const { return int(FItems.size()); }
    const TSkVarType& Item(int Index) const { return *FItems.at(size_t(Index)); }

private:
    std::vector<std::unique_ptr<TSkVarType>> FItems;
};

// The display name of VarName's type, or VarName itself when none is known.
QString GetSkVarName(const QString& Name);

} // namespace sk
