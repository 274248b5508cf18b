#pragma once

// What a click on a panel's map does in the map's custom mode, by the
// model's custom mode: add a place at the point through the place dialog,
// or open a window listing the values of every shown panel there.

#include "gpnGeoPaneControl.h"

namespace skv {

class TAppController;

class TCustomModeObject : public gpn::IGeoPaneControlCustomModeObject
{
public:
    explicit TCustomModeObject(TAppController* Controller);

    // The dialog of the add-place mode runs modally through the core's
    // dialog runner; the values window opens without waiting, owned by the
    // main window, and frees itself when closed.
    void MouseUp(gpn::TGeoPaneControl* Map, const QPoint& ScreenPt, const gpn::TMapPoint& MapPt) override;
    void MouseDown(gpn::TGeoPaneControl*, const QPoint&, const gpn::TMapPoint&) override {}
    void MouseMove(gpn::TGeoPaneControl*, const QPoint&, const gpn::TMapPoint&) override {}
    Qt::CursorShape GetCursor() override { return Qt::CrossCursor; }

private:
    TAppController* FController;
};

} // namespace skv
