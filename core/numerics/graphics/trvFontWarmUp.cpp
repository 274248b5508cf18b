#include "trvFontWarmUp.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace trv {

void WarmUpFont(const QFont& Font)
{
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable.append(QChar(c));
    const QFontMetrics metrics(Font);
    // Wide enough for every glyph to be drawn, not clipped away.
    QImage scratch(metrics.horizontalAdvance(printable) + 8, metrics.height() + 4,
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(Font);
    painter.drawText(QPointF(2, 2 + metrics.ascent()), printable);
}

} // namespace trv
