#pragma once

#include "trvColor.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace skv {

// How a chart is drawn: fonts, colours and spacings in pixels.
class TChartOptions
{
public:
    explicit TChartOptions(const QFont& BaseFont);

    QFont TitleFont;  // the base font at 16 points
    QFont LegendFont; // legend, axis labels and axis titles
    QColor TitleFontColor = Qt::black;
    QColor LegendFontColor = Qt::black;
    trv::TColor32 BackgroundColor = 0xFFFFFFFF;
    int Padding = 20;
    int TitleSpacing = 20;
    int LegendSpacing = 20;
    int LegendItemHeight = 22;
    int LegendItemSpacing = 4;
    int LegendMarkSize = 10;
    int BarPadding = 10;
    QString AxisLabelFormat = QStringLiteral("%.2f");
};

} // namespace skv
