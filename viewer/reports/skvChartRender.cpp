/*
 * Draws a chart into an image in one pass. The layout comes from the image size and font metrics,
 * the value range from the visible series, and both are handed to the drawing steps so that axes,
 * bars and lines share one geometry and scale. Later steps paint over earlier ones, so their order
 * matters. The chart data is only borrowed and must stay alive while a render runs.
 */
#include "skvChartRender.h"

#include "skUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace skv {

namespace {

QColor ToColor(trv::TColor32 C)
{
    return QColor::fromRgba(C);
}

QFont Bold(QFont F)
{
    F.setBold(true);
    return F;
}

} // namespace

TChartRender::TChartRender(const QFont& BaseFont) : FOptions(std::make_unique<TChartOptions>(BaseFont)) {}

QString TChartRender::FormatAxisValue(float Value) const
{
    // The format reaches asprintf unchanged with one double, so it must hold exactly one
    // floating-point conversion: "%.2f" turns 3.14159 into "3.14".
    return QString::asprintf(FOptions->AxisLabelFormat.toLatin1().constData(), double(Value));
}

// The title takes the top, the legend the right, the axis bands the left and bottom, and the plot
// what remains. Nothing here depends on which series are visible, so hiding one does not move the
// plot.
TChartLayout TChartRender::GetLayout(const QSize& Size) const
{
    const TChartOptions& o = *FOptions;
    const QFontMetrics legendFm(o.LegendFont);
    const QFontMetrics titleFm(o.TitleFont);
    TChartLayout l;
    l.LegendTextHeight = float(legendFm.height());
    const float hL = l.LegendTextHeight;
    l.Inner =
        QRectF(QPointF(o.Padding, o.Padding), QPointF(Size.width() - o.Padding, Size.height() - o.Padding));
    l.Title = QRectF(l.Inner.left(), l.Inner.top(), l.Inner.width(), titleFm.height());

    float legendWidth = 0;
    const size_t count = FData ? FData->Series.size() : 0;
    // Hidden series are measured too. A title 60 pixels wide needs 60 + 22 + 4 = 86 with the
    // default options.
    for (size_t i = 0; i < count; ++i)
        legendWidth = std::max(legendWidth, float(legendFm.horizontalAdvance(FData->Series[i]->Title) +
                                                  o.LegendItemHeight + o.LegendItemSpacing));
    const float top = float(l.Title.bottom() + o.TitleSpacing);
    l.Legend = QRectF(l.Inner.right() - legendWidth, top, legendWidth,
                      float(o.LegendItemHeight + o.LegendItemSpacing) * float(count));

    float labelWidth = 0;
    if (FData)
        for (int a = 0; a <= std::max(FData->YAxis.NumBars, 0); ++a) {
            // Without divisions only the lowest value is written.
            const float step = FData->YAxis.NumBars > 0 ? (FData->YAxis.MaxValue - FData->YAxis.MinValue) /
                                                              float(FData->YAxis.NumBars)
                                                        : 0.0f;
            const float v = FData->YAxis.MinValue + step * float(a);
            labelWidth = std::max(labelWidth, float(legendFm.horizontalAdvance(FormatAxisValue(v))));
        }
    // The plot's bottom leaves room for the label line, the spacing, the axis title and half a
    // tick mark. With a text height of 15 that is 15 + 20 + 15 + 5 = 55 pixels above the inner
    // bottom.
    const float yb = float(l.Inner.bottom() - (hL + o.LegendSpacing + hL + o.LegendMarkSize / 2.0f));
    // Beside the labels, one text height is kept for the rotated axis title.
    l.YAxis = QRectF(QPointF(l.Inner.left(), top),
                     QPointF(l.Inner.left() + labelWidth + hL + o.LegendItemSpacing, yb));
    const float plotRight = float(l.Legend.left() - o.LegendSpacing);
    // The X band and the plot share their left and right edges, so DrawXAxis and DrawSeries get
    // the same slot width.
    l.XAxis = QRectF(QPointF(l.YAxis.right(), yb), QPointF(plotRight, l.Inner.bottom()));
    l.Plot = QRectF(QPointF(l.YAxis.right(), top), QPointF(plotRight, yb));
    return l;
}

