#pragma once

// The layer panel's small buttons, each drawing one icon of the panel assets
// centred: layer information open or closed, layer visible or hidden, and
// the layer menu.

#include "trvBaseToggleButton.h"

namespace gpn {

class TLayerOpenCloseToggleButton : public trw::TBaseToggleButton
{
public:
    explicit TLayerOpenCloseToggleButton(QWidget* Parent = nullptr);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;
};

class TLayerVisibilityToggleButton : public trw::TBaseToggleButton
{
public:
    explicit TLayerVisibilityToggleButton(QWidget* Parent = nullptr);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;
};

class TShowMenuButton : public trw::TBaseToggleButton
{
public:
    explicit TShowMenuButton(QWidget* Parent = nullptr);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;
};

} // namespace gpn
