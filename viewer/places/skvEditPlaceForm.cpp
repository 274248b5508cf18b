/*
 * Runs the modal dialog for a place's fields and turns an accepted "Add Place" into a new database
 * entry. The constructor embeds the field layout and sizes the dialog around it. Validate stands
 * between the OK button and accept, so AddPlaceByDialog can read the fields back without checking
 * them again.
 */
#include "skvEditPlaceForm.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvDialogLayouts.h"
#include "skvDialogParts.h"
#include "skvEditPlaceLayout.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "trvMessageBox.h"

namespace skv {

TEditPlaceForm::TEditPlaceForm(QWidget* Owner, const QString& Title, TAppController* Controller)
    : TAppDialog(Owner, QStringLiteral("Place"), Title, Controller)
{
    FEditPlaceData = new TEditPlaceLayout(this, Controller);
    const TPackageSource* source = Controller->GetPackageSource();
    // The country code is read only when a package is open, as the source may be null here.
    FEditPlaceData->SetGroupNames(
        Controller->ViewModel().MyPlacesDb().GetGroups(source ? source->CountryCode() : QString()));
    AddOkCancel();

    Titlebar()->UpdateSize();
    // The width, 518 - 30 - 31 = 457 pixels, must be set before UpdateSize, which stretches the
    // fields to the current width and then measures the height. The dialog's own height below
    // needs all three parts measured.
    FEditPlaceData->resize(518 - 30 - 31, FEditPlaceData->height());
    FEditPlaceData->UpdateSize();
    Buttons()->UpdateSize();
    resize(518, Titlebar()->height() + FEditPlaceData->height() + Buttons()->height() + 48);
    FinishCreate();
}

void TEditPlaceForm::Validate()
{
    // The checks stop at the first failure, so the user sees one message at a time.
    if (FEditPlaceData->PlaceName().isEmpty()) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a place name."), QStringLiteral("Place name"));
        return;
    }
    // Must come before Latitude() is read below, which raises for a text that does not convert.
    if (!FEditPlaceData->IsLatitudeValid()) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a valid number for Latitude."),
                           QStringLiteral("Latitude"));
        return;
    }
    if (!FEditPlaceData->IsLongitudeValid()) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a valid number for Longitude."),
                           QStringLiteral("Longitude"));
        return;
    }
    // The maps measure longitudes from -180 to 180, or from 0 to 360 where
    // a country lies across the antimeridian.
    const double lat = FEditPlaceData->Latitude();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(lat >= -90.0 && lat <= 90.0)) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a latitude between -90 and 90."),
                           QStringLiteral("Latitude"));
        return;
    }
    const double lon = FEditPlaceData->Longitude();
    // Both ways of writing a longitude pass: -170 and 190 are accepted, 361 is not.
    if (!(lon >= -180.0 && lon <= 360.0)) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a longitude between -180 and 360."),
                           QStringLiteral("Longitude"));
        return;
    }
    accept();
}

void TEditPlaceForm::Layout()
{
    LayoutDialogParts(this, Titlebar(), Buttons(), FEditPlaceData, 16);
}

void AddPlaceByDialog(QWidget* Owner, TAppController* Controller, const std::optional<gpn::TMapPoint>& At)
{
    const TPackageSource* source = Controller->GetPackageSource();
    if (!source || source->IsEmpty())
        return;
    TEditPlaceForm form(Owner, QStringLiteral("Add Place"), Controller);
    TEditPlaceLayout& data = *form.EditPlaceData();
    // Without a point the coordinate fields stay blank, and Validate then insists that the user
    // fills them.
    if (At) {
        data.SetLatitude(At->Y);
        data.SetLongitude(At->X);
    }
    if (trv::TModalDialog::Exec(form) != QDialog::Accepted)
        return;
    TMyPlacesDatabase& db = Controller->ViewModel().MyPlacesDb();
    // The fields are set before Add, so that whoever hears of the new place finds it complete.
    auto place = std::make_unique<TPlace>(&db);
    place->SetName(data.PlaceName());
    place->SetLatitude(data.Latitude());
    place->SetLongitude(data.Longitude());
    place->SetColor(data.PlaceColor());
    place->SetGroup(data.GroupName());
    place->SetCountryCode(source->CountryCode());
    db.Add(std::move(place));
}

} // namespace skv
