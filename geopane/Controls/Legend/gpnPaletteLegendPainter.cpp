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
    int widest = 0;
    for (const TPaletteValueColorItem& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.Text));
    const int columnWidth = std::max(BoxSize, widest) + Spacing;
    const int origin =
        int(std::nearbyint(Bitmap->width() / 2.0 - double(columnWidth) * entries.size() / 2.0));
    const int boxTop = Margin + h;
    for (size_t k = 0; k < entries.size(); ++k) {
        const int boxLeft =
            origin + int(std::nearbyint(double(columnWidth) * k + columnWidth / 2.0 - BoxSize / 2.0));
        drawBox(boxLeft, boxTop, entries[k].Color);
        drawLabel(origin + columnWidth * int(k), k % 2 == 0 ? 0 : boxTop + BoxSize + Margin, entries[k].Text);
    }
}

} // namespace gpn
