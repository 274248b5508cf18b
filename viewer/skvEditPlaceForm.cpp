/*
 * Asks for the name, position, colour and group of a place, and adds a new place to the user's
 * database. The form only collects and checks the input: OK and Return run Validate, which accepts
 * when the fields pass. AddPlaceByDialog runs the form modally, reads the fields back while the
 * form still exists, and hands the finished place to the database, whose event makes the
 * application model save it.
 */
#include "skvEditPlaceForm.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvDialogLayouts.h"
#include "skvDialogParts.h"
#include "skvEditPlaceLayout.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"
#include "trwPaintHelpers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace skv {

TEditPlaceForm::TEditPlaceForm(QWidget* Owner, const QString& Title, TAppController* Controller)
    : QDialog(Owner), FController(Controller)
{
    if (!Controller)
        throw trv::EArgumentNilException(QStringLiteral("Controller"));
    setWindowTitle(QStringLiteral("Place"));
    ApplyDialogTheme(this, *Controller->Theme());

    FTitlebar = new TDialogTitlebarLayout(this, Controller);
    FTitlebar->SetTitleText(Title);
    FEditPlaceData = new TEditPlaceLayout(this, Controller);
    const TPackageSource* source = Controller->GetPackageSource();
    // The groups offered are those of the open package's country; with no package the country code
    // is empty.
    FEditPlaceData->SetGroupNames(
        Controller->ViewModel().MyPlacesDb().GetGroups(source ? source->CountryCode() : QString()));
    FButtons = new TDialogButtonBarLayout(this, Controller);
    FButtons->AddRightButton(QStringLiteral("OK"), [this](void*) { Validate(); });
    FButtons->AddRightButton(QStringLiteral("Cancel"), [this](void*) { reject(); });

    FTitlebar->UpdateSize();
    // The content gets its width, 518 - 30 - 31 = 457, before UpdateSize, and both bars are
    // updated too, because the dialog's height is then summed from the three heights plus 48.
    FEditPlaceData->resize(518 - 30 - 31, FEditPlaceData->height());
    FEditPlaceData->UpdateSize();
    FButtons->UpdateSize();
    resize(518, FTitlebar->height() + FEditPlaceData->height() + FButtons->height() + 48);

    FKeyboardHandler = new TDialogKeyboardHandler();
    FKeyboardHandler->Init(this);
    FKeyboardHandler->OnReturn = [this](void*) { Validate(); };
    FKeyboardHandler->OnEscape = [this](void*) { reject(); };

    trv::CentreOnScreen(*this);
    Layout();
}

TEditPlaceForm::~TEditPlaceForm()
{
    // The handler has no Qt parent, so the form has to delete it.
    delete FKeyboardHandler;
}

void TEditPlaceForm::Validate()
{
    // The checks stop at the first failure, so the user sees one message at a time and the dialog
    // stays open with the input kept.
    if (FEditPlaceData->PlaceName().isEmpty()) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a place name."), QStringLiteral("Place name"));
        return;
    }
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
    accept();
}

void TEditPlaceForm::keyPressEvent(QKeyEvent* Event)
{
    // Return and Escape act on release (the keyboard handler), not here.
    if (IsDialogHandlerKey(Event)) {
        // Without this, QDialog would act on the press itself and close on Escape before the key
        // is released.
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TEditPlaceForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Layout(); });
}

void TEditPlaceForm::Layout()
{
    // The bars and fields are built before FButtons, so once it is set they can all be placed.
    if (!FButtons)
        return;
    LayoutDialogParts(this, FTitlebar, FButtons, FEditPlaceData, 16);
}

void AddPlaceByDialog(QWidget* Owner, TAppController* Controller, const std::optional<gpn::TMapPoint>& At)
{
    const TPackageSource* source = Controller->GetPackageSource();
    // A place takes its country code from the open package, so without one there is nothing to add
    // it to.
    if (!source || source->IsEmpty())
        return;
    TEditPlaceForm form(Owner, QStringLiteral("Add Place"), Controller);
    TEditPlaceLayout& data = *form.EditPlaceData();
    if (At) {
        // Y is the latitude and X the longitude. Without a point the fields keep what the layout
        // gave them.
        data.SetLatitude(At->Y);
        data.SetLongitude(At->X);
    }
    if (trv::TModalDialog::Exec(form) != QDialog::Accepted)
        return;
    TMyPlacesDatabase& db = Controller->ViewModel().MyPlacesDb();
    // The place is filled in before Add, so listeners to the database's added event, such as the
    // one that saves, get it complete. Add takes over ownership.
    auto place = std::make_unique<TPlace>(&db);
    place->SetName(data.PlaceName());
    place->SetLatitude(data.Latitude());
    place->SetLongitude(data.Longitude());
    place->SetColor(data.PlaceColor());
    place->SetGroup(data.GroupName());
    // The same code selects the groups offered in the form, so this place's group belongs to that
    // country.
    place->SetCountryCode(source->CountryCode());
    db.Add(std::move(place));
}

} // namespace skv
