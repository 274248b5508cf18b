#pragma once

// The options every decoration shares (background, border, lock,
// visibility), and the dialog that edits them.

#include "trvColor.h"

namespace gpn {

class TBaseObjectLayerItem;

class TGeneralOptions
{
public:
    bool ShowBg() const { return FShowBg; }
    void SetShowBg(bool Value) { FShowBg = Value; }
    bool LockObject() const { return FLockObject; }
    void SetLockObject(bool Value) { FLockObject = Value; }
    trv::TColor32 BgColor() const { return FBgColor; }
    void SetBgColor(trv::TColor32 Value) { FBgColor = Value; }
    trv::TColor32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(trv::TColor32 Value) { FBorderColor = Value; }
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool Value) { FShowBorder = Value; }
    bool IsVisible() const { return FIsVisible; }
    void SetIsVisible(bool Value) { FIsVisible = Value; }

    // Reads the six values from an item.
    void UpdateOptions(const TBaseObjectLayerItem& Obj);
    // Writes them to an item: background shown, lock, background colour,
    // border shown, border colour, visibility.
    void UpdateObject(TBaseObjectLayerItem& Obj) const;

private:
    bool FShowBg = true;
    bool FLockObject = false;
    trv::TColor32 FBgColor = 0xC8FFFFFF;
    trv::TColor32 FBorderColor = 0xC8000000;
    bool FShowBorder = false;
    bool FIsVisible = true;
};

} // namespace gpn
