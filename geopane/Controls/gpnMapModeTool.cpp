#include "gpnMapModeTool.h"

#include "gpnGeoPaneControl.h"
#include "nrkWorld.h"

#include <QWindow>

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
    // Qt paints at the widget's ratio, which it keeps in steps of 1/65536
    // (110 % paints at 1.0999908), but gives the pointer's position as the
    // device position over the window's own ratio (exactly 1.1). Taken back
    // by the painting's ratio, the pointer would fall one device pixel short
    // at every position; by the window's, it is the device pixel itself.
    const double paint = Map.devicePixelRatioF();
    const QWindow* window = Map.window()->windowHandle();
    const double pointer = window ? window->devicePixelRatio() : paint;
    // Where the control's first pixel lies on its window's device pixels,
    // which start on whole device pixels: at 1.25 a control 1 pixel in
    // starts a quarter of the way into a device pixel.
    const QPoint inWindow = Map.mapTo(Map.window(), QPoint(0, 0));
    const auto pixel = [&](double At, int Offset) {
        const double device = std::floor((At + Offset) * pointer + OnTheEdge);
        return PixelHoldingDeviceCentre(device - Offset * paint, paint);
    };
    return QPoint(pixel(Pos.x(), inWindow.x()), pixel(Pos.y(), inWindow.y()));
}

TMapPoint PointerMapPoint(const TGeoPaneControl& Map, const QPointF& Pos)
{
    // Over a copy of a world that wraps, the point on the world it shows.
    const TWorldViewport& viewport = *Map.Viewport();
    const TMapPoint pt = viewport.PixelToMapPoint(PointerPixel(Map, Pos));
    return viewport.World() ? WrapOntoWorld(*viewport.World()->WorldSystem(), pt) : pt;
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
