#include "gpnShapeDrawing.h"

#include <QPainter>
#include <QPen>

namespace gpn {

TPixelMapper::TPixelMapper(const TWorldViewportLocal& Local)
{
    // The snapshot's own checks (a world, north up) once.
    (void)Local.MapPointToPoint(TMapPoint(0, 0));
    const TMapArea a = Local.World->WorldSystem()->Area();
    FLeft = a.Left;
    FTop = a.Top;
    FWidth = a.GetWidth();
    FHeight = a.GetHeight();
    FWidthScale = FWidth * Local.Scale;
    FHeightScale = FHeight * Local.Scale;
    FTx = Local.Translation.x();
    FTy = Local.Translation.y();
}

QPoint TPixelMapper::operator()(long double X, long double Y) const
{
    const long double px = (X - FLeft) / FWidth * FWidthScale + FTx;
    const long double py = (FTop - Y) / FHeight * FHeightScale + FTy;
    return TMapPoint(px, py).ToPoint();
}

void TPolylineBuilder::Flush()
{
    if (FPoints.size() == 1)
        FPainter.drawPoint(FPoints.front());
    else if (FPoints.size() > 1)
        FPainter.drawPolyline(FPoints.data(), int(FPoints.size()));
    FPoints.clear();
}

void SetupShapePainter(QPainter& Painter, uint32_t Color)
{
    Painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor::fromRgba(Color));
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    Painter.setPen(pen);
    Painter.setBrush(Qt::NoBrush);
}

} // namespace gpn