// The range starts as 0 to 0 and only widens, so values from 3 to 8 give 0 to 8, and values from
// -5 to -2 give -5 to 0.
std::optional<TChartRange> TChartRender::GetDataRange() const
{
    if (!FData)
        return std::nullopt;
    const int32_t n = FData->XAxis.NumBars;
    bool any = false;
    TChartRange r;
    for (const auto& s : FData->Series) {
        if (!s->IsVisible)
            continue;
        // A visible series without items still counts, giving a range of 0 to 0 instead of none.
        any = true;
        const float mn = s->GetMinValForCount(n);
        const float mx = s->GetMaxValForCount(n);
        if (!sk::IsNODATA(mn))
            r.Min = std::min(r.Min, mn);
        if (!sk::IsNODATA(mx))
            r.Max = std::max(r.Max, mx);
    }
    if (!any)
        return std::nullopt;
    return r;
}

// Linear, with Min on the bottom edge and Max on the top. For a plot with bottom 525 and height
// 460, the value 2.5 in a range of 0 to 10 lands at 525 - 115 = 410.
float TChartRender::MapValue(float Value, const TChartRange& Range, const QRectF& Plot)
{
    // All values zero: everything lies on the bottom line.
    if (!(Range.Max > Range.Min))
        return float(Plot.bottom());
    return float(Plot.bottom() - Plot.height() * (Value - Range.Min) / (Range.Max - Range.Min));
}

void TChartRender::Render(QImage& Bitmap) const
{
    // Filled before the data is checked, so a chart without data leaves a blank image and not the
    // previous picture.
    Bitmap.fill(ToColor(FOptions->BackgroundColor));
    if (!FData || FData->Series.empty())
        return;
    const TChartLayout l = GetLayout(Bitmap.size());
    const std::optional<TChartRange> range = GetDataRange();
    QPainter p(&Bitmap);
    DrawTitle(p, l);
    DrawLegend(p, l);
    // Must come before the series, which it would otherwise cover.
    if (range && FData->YAxis.UseSplitBgColor)
        DrawSplitBackground(p, l, *range);
    if (range)
        DrawSeries(p, l, *range);
    // The axes follow the series so that their lines and ticks stay on top of the bars. With all
    // series hidden there is no range, and the title and X axis are still drawn but the Y axis is
    // not.
    DrawXAxis(p, l);
    if (range)
        DrawYAxis(p, l, *range);
}

// Like the other drawing steps, this uses FData unchecked and relies on Render having tested it.
void TChartRender::DrawTitle(QPainter& P, const TChartLayout& L) const
{
    P.save();
    P.setRenderHint(QPainter::TextAntialiasing, true);
    P.setFont(FOptions->TitleFont);
    P.setPen(FOptions->TitleFontColor);
    P.drawText(L.Title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, FData->Title);
    P.restore();
}

void TChartRender::DrawLegend(QPainter& P, const TChartLayout& L) const
{
    const TChartOptions& o = *FOptions;
    const QFontMetrics fm(o.LegendFont);
    P.save();
    P.setRenderHint(QPainter::TextAntialiasing, true);
    P.setFont(o.LegendFont);
    float y = float(L.Legend.top());
    const int box = o.LegendItemHeight;
    for (const auto& s : FData->Series) {
        if (!s->IsVisible)
            continue;
        const QRect boxRect(int(std::nearbyint(L.Legend.left())), int(std::nearbyint(y)), box, box);
        P.fillRect(boxRect, ToColor(s->Color));
        P.setPen(QPen(ToColor(0xFFA9A9A9), 1));
        P.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so it is
        // shrunk to stay within the filled box.
        P.drawRect(boxRect.adjusted(0, 0, -1, -1));
        P.setPen(o.LegendFontColor);
        // QRect::right() is the last pixel inside the box: with the box at 100 and 22 wide it is
        // 121, and the text starts at 126.
        const QRectF text(boxRect.right() + 1 + o.LegendItemSpacing, boxRect.top(),
                          fm.horizontalAdvance(s->Title) + 1, box);
        P.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s->Title);
        // Advances only for drawn entries, so the visible ones close up without gaps.
        y += float(o.LegendItemHeight + o.LegendItemSpacing);
    }
    P.restore();
}

