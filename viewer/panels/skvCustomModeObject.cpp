#include "skvCustomModeObject.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvEditPlaceForm.h"
#include "skvInfoPopupForm.h"
#include "skvMapUtils.h"

namespace skv {

TCustomModeObject::TCustomModeObject(TAppController* Controller) : FController(Controller) {}

namespace {

void AddPlaceAt(TAppController* Controller, const gpn::TGeoPaneControl&, const gpn::TMapPoint& MapPt)
{
    AddPlaceByDialog(Controller->MainWindow(), Controller, MapPt);
}

void ShowValuesAt(TAppController* Controller, const gpn::TGeoPaneControl& Map, const gpn::TMapPoint& MapPt)
{
    // Past the clicked map's world the map is blank: no value is listed
    // there, though the longitude lies a turn from one.
    auto* form = new TInfoPopupForm(Controller->MainWindow(), Controller, MapPt, OnMapWorld(Map, MapPt));
    form->show();
}

// What a click does, one row per custom mode in the order of TCustomMode.
using TCustomModeClick = void (*)(TAppController* Controller, const gpn::TGeoPaneControl& Map,
                                  const gpn::TMapPoint& MapPt);
constexpr TCustomModeClick kCustomModeClicks[] = {&AddPlaceAt, &ShowValuesAt};
static_assert(std::size(kCustomModeClicks) == csmInfo + 1, "one click per custom mode");

} // namespace

void TCustomModeObject::MouseUp(gpn::TGeoPaneControl* Map, const QPoint&, const gpn::TMapPoint& MapPt)
{
    kCustomModeClicks[FController->ViewModel().CustomMode()](FController, *Map, MapPt);
}

} // namespace skv
