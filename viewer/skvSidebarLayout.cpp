/*
 * Splits the sidebar's height between the places area and the layers list, which DoLayout fits in
 * below PlacesRect.
 */
#include "skvSidebarLayout.h"

#include "skvLayersSidebarLayout.h"
#include "skvTheme.h"

namespace skv {

TSidebarLayout::TSidebarLayout(QWidget* Owner, TAppController* Controller) : TAppComponent(Owner, Controller)
{
    SetColor(Theme().PanelBackground);
    SetBorders({acRight});
    resize(220, height());
    FLayersLayout = new TLayersSidebarLayout(this, Controller);
    FLayersLayout->SetColor(Theme().PanelBackground);
    hide();
}

QRect TSidebarLayout::PlacesRect() const
{
    return QRect(15, 15, width() - 13 - 15, height() * 2 / 3 - 10 - 15);
}

void TSidebarLayout::DoLayout()
{
    const QRect places = PlacesRect();
    // At height 600 the places end at y = 390 and the layers start at 400, 185 high. In a very low
    // sidebar the height would turn negative, so it stops at 0.
    const int top = places.y() + places.height() + 10;
    FLayersLayout->setGeometry(places.left(), top, places.width(), std::max(0, height() - 15 - top));
}

} // namespace skv
