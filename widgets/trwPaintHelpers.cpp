#include "trwPaintHelpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace trw {

QColor QColorOf(trv::TColor Color)
{
    const trv::TColor Rgb = trv::ColorToRGB(Color);
    return QColor(trv::ColorRed(Rgb), trv::ColorGreen(Rgb), trv::ColorBlue(Rgb));
}

void DrawUpwardText(QPainter& Canvas, int X, int Y, const QString& Text, const QColor& Background)
{
    const QFontMetrics Metrics(Canvas.font());
    const QRect Box(0, 0, Metrics.horizontalAdvance(Text), Metrics.height());
    Canvas.save();
    Canvas.translate(X, Y);
    Canvas.rotate(-90);
    if (Background.isValid())
        Canvas.fillRect(Box, Background);
    Canvas.drawText(Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    Canvas.restore();
}

} // namespace trw
