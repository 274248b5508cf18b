/*
 * Draws a pin's name in a translucent white callout whose tip touches the pin's screen point.
 * RenderPin measures the name, gives up early when the callout would miss the canvas, then fills
 * and strokes the outline and writes the text inside it. The painter's state is saved and restored
 * around the drawing.
 */
#include "skvPlaceNamePinRenderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace sk {

QFont TPlaceNamePinRenderer::NameFont(const QFont& CanvasFont)
{
    QFont F(CanvasFont);
    F.setPixelSize(13);
    F.setBold(true);
    return F;
}

QPolygonF TPlaceNamePinRenderer::CalloutOutline(float X, float Y, float W, float H)
{
    // The box leaves 4 pixels around the name: with X = Y = 100, W = 40 and H = 16 it spans 76 to
    // 124 across and 68 to 92 down, and the pointer takes the last 8 pixels to the tip.
    const float L = X - W / 2 - 4;
    const float R = X + W / 2 + 4;
    const float Top = Y - 16 - H;
    const float Bottom = Y - 8;
    return QPolygonF({QPointF(X, Y), QPointF(X - 8, Bottom), QPointF(L, Bottom), QPointF(L, Top),
                      QPointF(R, Top), QPointF(R, Bottom), QPointF(X + 8, Bottom)});
}

bool TPlaceNamePinRenderer::RenderPin(QPainter& Canvas, gpn::TPinMapLayer&, gpn::TPin& Pin,
                                      const gpn::TMapPoint& ScreenPt, QRectF&)
{
    const QFont Font = NameFont(Canvas.font());
    const QFontMetrics Metrics(Font, Canvas.device());
    const float W = float(Metrics.horizontalAdvance(Pin.Name()));
    const float H = float(Metrics.height());
    // A place far off the canvas, or at no finite position, draws nothing:
    // its callout's corners would not fit the integer pixels of the text.
    const double X = double(ScreenPt.X), Y = double(ScreenPt.Y);
    const QRectF Callout(X - W / 2 - 4, Y - 16 - H, W + 8, 16 + H);
    // The window is mapped back through the inverse transform, because the callout is in the
    // painter's untransformed coordinates.
    const QRectF Visible = Canvas.worldTransform().inverted().mapRect(QRectF(Canvas.window()));
    if (!std::isfinite(X) || !std::isfinite(Y) || !Callout.intersects(Visible))
        return false;

    // Read before the pen is replaced: the caller's pen colour is the colour of the name.
    const QColor TextColor = Canvas.pen().color();
    Canvas.save();
    Canvas.setFont(Font);
    const QPolygonF Outline = CalloutOutline(float(ScreenPt.X), float(ScreenPt.Y), W, H);

    Canvas.setRenderHint(QPainter::Antialiasing, true);
    QPen Stroke(QColor(0, 0, 0), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Stroke.setMiterLimit(4);
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(QColor(255, 255, 255, 180));
    Canvas.drawPolygon(Outline, Qt::OddEvenFill);
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(Stroke);
    Canvas.drawPolygon(Outline);

    // The text's top-left corner 4 pixels inside the box, on whole pixels.
    const int TextX = int(std::nearbyint(Outline[3].x() + 4));
    const int TextY = int(std::nearbyint(Outline[3].y() + 4));
    Canvas.setPen(TextColor);
    // drawText takes the baseline, hence the ascent added to the top.
    Canvas.drawText(QPoint(TextX, TextY + Metrics.ascent()), Pin.Name());
    Canvas.restore();
    return false;
}

} // namespace sk
