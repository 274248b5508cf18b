#include "gpnMapModeTool.h"

namespace gpn {

TMapModeTool::~TMapModeTool() = default;

void TMapModeTool::Activate(TGeoPaneControl&) {}

void TMapModeTool::Deactivate(TGeoPaneControl&) {}

void TMapModeTool::Move(TGeoPaneControl&, const QPoint&, bool) {}

void TMapModeTool::Release(TGeoPaneControl&, const QPoint&, bool) {}

void TMapModeTool::CancelPress(TGeoPaneControl&, const QPoint&) {}

std::optional<Qt::CursorShape> TMapModeTool::Cursor(const TGeoPaneControl&) const
{
    return std::nullopt;
}

void TMapModeTool::Paint(TGeoPaneControl&, QPainter&) {}

} // namespace gpn
