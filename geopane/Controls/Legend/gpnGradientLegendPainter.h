#pragma once

// Draws a gradient calculator's legend into an image: a colour bar, up to
// five value labels along it and optional circular marks.

#include "gpnGradientColorCalculator.h"
#include "gpnLegendObjectUtils.h"

#include "trvColor.h"
#include "trvType.h"

#include <QImage>
#include <QString>

#include <vector>

namespace gpn {

enum TTick
{
    tkLow,
    tkLowMid,
    tkMid,
    tkMidHigh,
    tkHigh
};

// A set of ticks: bit (1 << tick).
using TTicks = unsigned;
constexpr TTicks TickBit(TTick Tick)
{
    return 1u << Tick;
}
constexpr TTicks AllTicks = 0x1F;
constexpr bool HasTick(TTicks Ticks, TTick Tick)
{
    return (Ticks & TickBit(Tick)) != 0;
}

enum TGradientLegendMarkType
{
    mtCircle
};

struct TGradientLegendMark
{
    TGradientLegendMarkType MarkType = mtCircle;
    float Value = 0;
    TColor32 FillColor = 0;
    TColor32 StrokeColor = 0;
    float Spacing = 0; // left free between the circle and each long edge of the bar
};

using TGradientLegendMarkArray = std::vector<TGradientLegendMark>;

struct TTickRenderInfo
{
    float Value = 0;
    QString Text;
    trv::TRect Rect;
};

// The bar starts at (0, 0): bitmap width - 1 long and BarSize thick
// (horizontal, minimum at the left), or BarSize wide and bitmap height - 1
// long (vertical, maximum at the top). Background 0 leaves the image as it
// is. Labels hold the tick values by TickFormat in the user's number
// format. A calculator without a gradient of two stops gets the outline
// and labels but no colours; without a calculator only the background.
void GradientLegendPainter_Paint(QImage* Bitmap, TLegendOrientation Orientation, int BarSize,
                                 const IGradientColorCalculatorPtr& Calculator, TTicks Ticks,
                                 TColor32 BackgroundColor, TColor32 OutlineColor, TColor32 LabelColor,
                                 const QString& FontName, int FontSize, const TGradientLegendMarkArray& Marks,
                                 const char* TickFormat);

// The label font the legend painters use: plain (not anti-aliased) text.
QFont LegendFont(const QString& FontName, int FontSize);

} // namespace gpn
