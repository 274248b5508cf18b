#pragma once

// The map control's info-query mode as one tool: a left press marks a query
// point at the pressed map point in the control's query-point layer. The
// layer belongs to the layer manager's special list and is drawn by the
// control among its overlay layers, whatever the mode.

#include "gpnMapModeTool.h"

namespace gpn {

class TInfoQueryMapTool : public TMapModeTool
{
public:
    // Adds a point with a random opaque colour at the map point of the
    // pixel the press lies in (its centre, as the map is coloured); the press is not
    // held. Nothing without the control's query-point layer.
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
};

} // namespace gpn
