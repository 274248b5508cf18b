#pragma once

// The viewer's push button and the toggle button of its lists.

#include "trvBaseToggleButton.h"

namespace skv {

// A push button with its caption centred in TextColor.
class TAppButton : public trw::TBaseToggleButton
{
public:
    explicit TAppButton(QWidget* Parent = nullptr);
    trv::TColor TextColor() const { return FTextColor; }
    void SetTextColor(trv::TColor Value);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;

private:
    trv::TColor FTextColor = trv::TColor(0);
};

// Its caption at the left, bold in OnColor when selected, regular in
// OffColor otherwise.
class TListToggleButton : public trw::TBaseToggleButton
{
public:
    using trw::TBaseToggleButton::TBaseToggleButton;
    trv::TColor OffColor() const { return FOffColor; }
    void SetOffColor(trv::TColor Value) { FOffColor = Value; }
    trv::TColor OnColor() const { return FOnColor; }
    void SetOnColor(trv::TColor Value) { FOnColor = Value; }

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;

private:
    trv::TColor FOffColor = trv::TColor(0);
    trv::TColor FOnColor = trv::TColor(0);
};

} // namespace skv
