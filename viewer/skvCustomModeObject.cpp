/*
 * Turns a mouse release on the map into the current custom mode's action at that point: adding a
 * place or showing an information pop-up.
 */
#include "skvCustomModeObject.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvEditPlaceForm.h"
#include "skvInfoPopupForm.h"

namespace skv {

TCustomModeObject::TCustomModeObject(TAppController* Controller) : FController(Controller) {}

void TCustomModeObject::MouseUp(gpn::TGeoPaneControl*, const QPoint&, const gpn::TMapPoint& MapPt)
{
    switch (FController->ViewModel().CustomMode()) {
    case csmAddPlace:
        AddPlaceByDialog(FController->MainWindow(), FController, MapPt);
        break;
    case csmInfo: {
        // On the heap because show() returns at once and the form must outlive this call.
        auto* form = new TInfoPopupForm(FController->MainWindow(), FController, MapPt);
        form->show();
        break;
    }
    }
}

} // namespace skv
