#pragma once

// The main window's toolbar: GENERAL (open, copy, export, navigation sync,
// report), TOOLS (the map tools), PANELS (sidebar, panel count) and LAYERS
// (pins, place names, add shapefile). Its toggles follow the controller and
// the model; a click alone never changes them.

#include "skvAppController.h"
#include "skvToolbarLayout.h"
#include "trvEventList.h"

#include <map>

namespace skv {

class TMainToolbarLayout : public TToolbarLayout
{
public:
    TMainToolbarLayout(QWidget* Owner, TAppController* Controller);
    // The button with Hint, or none.
    TIconButtonGroupItem* Button(const QString& Hint) const;
    TIconButtonGroupItem* ToolButton(TMapTool Tool) const;

private:
    void SyncTools();
    void SyncLayers();
    std::map<TMapTool, TIconButtonGroupItem*> FToolButtons;
    TIconButtonGroupItem* FNavSyncButton = nullptr;
    TIconButtonGroupItem* FPinsButton = nullptr;
    TIconButtonGroupItem* FPlaceNamesButton = nullptr;
    trv::TEventSubscription FToolToken;
    trv::TEventSubscription FPinsToken;
    trv::TEventSubscription FPlaceNamesToken;
};

} // namespace skv