void TChartRender::DrawSplitBackground(QPainter& P, const TChartLayout& L, const TChartRange& R) const
{
    const TChartYAxis& y = FData->YAxis;
    const float span = R.Max - R.Min;
    // The share of the plot height below the split value: 4 in a range of 0 to 10 gives 0.4, so
    // 120 of 300 pixels take SplitColor1. Clamping keeps the split inside the plot, and an empty
    // span avoids the division.
    const float t = span > 0 ? std::clamp((y.SplitColorValue - R.Min) / span, 0.0f, 1.0f) : 0.0f;
    const float hs = float(L.Plot.height()) * t;
    const float split = float(L.Plot.bottom()) - hs;
    if (y.SplitColorValue > R.Min)
        P.fillRect(QRectF(QPointF(L.Plot.left(), split), QPointF(L.Plot.right(), L.Plot.bottom())),
                   ToColor(y.SplitColor1));
    if (y.SplitColorValue < R.Max)
        P.fillRect(QRectF(QPointF(L.Plot.left(), L.Plot.top()), QPointF(L.Plot.right(), split)),
                   ToColor(y.SplitColor2));
}

void TChartRender::DrawSeries(QPainter& P, const TChartLayout& L, const TChartRange& R) const
{
    const int32_t n = FData->XAxis.NumBars;
    if (n <= 0)
        return;
    const float slot = float(L.Plot.width()) / float(n);
    P.save();
    P.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& base : FData->Series) {
        if (!base->IsVisible)
            continue;
        // The concrete type selects the drawing. A series of another type draws nothing, so a new
        // type needs its own branch here.
        if (const auto* line = dynamic_cast<const TLineChartSeries*>(base.get())) {
            QPolygonF points;
            // Points sit at the middle of their slots: with slots of 30 pixels, item 2 is 75 from
            // the plot's left. No-data items are left out, and the line joins their neighbours
            // directly.
            for (const TLineChartSeriesItem& item : line->Data)
                if (item.Index >= 0 && item.Index < n && !sk::IsNODATA(item.Value))
                    points << QPointF(L.Plot.left() + slot * (float(item.Index) + 0.5f),
                                      MapValue(item.Value, R, L.Plot));
            QPen pen(ToColor(line->Color), line->LineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(4);
            P.setPen(pen);
            P.setBrush(Qt::NoBrush);
            P.drawPolyline(points);
            // PointSize is used as a radius, so 6 gives dots 12 pixels across.
            if (line->ShowPoints) {
                P.setPen(Qt::NoPen);
                P.setBrush(ToColor(line->Color));
                for (const QPointF& pt : points)
                    P.drawEllipse(pt, line->PointSize, line->PointSize);
            }
        } else if (const auto* minMax = dynamic_cast<const TMinMaxSeries*>(base.get())) {
            const float pad = FOptions->BarPadding > 0 ? float(FOptions->BarPadding) : 0.0f;
            for (const TMinMaxSeriesItem& item : minMax->Data) {
                if (item.Index < 0 || item.Index >= n)
                    continue;
                // The padding is taken from both sides of the slot: 30 pixels with a padding of 10
                // leave a bar of 10.
                const float left = float(L.Plot.left()) + slot * float(item.Index) + pad;
                const float right = float(L.Plot.left()) + slot * float(item.Index + 1) - pad;
                const QRectF box(QPointF(left, MapValue(item.MaxValue, R, L.Plot)),
                                 QPointF(right, MapValue(item.MinValue, R, L.Plot)));
                P.setPen(QPen(ToColor(minMax->StrokeColor), 1));
                P.setBrush(ToColor(minMax->Color));
                P.drawRect(box);
            }
        }
    }
    P.restore();
}

