#pragma once

// Paints one chart into an image: title, legend, optional split background,
// the series, and the two axes.

#include "skvChartData.h"
#include "skvChartOptions.h"

#include <QImage>
#include <QRectF>
#include <memory>
#include <optional>

namespace skv {

// Where the parts of a chart go in an image of a given size.
struct TChartLayout
{
    QRectF Inner; // the image less the padding
    QRectF Title;
    QRectF Legend;
    QRectF YAxis; // the band of the Y labels, left of the plot
    QRectF XAxis; // the band of the X labels, under the plot
    QRectF Plot;
    float LegendTextHeight = 0; // of "Wg" in the legend font
};

// The value range of the visible series (always including 0); none when no
// series is visible.
struct TChartRange
{
    float Min = 0;
    float Max = 0;
};

class TChartRender
{
public:
    explicit TChartRender(const QFont& BaseFont);

    TChartOptions& Options() { return *FOptions; }
    const TChartData* Data() const { return FData; }
    // Not owned; may be none.
    void SetData(const TChartData* Value) { FData = Value; }

    // Paints the whole image (Format_ARGB32 or _RGB32).
    void Render(QImage& Bitmap) const;

    TChartLayout GetLayout(const QSize& Size) const;
    std::optional<TChartRange> GetDataRange() const;
    // The y of Value in the plot for the range.
    static float MapValue(float Value, const TChartRange& Range, const QRectF& Plot);
    // The text of a Y-axis value.
    QString FormatAxisValue(float Value) const;

private:
    void DrawTitle(QPainter& P, const TChartLayout& L) const;
    void DrawLegend(QPainter& P, const TChartLayout& L) const;
    void DrawSplitBackground(QPainter& P, const TChartLayout& L, const TChartRange& R) const;
    void DrawSeries(QPainter& P, const TChartLayout& L, const TChartRange& R) const;
    void DrawXAxis(QPainter& P, const TChartLayout& L) const;
    void DrawYAxis(QPainter& P, const TChartLayout& L, const TChartRange& R) const;

    std::unique_ptr<TChartOptions> FOptions;
    const TChartData* FData = nullptr;
};

} // namespace skv
