#include "gpnPaletteLegendPainter.h"

#include "gpnGradientLegendPainter.h"

#include "trvExceptions.h"
#include "trvSysUtils.h"
#include "trvValueRange.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace gpn {

using namespace trv;

namespace {

// The total width of the labels of Row (indexes into Cells) side by side
// with Gap between them.
int64_t PaletteLabelRowWidth(const TPaletteLegendCells& Cells, const std::vector<size_t>& Row, int Gap)
{
    int64_t total = 0;
    for (const size_t k : Row)
        total += Cells[k].Label.width();
    return total + int64_t(Gap) * (int64_t(Row.size()) - 1);
}

// Shortens the labels of one row until they fit Width side by side with
// Gap between them: the longest are cut to one common width, the shorter
// kept whole, each label staying centred where it was.
void ShortenPaletteLabelRow(TPaletteLegendCells& Cells, const std::vector<size_t>& Row, int Width, int Gap,
                            const QFontMetrics& Metrics)
{
    if (PaletteLabelRowWidth(Cells, Row, Gap) <= Width)
        return;
    std::vector<int> widths;
    for (const size_t k : Row)
        widths.push_back(Cells[k].Label.width());
    const int64_t n = int64_t(widths.size());
    int64_t room = int64_t(Width) - int64_t(Gap) * (n - 1);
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
    for (const size_t k : Row) {
        QRect& label = Cells[k].Label;
        if (label.width() <= cap)
            continue;
        Cells[k].Text = Metrics.elidedText(Cells[k].Text, Qt::ElideRight, int(cap));
        const int shortened = Metrics.horizontalAdvance(Cells[k].Text);
        label = QRect(label.left() + (label.width() - shortened) / 2, label.top(), shortened, label.height());
    }
}

// The two label rows when only every Stride-th entry is labelled: the
// labelled entries take the rows in turn, the first above the boxes.
std::array<std::vector<size_t>, 2> PaletteLabelRows(size_t Count, size_t Stride)
{
    std::array<std::vector<size_t>, 2> rows;
    for (size_t k = 0, j = 0; k < Count; k += Stride, ++j)
        rows[j % 2].push_back(k);
    return rows;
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
    // inside the bitmap, a gap apart.
    const double column = double(BitmapWidth) / count;
    const int gap = std::max(Spacing, Metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int k = 0; k < count; ++k) {
        const double centre = column * k + column / 2.0;
        const int boxLeft =
            std::clamp(int(std::nearbyint(centre - BoxSize / 2.0)), 0, std::max(0, BitmapWidth - BoxSize));
        const int textWidth = Metrics.horizontalAdvance(Entries[size_t(k)].Text);
        cells.push_back({QRect(boxLeft, boxTop, BoxSize, BoxSize),
                         QRect(int(std::nearbyint(centre - textWidth / 2.0)), 0, textWidth, h),
                         Entries[size_t(k)].Text});
    }
    // Rows without room for all their labels whole label every other entry,
    // else every third..., so that no class bound is cut (each label of a
    // class names both its bounds, so every other one still shows them
    // all). Only a label wider than the bitmap on its own is shortened.
    size_t stride = 1;
    std::array<std::vector<size_t>, 2> rows = PaletteLabelRows(cells.size(), stride);
    auto fits = [&] {
        return PaletteLabelRowWidth(cells, rows[0], gap) <= BitmapWidth &&
               (rows[1].empty() || PaletteLabelRowWidth(cells, rows[1], gap) <= BitmapWidth);
    };
    while (!fits() && stride < cells.size())
        rows = PaletteLabelRows(cells.size(), ++stride);
    if (!fits())
        rows = PaletteLabelRows(cells.size(), stride = 1);
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k % stride != 0) {
            cells[k].Label = QRect();
            cells[k].Text.clear();
        } else if ((k / stride) % 2 == 1) {
            cells[k].Label.moveTop(belowTop);
        }
    }
    for (const std::vector<size_t>& row : rows) {
        ShortenPaletteLabelRow(cells, row, BitmapWidth, gap, Metrics);
        // Rightwards from the left edge, then leftwards from the right edge.
        int limit = 0;
        for (const size_t k : row) {
            QRect& label = cells[k].Label;
            label.moveLeft(std::max(label.left(), limit));
            limit = label.left() + label.width() + gap;
        }
        limit = BitmapWidth;
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            QRect& label = cells[*it].Label;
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
        if (!cells[k].Text.isEmpty())
            drawLabel(cells[k].Label.left(), cells[k].Label.top(), cells[k].Text);
    }
}

} // namespace gpn
