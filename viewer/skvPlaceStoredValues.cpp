/*
 * Collects what the open panels show at a place: for each panel, the bottom raster's value and
 * colour with the variable, month and source they belong to. UpdateValues rebuilds the list from
 * the controller's present state, so it has to be called again after panels, packages or the place
 * change. The dictionary owns such lists, one per place, and hands out plain pointers to them.
 */
#include "skvPlaceStoredValues.h"

#include "gpnGeoPaneControl.h"
#include "gpnIdrisiMapLayer.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvForecastPanelModel.h"
#include "skvMapUtils.h"
#include "skvPlace.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

namespace skv {

namespace {

// The forecast raster at the bottom of the panel's map, or none.
const gpn::TIdrisiMapLayer* BottomRaster(const TForecastPanelModel& Model)
{
    if (!Model.Map() || !Model.Map()->LayerManager())
        return nullptr;
    const gpn::TMapLayerList& layers = Model.Map()->LayerManager()->GetLayers();
    // Gives null as well when the lowest layer is of another kind, and the panel is then skipped.
    return layers.Count() > 0 ? dynamic_cast<const gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
}

} // namespace

TPlaceStoredValues::TPlaceStoredValues(TAppController* Controller, TPlace* Place)
    : FController(Controller), FPlace(Place)
{
    if (!Controller)
        throw trv::EArgumentNilException("Controller");
    if (!Place)
        throw trv::EArgumentNilException("Place");
}

void TPlaceStoredValues::UpdateValues()
{
    // Old items go first, so a panel that no longer gives a value leaves none behind.
    FItems.clear();
    // Longitude is X and latitude is Y.
    const gpn::TMapPoint pt(FPlace->Longitude(), FPlace->Latitude());
    const TPackageSource* source = FController->GetPackageSource();
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    for (int i = 0; i < FController->NumPanels(); ++i) {
        const TForecastPanelModel* model = FController->GetPanelModel(i);
        if (!model)
            continue;
        const gpn::TIdrisiMapLayer* layer = BottomRaster(*model);
        if (!layer)
            continue;
        double value = 0;
        trv::TColor32 color = 0;
        if (!MapValueAt(layer, pt, value, color))
            continue;
        const sk::TSkVarType* type = types.GetVarType(model->VarName());
        if (!type || model->SelectedSource() == ssDataLayer)
            continue;
        // From here on the historical variable's ID is used, both for the package lookups and for
        // the stored VarName. The lookup's result is tested for null below, before it is used.
        if (model->SelectedSource() == ssHistorical)
            type = types.GetHistoricalVarType(type->ID());
        // A panel whose package, variable or month is gone shows no value
        // here rather than one of another month.
        sk::TSkyrandelPackage* package =
            source && type ? source->GetPackage(model->SelectedSource()) : nullptr;
        if (!package || !package->HasVar(type->ID()))
            continue;
        const trv::TIntegerArray months = package->GetMonths(type->ID());
        const int32_t index = model->SelectedMonthIndex();
        // The selected index is a position in the package's month list, not a month itself: with
        // months 3, 4, 5 the index 1 stores 4, and the index 3 is skipped.
        if (index < 0 || index >= int32_t(months.size()))
            continue;
        TPlaceStoredValue item;
        item.Place = FPlace;
        item.VarName = type->ID();
        item.MonthIndex = months[size_t(index)];
        item.SourceType = model->SelectedSource();
        item.Value = value;
        item.Color = color;
        FItems.push_back(std::move(item));
    }
}

TPlaceStoredValues* TPlaceStoredValuesDictionary::Add(std::unique_ptr<TPlaceStoredValues> Values)
{
    if (!Values)
        throw trv::EArgumentNilException("Values");
    TPlaceStoredValues* raw = Values.get();
    // A list already held for the same place is destroyed and replaced, so pointers to it from an
    // earlier Add or Find become invalid.
    FItems.insert_or_assign(raw->Place(), std::move(Values));
    return raw;
}

TPlaceStoredValues* TPlaceStoredValuesDictionary::Find(const TPlace* Place) const
{
    const auto it = FItems.find(Place);
    return it == FItems.end() ? nullptr : it->second.get();
}

bool TPlaceStoredValuesDictionary::Remove(const TPlace* Place)
{
    // Destroys the list along with its entry; false means the place had none.
    return FItems.erase(Place) > 0;
}

} // namespace skv
