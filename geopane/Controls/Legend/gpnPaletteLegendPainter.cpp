#include "gpnPaletteLegendPainter.h"

#include "gpnGradientLegendPainter.h"

#include "trvExceptions.h"
#include "trvSysUtils.h"
#include "trvValueRange.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gpn {

using namespace trv;

namespace {

// Shortens the labels of one row (entries First, First + 2, ...) until they
// fit Width side by side with Gap between them: the longest are cut to one
// common width, the shorter kept whole, each label staying centred where it
// was.
void ShortenPaletteLabelRow(TPaletteLegendCells& Cells, int First, int Width, int Gap,
                            const QFontMetrics& Metrics)
{
    std::vector<int> widths;
    for (size_t k = size_t(First); k < Cells.size(); k += 2)
        widths.push_back(Cells[k].Label.width());
    const int64_t n = int64_t(widths.size());
    int64_t room = int64_t(Width) - int64_t(Gap) * (n - 1);
    int64_t total = 0;
    for (const int w : widths)
        total += w;
    if (total <= room)
        return;
    // The common width: labels narrower than a fair share of what is left
    // keep their width, the others share the rest equally.
    std::sort(widths.begin(), widths.end());
    int64_t cap = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (int64_t(widths[size_t(i)]) * (n - i) > room) {
            cap = std::max<int64_t>(0, room / (n - i));
            break;
        }
        room -= widths[size_t(i)];
    }
    for (size_t k = size_t(First); k < Cells.size(); k += 2) {
        QRect& label = Cells[k].Label;
        if (label.width() <= cap)
            continue;
        Cells[k].Text = Metrics.elidedText(Cells[k].Text, Qt::ElideRight, int(cap));
        const int shortened = Metrics.horizontalAdvance(Cells[k].Text);
        label = QRect(label.left() + (label.width() - shortened) / 2, label.top(), shortened, label.height());
    }
}

} // namespace

TPaletteValueColorItems PaletteLegendPainter_GetItems(const IBasicPaletteColorCalculatorPtr& Calculator)
{
    TPaletteValueColorItems entries;
    const IColorKeyPtr key = Calculator ? Calculator->GetColorKey() : nullptr;
    if (!key)
        return entries;
    const TColorKeyItems& items = key->GetColors();
    const bool reserve = Calculator->GetReserveFirstColorForNoData();
    const int64_t classes = int64_t(items.size()) - (reserve ? 1 : 0);
    const float step = float((double(Calculator->GetMaxVal()) - Calculator->GetMinVal()) / double(classes));
    float lower = Calculator->GetMinVal();
    for (size_t i = 0; i < items.size(); ++i) {
        if (reserve && i == 0) {
            entries.push_back({QStringLiteral("NODATA"), items[i].Color});
            continue;
        }
        const QString text = !items[i].Name.isEmpty()
                                 ? items[i].Name
                                 : TValueRange::Create(lower, float(lower + step)).ToString();
        entries.push_back({text, items[i].Color});
        lower = float(lower + step);
    }
    return entries;
}

TPaletteValueColorItems PaletteLegendPainter_GetItems(const IColorClassCalculatorPtr& Calculator)
{
    TPaletteValueColorItems entries;
    const IColorClassesPtr classes = Calculator ? Calculator->GetColorClasses() : nullptr;
    if (!classes)
        return entries;
    for (const auto& colorClass : classes->GetClasses())
        entries.push_back({colorClass->GetLabel(), colorClass->Color()});
    return entries;
}

int PaletteLegendPainter_GetItemHeight(int BoxSize, int Margin, int Spacing)
{
    return BoxSize + 2 * Margin + Spacing;
}

