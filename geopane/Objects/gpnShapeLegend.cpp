/*
 * Draws a key of shape layers, one row for each, on top of the map. ListedLayers collects the
 * layers afresh at every Paint, from the manager or from the explicit list, so no cached rows need
 * to be kept in step. The manager's added and removed events therefore only invalidate the object
 * layer, and the next repaint picks up the change. Rows are drawn into an off-screen bitmap, whose
 * edges cut off whatever does not fit.
 */
#include "gpnShapeLegend.h"

#include "gpnBaseShapeLayer.h"

#include "trvFloatUtils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace gpn {

using namespace trv;

TShapeLegendObjectLayerItem::TShapeLegendObjectLayerItem(TObjectMapLayer* Layer) : TBaseObjectLayerItem(Layer)
{
    SetGrabberOptions({goResizable});
    SetRect(MakeRect(0, 0, 100, 100));
    if (Layer == nullptr)
        return;
    if (const ILayerManagerPtr manager = Layer->GetLayerManager()) {
        // Held weakly, so the item does not keep the manager alive. Both handlers capture this, so
        // neither subscription may outlive the item.
        FManager = manager;
        FAddedToken = manager->GetOnLayerAdded().Add(
            [this](ILayerManager*, TBaseMapLayer*) { InvalidateObjectLayer(); });
        FRemovedToken = manager->GetOnLayerRemoved().Add(
            [this](ILayerManager*, TBaseMapLayer*) { InvalidateObjectLayer(); });
    }
}

void TShapeLegendObjectLayerItem::SetShowAll(bool Value)
{
    if (Value == FShowAll)
        return;
    FShowAll = Value;
    InvalidateObjectLayer();
}

void TShapeLegendObjectLayerItem::InvalidateObjectLayer()
{
    if (Layer() != nullptr)
        Layer()->Invalidate();
}

std::vector<TBaseShapeLayer*> TShapeLegendObjectLayerItem::ListedLayers() const
{
    std::vector<TBaseShapeLayer*> result;
    if (FShowAll) {
        const ILayerManagerPtr manager = FManager.lock();
        if (!manager)
            return result;
        // Keeps the manager's layer order and drops layers of other kinds.
        for (TBaseMapLayer* layer : manager->GetLayers().ToVector())
            if (auto* shape = dynamic_cast<TBaseShapeLayer*>(layer))
                result.push_back(shape);
        return result;
    }
    // A freed layer leaves a null pointer in FLayers; it is skipped here, not erased.
    for (const QPointer<TBaseShapeLayer>& layer : FLayers)
        if (layer)
            result.push_back(layer.data());
    return result;
}

QFont TShapeLegendObjectLayerItem::KeyFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(10);
    return font;
}

void TShapeLegendObjectLayerItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    const TRect& r = Rect();
    // The bitmap is inset by 10 pixels on each side, so 21 is the smallest size that leaves it a
    // pixel: 21 - 20 = 1.
    if (RectWidth(r) < 21 || RectHeight(r) < 21)
        return;
    Canvas.fillRect(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)), QColor(255, 255, 255, 200));
    const std::vector<TBaseShapeLayer*> layers = ListedLayers();
    if (!layers.empty()) {
        QImage bitmap(RectWidth(r) - 20, RectHeight(r) - 20, QImage::Format_ARGB32);
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        const QFont font = KeyFont();
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(font, &bitmap);
        const int h = metrics.height();
        const int rowHeight = h + 4;
        // Centres the text in its row: with h = 16 the row is 20 high and the offset is 10 - 8 =
        // 2.
        const int textOffset = RoundToInt(rowHeight / 2.0 - h / 2.0);
        painter.setPen(QColor(0, 0, 0));
        painter.setFont(bold);
        painter.drawText(QRect(0, textOffset, bitmap.width(), h), int(Qt::AlignLeft | Qt::AlignTop),
                         QStringLiteral("Key:"));
        painter.setFont(font);
        int top = rowHeight;
        for (TBaseShapeLayer* layer : layers) {
            painter.setPen(QColor(0, 0, 0));
            // Names start at x = 60, clear of the 51-pixel line. An item 100 wide has a bitmap 80
            // wide, leaving 20 for the name; a bitmap under 60 gives width 0 instead of a negative
            // one.
            painter.drawText(QRect(60, top + textOffset, std::max(0, bitmap.width() - 60), h),
                             int(Qt::AlignLeft | Qt::AlignTop), layer->LayerName());
            const int y = top + rowHeight / 2;
            painter.fillRect(QRect(0, y, 51, 1), QColor::fromRgba(layer->Color()));
            top += rowHeight;
        }
        painter.end();
        Canvas.drawImage(QPoint(r.Left + 10, r.Top + 10), bitmap);
    }
    PaintGrabbers(Canvas);
}

} // namespace gpn
