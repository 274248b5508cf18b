/*
 * Three small buttons for a layer's row that differ only in tooltip and picture. The base button
 * calls RenderToggleState with the current state, and each override picks an image index that
 * DrawAsset fetches from the shared assets and paints.
 */
#include "gpnMapLayerToggleButtons.h"

#include "gpnAssets.h"

#include <QPainter>

namespace gpn {

namespace {

// The button itself works out where an image of this size goes, so images of different sizes need
// no special handling here.
void DrawAsset(trw::TBaseToggleButton& Button, QPainter& Painter, int Index)
{
    const QImage& image = TGeoPaneAssets::GetInstance().LayerPanelImage(Index);
    Painter.drawImage(Button.GetRenderPoint(image.size()), image);
}

} // namespace

TLayerOpenCloseToggleButton::TLayerOpenCloseToggleButton(QWidget* Parent) : TBaseToggleButton(Parent)
{
    setToolTip(QStringLiteral("Toggle layer information"));
}

void TLayerOpenCloseToggleButton::RenderToggleState(QPainter& Painter, bool IsSelected)
{
    DrawAsset(*this, Painter, IsSelected ? TGeoPaneAssets::lpiInfoOpen : TGeoPaneAssets::lpiInfoClosed);
}

TLayerVisibilityToggleButton::TLayerVisibilityToggleButton(QWidget* Parent) : TBaseToggleButton(Parent)
{
    setToolTip(QStringLiteral("Toggle layer visibility"));
}

void TLayerVisibilityToggleButton::RenderToggleState(QPainter& Painter, bool IsSelected)
{
    DrawAsset(*this, Painter, IsSelected ? TGeoPaneAssets::lpiVisible : TGeoPaneAssets::lpiHidden);
}

TShowMenuButton::TShowMenuButton(QWidget* Parent) : TBaseToggleButton(Parent)
{
    setToolTip(QStringLiteral("Layer menu"));
}

// The state is ignored: the menu button looks the same whether selected or not.
void TShowMenuButton::RenderToggleState(QPainter& Painter, bool)
{
    DrawAsset(*this, Painter, TGeoPaneAssets::lpiMenu);
}

} // namespace gpn