void TChartRender::DrawXAxis(QPainter& P, const TChartLayout& L) const
{
    const TChartOptions& o = *FOptions;
    const TChartXAxis& x = FData->XAxis;
    const QFontMetrics fm(o.LegendFont);
    const float top = float(L.XAxis.top());
    const float half = o.LegendMarkSize / 2.0f;
    P.save();
    P.setPen(QPen(Qt::black, 1));
    P.drawLine(QPointF(L.XAxis.left(), top), QPointF(L.XAxis.right(), top));
    if (x.NumBars > 0) {
        const float slot = float(L.XAxis.width()) / float(x.NumBars);
        // One tick more than there are slots, to close the last one: 12 slots have 13 ticks.
        for (int i = 0; i <= x.NumBars; ++i) {
            const float left = float(L.XAxis.left()) + slot * float(i);
            P.drawLine(QPointF(left, top - half), QPointF(left, top + half));
        }
        P.setFont(o.LegendFont);
        P.setPen(o.LegendFontColor);
        P.setRenderHint(QPainter::TextAntialiasing, true);
        for (int i = 0; i < x.NumBars && i < x.Labels.size(); ++i) {
            // Each label is held to its own slot and elided there, so long names do not run into
            // their neighbours.
            const QRectF cell(float(L.XAxis.left()) + slot * float(i), top, slot, fm.height());
            P.drawText(cell, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                       fm.elidedText(x.Labels[i], Qt::ElideRight, int(slot)));
        }
    }
    P.setFont(Bold(o.LegendFont));
    P.setPen(o.LegendFontColor);
    const QRectF title(L.XAxis.left(), top + L.LegendTextHeight + o.LegendItemSpacing, L.XAxis.width(),
                       QFontMetrics(Bold(o.LegendFont)).height());
    P.drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, x.Title);
    P.restore();
}

void TChartRender::DrawYAxis(QPainter& P, const TChartLayout& L, const TChartRange& R) const
{
    const TChartOptions& o = *FOptions;
    const TChartYAxis& y = FData->YAxis;
    const QFontMetrics fm(o.LegendFont);
    const float right = float(L.YAxis.right());
    const float half = o.LegendMarkSize / 2.0f;
    P.save();
    P.setPen(QPen(Qt::black, 1));
    P.drawLine(QPointF(right, L.YAxis.top()), QPointF(right, L.YAxis.bottom()));
    if (y.NumBars > 0) {
        const float slot = float(L.YAxis.height()) / float(y.NumBars);
        P.setFont(o.LegendFont);
        P.setRenderHint(QPainter::TextAntialiasing, true);
        for (int i = 0; i <= y.NumBars; ++i) {
            const float ty = float(L.YAxis.bottom()) - slot * float(i);
            // The top label takes Max itself, so float rounding in the steps cannot alter it. A
            // range of 0 to 8 in 4 divisions gives 0, 2, 4, 6 and 8.
            const float value =
                i == y.NumBars ? R.Max : R.Min + (R.Max - R.Min) / float(y.NumBars) * float(i);
            // Set again on each turn, because the label below changes the pen to the font colour.
            P.setPen(QPen(Qt::black, 1));
            P.drawLine(QPointF(right - half, ty), QPointF(right + half, ty));
            const QString text = FormatAxisValue(value);
            const float w = float(fm.horizontalAdvance(text));
            P.setPen(o.LegendFontColor);
            P.drawText(QRectF(right - half - w, ty - fm.height() / 2.0f, w, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }
    if (!y.Title.isEmpty()) {
        const QFont bold = Bold(o.LegendFont);
        const QFontMetrics bfm(bold);
        // The title is painted upright into its own image and then turned. The minimum of 1 keeps
        // the image from being null.
        QImage title(std::max(1, bfm.horizontalAdvance(y.Title)), std::max(1, bfm.height()),
                     QImage::Format_ARGB32);
        title.fill(ToColor(o.BackgroundColor));
        {
            // The inner block ends this painter before the image is read for the rotation.
            QPainter tp(&title);
            tp.setRenderHint(QPainter::TextAntialiasing, true);
            tp.setFont(bold);
            tp.setPen(o.LegendFontColor);
            tp.drawText(title.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, y.Title);
        }
        // Turned to read from bottom to top. Width and height swap, so the rotated height is the
        // text's length, used to centre it on the axis.
        const QImage rotated = title.transformed(QTransform().rotate(270));
        P.drawImage(QPointF(L.YAxis.left(), L.YAxis.center().y() - rotated.height() / 2.0), rotated);
    }
    P.restore();
}

} // namespace skv
