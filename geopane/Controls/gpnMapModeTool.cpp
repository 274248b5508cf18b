#include "gpnMapModeTool.h"

#include "gpnGeoPaneControl.h"
#include "nrkWorld.h"

#include <cmath>

namespace gpn {

QPoint PointerPixel(const QPointF& Pos)
{
    return QPoint(int(std::floor(Pos.x())), int(std::floor(Pos.y())));
}

TMapPoint PointerMapPoint(const TGeoPaneControl& Map, const QPointF& Pos)
{
    return Map.Viewport()->PixelToMapPoint(PointerPixel(Pos));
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
