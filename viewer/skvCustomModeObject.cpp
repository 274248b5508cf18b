#include "skvCustomModeObject.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvEditPlaceForm.h"
#include "skvEditPlaceLayout.h"
#include "skvInfoPopupForm.h"
#include "skvPlace.h"
#include "trvMessageBox.h"

namespace skv {

TCustomModeObject::TCustomModeObject(TAppController* Controller) : FController(Controller) {}

void TCustomModeObject::MouseUp(gpn::TGeoPaneControl*, const QPoint&, const gpn::TMapPoint& MapPt)
{
    switch (FController->ViewModel().CustomMode()) {
    case csmAddPlace:
        AddPlace(MapPt);
        break;
    case csmInfo: {
        auto* form = new TInfoPopupForm(FController->MainWindow(), FController, MapPt);
        form->show();
        break;
    }
    }
}

void TCustomModeObject::AddPlace(const gpn::TMapPoint& MapPt)
{
    // A place belongs to the country of the open package.
    TPackageSource* source = FController->GetPackageSource();
    if (!source || source->IsEmpty())
        return;
    TEditPlaceForm form(FController->MainWindow(), QStringLiteral("Add Place"), FController);
    TEditPlaceLayout* data = form.EditPlaceData();
    data->SetLatitude(MapPt.Y);
    data->SetLongitude(MapPt.X);
    if (trv::TModalDialog::Exec(form) != QDialog::Accepted)
        return;
    TMyPlacesDatabase& db = FController->ViewModel().MyPlacesDb();
    auto place = std::make_unique<TPlace>(&db);
    place->SetName(data->PlaceName());
    place->SetLatitude(data->Latitude());
    place->SetLongitude(data->Longitude());
    place->SetColor(data->PlaceColor());
    place->SetGroup(data->GroupName());
    place->SetCountryCode(source->CountryCode());
    db.Add(std::move(place));
}

} // namespace skv
