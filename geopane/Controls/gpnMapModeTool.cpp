#include "gpnMapModeTool.h"

#include "gpnGeoPaneControl.h"
#include "nrkWorld.h"

#include <cmath>

namespace gpn {

namespace {

// The pointer's position and the painter's origin round apart by far less
// than this: a position or a centre on a pixel's edge goes one way for
// both.
constexpr double OnTheEdge = 1e-7;

} // namespace

int PixelHoldingDeviceCentre(double Offset, double Scale)
{
    return int(std::floor((Offset + 0.5) / Scale + OnTheEdge));
}

QPoint PointerPixel(const TGeoPaneControl& Map, const QPointF& Pos)
{
    const double scale = Map.devicePixelRatioF();
    // Where the control's first pixel lies on its window's device pixels,
    // which start on whole device pixels: at 1.25 a control 1 pixel in
    // starts a quarter of the way into a device pixel.
    const QPointF origin = QPointF(Map.mapTo(Map.window(), QPoint(0, 0))) * scale;
    const auto pixel = [&](double At, double Origin) {
        const double device = std::floor(At * scale + Origin + OnTheEdge);
        return PixelHoldingDeviceCentre(device - Origin, scale);
    };
    return QPoint(pixel(Pos.x(), origin.x()), pixel(Pos.y(), origin.y()));
}

TMapPoint PointerMapPoint(const TGeoPaneControl& Map, const QPointF& Pos)
{
    return Map.Viewport()->PixelToMapPoint(PointerPixel(Map, Pos));
}

TMapModeTool::~TMapModeTool() = default;

void TMapModeTool::Activate(TGeoPaneControl&) {}

void TMapModeTool::Deactivate(TGeoPaneControl&) {}

void TMapModeTool::Move(TGeoPaneControl&, const QPointF&, bool) {}

void TMapModeTool::Release(TGeoPaneControl&, const QPointF&, bool) {}

void TMapModeTool::CancelPress(TGeoPaneControl&, const QPointF&) {}

std::optional<Qt::CursorShape> TMapModeTool::Cursor(const TGeoPaneControl&) const
{
    return std::nullopt;
}

void TMapModeTool::Paint(TGeoPaneControl&, QPainter&) {}

} // namespace gpn
