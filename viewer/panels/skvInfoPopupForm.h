#pragma once

// The "Values at location" window: a resizable tool window over the main
// window listing the values of the shown panels at a clicked point, as they
// were when it opened. Several may be open; each frees itself when closed.

#include "nrkMappingTypes.h"

#include <QWidget>

namespace skv {

class TAppController;
class TInfoPopupLayout;

class TInfoPopupForm : public QWidget
{
public:
    // Loads the values at Point (X the longitude, Y the latitude) at once,
    // each panel's where its map has the place (PanelValuesAt). A point
    // clicked past its map's world, where that map is blank (OnMap false),
    // lists no value.
    TInfoPopupForm(QWidget* Owner, TAppController* Controller, const gpn::TMapPoint& Point,
                   bool OnMap = true);

    TInfoPopupLayout* Layout() const { return FLayout; }
    const gpn::TMapPoint& Point() const { return FPoint; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TInfoPopupLayout* FLayout;
    TAppController* FController;
    gpn::TMapPoint FPoint;
};

} // namespace skv
