/*
 * Turns stored colours into QColor and paints a widget with the image a callback returns.
 */
#include "trwPaintHelpers.h"

#include "trvAppExceptionHandler.h"

#include <QPainter>
#include <QWidget>

namespace trw {

QColor VclToQColor(trv::TColor Color)
{
    const trv::TColor rgb = trv::ColorToRGB(Color);
    return QColor(trv::ColorRed(rgb), trv::ColorGreen(rgb), trv::ColorBlue(rgb));
}

void PaintRendered(QWidget* Widget, const std::function<QImage()>& Render)
{
    trv::GuardHandler(Widget, [&] {
        // Render finishes before the painter opens on Widget, so if it throws, nothing has been
        // drawn.
        const QImage image = Render();
        QPainter p(Widget);
        p.drawImage(0, 0, image);
    });
}

} // namespace trw
