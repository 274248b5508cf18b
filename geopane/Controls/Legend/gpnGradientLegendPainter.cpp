/*
 * Paints a gradient legend into an image in layers: background, colour bar, value marks, outline,
 * then tick labels. The bar starts at the image's origin and runs along its full length, with low
 * values at the bottom or the left. Marks and labels are placed on that same bar by their share of
 * the calculator's range. Later layers cover earlier ones, so the order of the steps shows in the
 * result.
 */
#include "gpnGradientLegendPainter.h"

#include "gpnNumberText.h"

#include "trvExceptions.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace gpn {

using namespace trv;

namespace {

// Fewer than two stops count as no gradient. Calculator must not be null.
bool CanFill(const IGradientColorCalculatorPtr& Calculator)
{
    const IGradientPtr gradient = Calculator->GetGradient();
    return gradient && gradient->GetStops().size() >= 2;
}

// Writes straight into the scan lines as 32-bit pixels, so the image must already be
// Format_ARGB32. Filling starts at row and column 0, whatever Bar.Left and Bar.Top say, so the bar
// has to lie at the origin.
void FillBar(QImage& Bitmap, TLegendOrientation Orientation, const TRect& Bar, IGradient& Gradient)
{
    const int barWidth = Bar.Right - Bar.Left;
    const int barHeight = Bar.Bottom - Bar.Top;
    if (barWidth <= 0 || barHeight <= 0 || Bitmap.width() <= 0 || Bitmap.height() <= 0)
        return;
    const int columns = std::min(Bitmap.width(), barWidth);
    const int rows = std::min(Bitmap.height(), barHeight);
    if (Orientation == loVertical) {
        for (int y = 0; y < rows; ++y) {
            // Row 0 is the high end: with a bar height of 100 the first row takes position 1 and
            // the last, row 99, takes 0.01.
            const TColor32 color = Gradient.GetColor(1.0f - float(y) / float(barHeight));
            auto* line = reinterpret_cast<TColor32*>(Bitmap.scanLine(y));
            std::fill(line, line + columns, color);
        }
    } else {
        for (int x = 0; x < columns; ++x) {
            const TColor32 color = Gradient.GetColor(float(x) / float(barWidth));
            for (int y = 0; y < rows; ++y)
                reinterpret_cast<TColor32*>(Bitmap.scanLine(y))[x] = color;
        }
    }
}

void DrawMarks(QPainter& Painter, TLegendOrientation Orientation, const TRect& Bar, float Min, float Max,
               const TGradientLegendMarkArray& Marks)
{
    const double barWidth = Bar.Right - Bar.Left;
    const double barHeight = Bar.Bottom - Bar.Top;
    // Saved and restored so that antialiasing stays with the marks and does not blur the outline
    // and labels drawn later.
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TGradientLegendMark& mark : Marks) {
        // Marks on or beyond either end are left out, and so is NaN. A mark that passes proves Max
        // is above Min, so the division below cannot be by zero.
        if (!(mark.Value > Min && mark.Value < Max))
            continue;
        const double t = (double(mark.Value) - Min) / (double(Max) - Min);
        QPointF centre;
        double radius;
        if (Orientation == loVertical) {
            // For a bar from 0 to 200 and a range of 0 to 10, a mark at 2.5 has t 0.25 and lands
            // at y 150.
            centre = QPointF(Bar.Left + barWidth / 2, Bar.Bottom - barHeight * t);
            // Spacing is the gap to the bar's edges: a width of 24 with spacing 3 gives radius 9.
            // The floor of 2 keeps a mark visible on a narrow bar.
            radius = std::max(barWidth / 2 - mark.Spacing, 2.0);
        } else {
            centre = QPointF(Bar.Left + barWidth * t, Bar.Top + barHeight / 2);
            radius = std::max(barHeight / 2 - mark.Spacing, 2.0);
        }
        QPainterPath circle;
        circle.addEllipse(centre, radius, radius);
        Painter.fillPath(circle, QColor::fromRgba(mark.FillColor));
        Painter.strokePath(circle, QPen(QColor::fromRgba(mark.StrokeColor), 1));
    }
    Painter.restore();
}

} // namespace

