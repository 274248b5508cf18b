#pragma once

// The main window's sidebar: the user's places above, the shapefile
// overlays (LAYERS) below. Hidden until the toolbar shows it.

#include "skvAppComponent.h"

namespace skv {

class TLayersSidebarLayout;

class TSidebarLayout : public TAppComponent
{
public:
    TSidebarLayout(QWidget* Owner, TAppController* Controller);
    TLayersSidebarLayout* LayersLayout() const { return FLayersLayout; }
    // The area of the places list: (15, 15) to (width - 13,
    // trunc(height * 2 / 3) - 10). The places list is not part of this
    // program yet; the area stays empty.
    QRect PlacesRect() const;

protected:
    void DoLayout() override;

private:
    TLayersSidebarLayout* FLayersLayout;
};

} // namespace skv
