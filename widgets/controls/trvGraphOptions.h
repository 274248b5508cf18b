#pragma once

// Display options of the chart controls (trvGraph): ranges, increments and
// label counts of both axes, titles, and what is drawn. A chart writes the
// increments and counts it derives back into its options when it paints.

#include <QObject>
#include <QString>

#include <cstdint>

namespace trw {

enum TNodeShape
{
    nsSquare,
    nsCircle,
    nsTriangle,
    nsDiamond,
    nsCross,
    nsVary
};

enum TXAxisLabelOrientation
{
    Vertical,
    Horizontal
};

// A QObject so that a chart can watch a host's options and fall back to its
// own when they are destroyed.
class TGraphDisplayOptions : public QObject
{
public:
    explicit TGraphDisplayOptions(QObject* Owner = nullptr);

    // The six range and increment values back to 0.
    void Reset();

    bool StartZero = false;
    // Carried for hosts; not used in drawing.
    bool FlagSet = true;
    float FlagValue = -999.0f;
    uint8_t XAxisDPS = 2;
    uint8_t YAxisDPS = 2;
    float MinX = 0;
    float MaxX = 0;
    float XAxisInc = 0;
    float MinY = 0;
    float MaxY = 0;
    float YAxisInc = 0;
    uint8_t XAxisNumLabels = 10;
    uint8_t YAxisNumLabels = 10;
    TXAxisLabelOrientation XAxisLabelOrientation = Vertical;
    bool DrawNodes = true;
    bool DrawKey = true;
    bool DrawGrid = true;
    bool AutoPopup = true;
    QString Caption;
    QString Title;
    QString XAxisTitle;
    QString YAxisTitle;
    QString YAxisTitleRight;
    TNodeShape NodeShape = nsCircle;
};

// The per-chart option classes; they differ only in what a designer would
// show, so they add nothing here.
class TBarGraphDisplayOptions : public TGraphDisplayOptions
{
public:
    using TGraphDisplayOptions::TGraphDisplayOptions;
};

class TScatterGraphDisplayOptions : public TBarGraphDisplayOptions
{
public:
    using TBarGraphDisplayOptions::TBarGraphDisplayOptions;
};

class TLineGraphDisplayOptions : public TScatterGraphDisplayOptions
{
public:
    using TScatterGraphDisplayOptions::TScatterGraphDisplayOptions;
};

class TFuncGraphDisplayOptions : public TScatterGraphDisplayOptions
{
public:
    using TScatterGraphDisplayOptions::TScatterGraphDisplayOptions;
};

} // namespace trw