QFont LegendFont(const QString& FontName, int FontSize)
{
    QFont font(FontName);
    // QFont reports a point size of -1 when it was sized in pixels; such a size leaves the font's
    // default in place.
    if (FontSize > 0)
        font.setPointSize(FontSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void GradientLegendPainter_Paint(QImage* Bitmap, TLegendOrientation Orientation, int BarSize,
                                 const IGradientColorCalculatorPtr& Calculator, TTicks Ticks,
                                 TColor32 BackgroundColor, TColor32 OutlineColor, TColor32 LabelColor,
                                 const QString& FontName, int FontSize, const TGradientLegendMarkArray& Marks,
                                 const char* TickFormat)
{
    if (!Bitmap)
        throw EExArgumentNilException(QStringLiteral("GradientLegendPainter_Paint"),
                                      QStringLiteral("Bitmap"));
    // FillBar depends on this format. The conversion replaces the caller's image.
    if (Bitmap->format() != QImage::Format_ARGB32)
        *Bitmap = Bitmap->convertToFormat(QImage::Format_ARGB32);
    // A background of 0 keeps what the image already holds.
    if (BackgroundColor != 0)
        Bitmap->fill(BackgroundColor);
    if (!Calculator)
        return;

    TRect bar{0, 0, 0, 0};
    if (Orientation == loHorizontal) {
        // One less than the width, because the outline is drawn on bar.Right itself and must still
        // fall inside the image.
        bar.Right = Bitmap->width() - 1;
        bar.Bottom = BarSize;
    } else {
        bar.Right = BarSize;
        bar.Bottom = Bitmap->height() - 1;
    }
    // A gradient that cannot give colours leaves the bar a plain box.
    if (CanFill(Calculator))
        FillBar(*Bitmap, Orientation, bar, *Calculator->GetGradient());

    const float mn = Calculator->GetMinVal(), mx = Calculator->GetMaxVal();
    QPainter painter(Bitmap);
    if (!Marks.empty())
        DrawMarks(painter, Orientation, bar, mn, mx, Marks);

    painter.setPen(QPen(QColor::fromRgba(OutlineColor), 0));
    painter.drawLine(bar.Left, bar.Top, bar.Right, bar.Top);
    painter.drawLine(bar.Right, bar.Top, bar.Right, bar.Bottom);
    painter.drawLine(bar.Right, bar.Bottom, bar.Left, bar.Bottom);
    painter.drawLine(bar.Left, bar.Bottom, bar.Left, bar.Top);

    if (Ticks == 0)
        return;
    painter.setFont(LegendFont(FontName, FontSize));
    painter.setPen(QColor::fromRgba(LabelColor));
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    const double spacing = (Orientation == loHorizontal ? bar.Right - bar.Left : bar.Bottom - bar.Top) / 4.0;
    TTickRenderInfo info[5];
    for (int i = 0; i < 5; ++i) {
        // All five values are worked out, whichever ticks are wanted: a range of 0 to 10 gives 0,
        // 2.5, 5, 7.5 and 10. The subtraction is done in double, so two far-apart floats do not
        // overflow.
        info[i].Value = float(mn + i * (double(mx) - mn) / 4);
        info[i].Text = FormatUserFloat(TickFormat, info[i].Value);
        const int w = metrics.horizontalAdvance(info[i].Text);
        int left, top;
        if (Orientation == loHorizontal) {
            top = bar.Bottom + 4;
            // The end labels are pushed inward to stay within the bar's length, and the others are
            // centred on their value. On a bar from 0 to 200, label 1 with width 30 starts at 50 -
            // 15 = 35.
            left = i == 0   ? bar.Left
                   : i == 4 ? bar.Right - w
                            : int(std::nearbyint(bar.Left + i * spacing - w / 2.0));
        } else {
            left = bar.Right + 4;
            top = i == 0   ? bar.Bottom - h
                  : i == 4 ? bar.Top
                           : int(std::nearbyint(bar.Bottom - i * spacing - h / 2.0));
        }
        info[i].Rect = TRect{left, top, left + w, top + h};
    }
    for (TTick tick : {tkLow, tkHigh, tkMid, tkLowMid, tkMidHigh}) {
        if (!HasTick(Ticks, tick))
            continue;
        // The tick serves as the index, so the TTick values must run from low to high in the order
        // the entries were filled.
        const TTickRenderInfo& t = info[tick];
        painter.drawText(t.Rect.Left, t.Rect.Top + metrics.ascent(), t.Text);
    }
}

} // namespace gpn
