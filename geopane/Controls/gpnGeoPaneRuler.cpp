/*
 * Draws a strip of evenly spaced tick marks from the widget's current size, orientation and
 * colour. Both setters return early on an unchanged value and otherwise only schedule a repaint,
 * so drawing happens in PaintTo, which paintEvent calls with a painter on the widget.
 */
#include "gpnGeoPaneRuler.h"

#include "trvAppExceptionHandler.h"
#include "trvGR32Utils.h"

#include <QPainter>

using namespace trv;

namespace gpn {

TGeoPaneRuler::TGeoPaneRuler(QWidget* Parent) : QWidget(Parent)
{
    resize(20, 20);
}

void TGeoPaneRuler::SetOrientation(TMapRulerOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    update();
}

void TGeoPaneRuler::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TGeoPaneRuler::PaintTo(QPainter& Painter) const
{
    const int w = width();
    const int h = height();
    Painter.fillRect(QRect(0, 0, w, h), QColor::fromRgba(Color32(FColor)));
    const QColor pen = QColor::fromRgba(Color32(clBtnShadow));
    const bool vertical = FOrientation == TMapRulerOrientation::roVertical;
    // The division rounds down: a strip 300 pixels long gets 20 ticks, at 0, 15 and so on to 285,
    // and those at 0 and 150 run full width.
    const int n = (vertical ? h : w) / TickSpacing;
    // Ticks are one pixel wide; every tenth runs across the whole strip.
    for (int i = 0; i < n; ++i) {
        const int at = TickSpacing * i;
        const bool full = i % 10 == 0;
        if (vertical) {
            const int length = full ? w : w / 2;
            Painter.fillRect(QRect(0, at, length, 1), pen);
        } else {
            const int length = full ? h : h / 2;
            // Short horizontal ticks stand on the bottom edge, while short vertical ones start at
            // the left edge.
            Painter.fillRect(QRect(at, h - length, 1, length), pen);
        }
    }
}

void TGeoPaneRuler::paintEvent(QPaintEvent*)
{
    GuardHandler(this, [&] {
        QPainter painter(this);
        PaintTo(painter);
    });
}

} // namespace gpn
