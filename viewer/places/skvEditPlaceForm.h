#pragma once

// The modal "Add Place" / "Edit Place" dialog. The caller fills the fields
// through EditPlaceData, runs the dialog, reads them back on OK and frees it.

#include "nrkMappingTypes.h"
#include "skvAppDialog.h"

#include <optional>

namespace skv {

class TAppController;
class TEditPlaceLayout;

class TEditPlaceForm : public TAppDialog
{
public:
    // The group list holds the groups of the open package's country.
    TEditPlaceForm(QWidget* Owner, const QString& Title, TAppController* Controller);

    TEditPlaceLayout* EditPlaceData() const { return FEditPlaceData; }

    // Closes with OK when the name is not empty and both numbers convert;
    // otherwise tells the user what is wrong and stays open.
    void Validate() override;

protected:
    void Layout() override;

private:
    TEditPlaceLayout* FEditPlaceData = nullptr;
};

// Runs the "Add Place" dialog (with the point's latitude and longitude filled
// in when given) and, on OK, adds the new place with the open package's
// country code to the places database. Nothing happens while no package is
// open, since a place belongs to a country.
void AddPlaceByDialog(QWidget* Owner, TAppController* Controller, const std::optional<gpn::TMapPoint>& At);

} // namespace skv
