#pragma once

// The main window's sidebar: the user's places above, the shapefile
// overlays (LAYERS) below. Hidden until the toolbar shows it.

#include "skvAppComponent.h"

class QLabel;

namespace trw {
class TToggleButtonBar;
}

namespace skv {

class TLayersSidebarLayout;
class TPlacesSidebarLayout;

// The parts the PLACES and LAYERS lists share: a heading in the theme's blue
// at size 8, bold; a button bar 20 high with buttons 5 apart.
QLabel* CreateSidebarHeading(QWidget* Parent, const TTheme& Theme, const QString& Text);
trw::TToggleButtonBar* CreateSidebarButtonBar(QWidget* Parent, const TTheme& Theme);
// Heading at the top left, the bar across the bottom of Size, the list
// across the width from 10 below the heading to 5 above the bar.
void LayoutSidebarParts(QWidget* Heading, QWidget* List, QWidget* ButtonBar, const QSize& Size);

class TSidebarLayout : public TAppComponent
{
public:
    TSidebarLayout(QWidget* Owner, TAppController* Controller);
    TLayersSidebarLayout* LayersLayout() const { return FLayersLayout; }
    TPlacesSidebarLayout* PlacesLayout() const { return FPlacesLayout; }
    // The area of the places list: (15, 15) to (width - 13,
    // trunc(height * 2 / 3) - 10).
    QRect PlacesRect() const;

protected:
    void DoLayout() override;

private:
    TPlacesSidebarLayout* FPlacesLayout;
    TLayersSidebarLayout* FLayersLayout;
};

} // namespace skv
