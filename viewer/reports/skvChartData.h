#pragma once

// The data of one report chart: series of monthly values over equal X slots,
// and the two axes.

#include "trvColor.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace skv {

struct TBaseChartSeriesItem
{
    int32_t Index = 0; // the X slot: the item's position in its series
};

struct TLineChartSeriesItem : TBaseChartSeriesItem
{
    TLineChartSeriesItem(int32_t AIndex, float AValue) : Value(AValue) { Index = AIndex; }
    float Value = 0;
};

struct TMinMaxSeriesItem : TBaseChartSeriesItem
{
    TMinMaxSeriesItem(int32_t AIndex, float AMinValue, float AMaxValue)
        : MinValue(AMinValue), MaxValue(AMaxValue)
    {
        Index = AIndex;
    }
    float MinValue = 0;
    float MaxValue = 0;
};

class TBaseChartSeries
{
public:
    virtual ~TBaseChartSeries() = default;

    trv::TColor32 Color = 0;
    QString Title;
    bool IsVisible = true;

    // The least / greatest value of all items.
    float MinVal() const { return GetMinVal(); }
    float MaxVal() const { return GetMaxVal(); }
    virtual float GetMinVal() const { return 0; }
    virtual float GetMaxVal() const { return 0; }
    // The same over the first Count items (at least the first); 0 for an
    // empty series. No-data values count like any other.
    virtual float GetMinValForCount(int32_t Count) const;
    virtual float GetMaxValForCount(int32_t Count) const;
};

class TLineChartSeries : public TBaseChartSeries
{
public:
    TLineChartSeries();

    std::vector<TLineChartSeriesItem> Data;
    float LineWidth = 4.0f;
    bool ShowPoints = true;
    float PointSize = 6.0f;

    void Add(float Value) { Data.emplace_back(int32_t(Data.size()), Value); }
    float GetMinVal() const override { return GetMinValForCount(int32_t(Data.size())); }
    float GetMaxVal() const override { return GetMaxValForCount(int32_t(Data.size())); }
    float GetMinValForCount(int32_t Count) const override;
    float GetMaxValForCount(int32_t Count) const override;
};

class TMinMaxSeries : public TBaseChartSeries
{
public:
    TMinMaxSeries();

    std::vector<TMinMaxSeriesItem> Data;
    trv::TColor32 StrokeColor = 0xFFA9A9A9;

    void Add(float MinValue, float MaxValue) { Data.emplace_back(int32_t(Data.size()), MinValue, MaxValue); }
    float GetMinVal() const override { return GetMinValForCount(int32_t(Data.size())); }
    float GetMaxVal() const override { return GetMaxValForCount(int32_t(Data.size())); }
    float GetMinValForCount(int32_t Count) const override;
    float GetMaxValForCount(int32_t Count) const override;
};

class TBaseChartAxis
{
public:
    virtual ~TBaseChartAxis() = default;
    QString Title;
    int32_t NumBars = 0; // the number of divisions
};

class TChartXAxis : public TBaseChartAxis
{
public:
    TChartXAxis() { Title = QStringLiteral("X axis title"); }
    QStringList Labels;
    void AddLabel(const QString& LabelName) { Labels << LabelName; }
    void SetLabels(const QStringList& Value) { Labels = Value; }
};

class TChartYAxis : public TBaseChartAxis
{
public:
    TChartYAxis() { Title = QStringLiteral("Y axis title"); }
    // Only size the axis band: the scale follows the values shown.
    float MinValue = 0;
    float MaxValue = 0;
    bool UseSplitBgColor = false;
    trv::TColor32 SplitColor1 = 0xFF7F7F7F; // below SplitColorValue
    trv::TColor32 SplitColor2 = 0xFFC0C0C0; // above it
    float SplitColorValue = 0;
};

class TChartData
{
public:
    TChartData() = default;
    virtual ~TChartData() = default;
    TChartData(const TChartData&) = delete;
    TChartData& operator=(const TChartData&) = delete;

    // Drawn in list order.
    std::vector<std::unique_ptr<TBaseChartSeries>> Series;
    TChartXAxis XAxis;
    TChartYAxis YAxis;
    QString Title = QStringLiteral("New Chart");
};

} // namespace skv
