#include "gpnGeneralOptionsObjectDialog.h"

#include "gpnObjectMapLayer.h"

namespace gpn {

void TGeneralOptions::UpdateOptions(const TBaseObjectLayerItem& Obj)
{
    FShowBg = Obj.ShowBackground();
    FLockObject = Obj.Locked();
    FBgColor = Obj.BackgroundColor();
    FShowBorder = Obj.ShowBorder();
    FBorderColor = Obj.BorderColor();
    FIsVisible = Obj.IsVisible();
}

void TGeneralOptions::UpdateObject(TBaseObjectLayerItem& Obj) const
{
    Obj.SetShowBackground(FShowBg);
    Obj.SetLocked(FLockObject);
    Obj.SetBackgroundColor(FBgColor);
    Obj.SetShowBorder(FShowBorder);
    Obj.SetBorderColor(FBorderColor);
    Obj.SetIsVisible(FIsVisible);
}

} // namespace gpn
