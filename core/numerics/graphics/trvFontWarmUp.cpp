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
    // Glyphs are cached per quarter-pixel position: one line at each. Wide
    // and tall enough for every glyph to be drawn, not clipped away.
    constexpr int positions = 4;
    QImage scratch(metrics.horizontalAdvance(printable) + 8, (metrics.height() + 2) * positions + 2,
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(Font);
    for (int i = 0; i < positions; ++i)
        painter.drawText(
            QPointF(2 + double(i) / positions, 2 + metrics.ascent() + i * (metrics.height() + 2)), printable);
}

} // namespace trv