TPaletteLegendCells PaletteLegendPainter_GetHorizontalLayout(int BitmapWidth, const QFontMetrics& Metrics,
                                                             const TPaletteValueColorItems& Entries,
                                                             int BoxSize, int Spacing, int Margin)
{
    TPaletteLegendCells cells;
    if (Entries.empty())
        return cells;
    const int h = Metrics.height();
    const int count = int(Entries.size());
    const int boxTop = Margin + h;
    const int belowTop = boxTop + BoxSize + Margin;
    int widest = 0;
    for (const TPaletteValueColorItem& entry : Entries)
        widest = std::max(widest, Metrics.horizontalAdvance(entry.Text));
    const int columnWidth = std::max(BoxSize, widest) + Spacing;
    if (int64_t(columnWidth) * count <= BitmapWidth) {
        // The row of columns centred, each label at the left of its column.
        const int origin = int(std::nearbyint(BitmapWidth / 2.0 - double(columnWidth) * count / 2.0));
        for (int k = 0; k < count; ++k) {
            const int boxLeft =
                origin + int(std::nearbyint(double(columnWidth) * k + columnWidth / 2.0 - BoxSize / 2.0));
            cells.push_back({QRect(boxLeft, boxTop, BoxSize, BoxSize),
                             QRect(origin + columnWidth * k, k % 2 == 0 ? 0 : belowTop,
                                   Metrics.horizontalAdvance(Entries[size_t(k)].Text), h),
                             Entries[size_t(k)].Text});
        }
        return cells;
    }
    // Too wide for the bitmap: the columns share its width. Labels alternate
    // rows, so each starts centred on its box and may use the room of its
    // neighbours on the other row; labels on a row are then pushed apart and
    // inside the bitmap, a gap apart; a row without room for them all has its
    // longest labels shortened first.
    const double column = double(BitmapWidth) / count;
    const int gap = std::max(Spacing, Metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int k = 0; k < count; ++k) {
        const double centre = column * k + column / 2.0;
        const int boxLeft =
            std::clamp(int(std::nearbyint(centre - BoxSize / 2.0)), 0, std::max(0, BitmapWidth - BoxSize));
        const int textWidth = Metrics.horizontalAdvance(Entries[size_t(k)].Text);
        cells.push_back(
            {QRect(boxLeft, boxTop, BoxSize, BoxSize),
             QRect(int(std::nearbyint(centre - textWidth / 2.0)), k % 2 == 0 ? 0 : belowTop, textWidth, h),
             Entries[size_t(k)].Text});
    }
    for (int first = 0; first < 2 && first < count; ++first) {
        ShortenPaletteLabelRow(cells, first, BitmapWidth, gap, Metrics);
        // Rightwards from the left edge, then leftwards from the right edge.
        int limit = 0;
        for (int k = first; k < count; k += 2) {
            QRect& label = cells[size_t(k)].Label;
            label.moveLeft(std::max(label.left(), limit));
            limit = label.left() + label.width() + gap;
        }
        limit = BitmapWidth;
        const int last = first + (count - 1 - first) / 2 * 2;
        for (int k = last; k >= first; k -= 2) {
            QRect& label = cells[size_t(k)].Label;
            label.moveLeft(std::max(0, std::min(label.left(), limit - label.width())));
            limit = label.left() - gap;
        }
    }
    return cells;
}

void PaletteLegendPainter_Paint(QImage* Bitmap, TLegendOrientation Orientation,
                                const TPaletteValueColorItems& Items, int BoxSize, int BoxLabelGap,
                                int Spacing, int Margin, TColor32 OutlineColor, const QString& FontName,
                                int FontSize, TColor32 LabelColor,
                                const TPalettePainterFilterCallback& Filter)
{
    if (!Bitmap)
        throw EExArgumentNilException(QStringLiteral("PaletteLegendPainter_Paint"), QStringLiteral("Bitmap"));
    TPaletteValueColorItems entries;
    for (size_t i = 0; i < Items.size(); ++i)
        if (!Filter || Filter(int(i), Items[i]))
            entries.push_back(Items[i]);
    if (entries.empty())
        return;
    if (Bitmap->format() != QImage::Format_ARGB32)
        *Bitmap = Bitmap->convertToFormat(QImage::Format_ARGB32);

    QPainter painter(Bitmap);
    painter.setFont(LegendFont(FontName, FontSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    const QColor outline = QColor::fromRgba(OutlineColor);
    const QColor label = QColor::fromRgba(LabelColor);
    // The box filled and its outermost ring framed, both blended.
    auto drawBox = [&](int Left, int Top, TColor32 Color) {
        painter.fillRect(Left, Top, BoxSize, BoxSize, QColor::fromRgba(Color));
        painter.setPen(QPen(outline, 0));
        painter.drawRect(Left, Top, BoxSize - 1, BoxSize - 1);
    };
    auto drawLabel = [&](int Left, int Top, const QString& Text) {
        painter.setPen(label);
        painter.drawText(Left, Top + metrics.ascent(), Text);
    };

    if (Orientation == loVertical) {
        const int rowHeight = PaletteLegendPainter_GetItemHeight(BoxSize, Margin, Spacing);
        for (size_t k = 0; k < entries.size(); ++k) {
            const int boxTop = int(k) * rowHeight + Margin;
            drawBox(Margin, boxTop, entries[k].Color);
            drawLabel(Margin + BoxSize + BoxLabelGap, boxTop + int(std::nearbyint(BoxSize / 2.0 - h / 2.0)),
                      entries[k].Text);
        }
        return;
    }
    const TPaletteLegendCells cells =
        PaletteLegendPainter_GetHorizontalLayout(Bitmap->width(), metrics, entries, BoxSize, Spacing, Margin);
    for (size_t k = 0; k < cells.size(); ++k) {
        drawBox(cells[k].Box.left(), cells[k].Box.top(), entries[k].Color);
        drawLabel(cells[k].Label.left(), cells[k].Label.top(), cells[k].Text);
    }
}

} // namespace gpn
