/*
 * Samples the raster images of the maps at a point and turns the result into values, colours and
 * months. A place is first moved into a map's own world, then into the layer's local coordinates,
 * and there the image is read. PanelValuesAt takes that path panel by panel, since each map may
 * have another world. It passes over a panel whose image is still being drawn, unless
 * FinishPanelImages ran before it.
 */
#include "skvMapUtils.h"

#include "gpnBaseColorCalculator.h"
#include "gpnGeoPaneControl.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnRegriddedImage.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvForecastPanelModel.h"
#include "skvPackageSource.h"
#include "trmSpatialConst.h"

#include <optional>

namespace skv {

bool MapValueAt(const gpn::TIdrisiMapLayer* Layer, const gpn::TMapPoint& Pt, TMapPointKind Kind,
                double& Value, trv::TColor32& Color)
{
    try {
        if (!Layer || !Layer->ColorCalc() || !Layer->Image())
            return false;
        // A layer without a world system takes the point as already local.
        const gpn::IWorldSystemPtr& system = Layer->LayerArea().WorldSystem;
        const gpn::TMapPoint local = system ? system->ToLocalPoint(Pt) : Pt;
        float value = 0;
        // Both readers share one signature, so the kind only picks the function and the checks
        // below serve both.
        const auto read = Kind == mpkPixel ? gpn::ImageCellValueAt : gpn::ImageValueAt;
        if (!read(*Layer->Image(), local.X, local.Y, value) || !trm::TSpatialConst::IsValue(value))
            return false;
        // The outputs are written last, so a false return leaves Value and Color as the caller had
        // them.
        Color = Layer->ColorCalc()->GetColor(value);
        Value = value;
        return true;
    } catch (...) {
        // A point the image cannot answer for shows no value.
        return false;
    }
}

bool OnMapWorld(const gpn::TGeoPaneControl& Map, const gpn::TMapPoint& Pt)
{
    const gpn::IWorldSystemPtr system = Map.WorldSystem();
    // A map without a world has no place to offer, so the answer is false rather than an error.
    return system && gpn::OnWorld(*system, Pt);
}

std::optional<gpn::TMapPoint> PlaceOnMap(const gpn::TGeoPaneControl& Map, const gpn::TMapPoint& Place)
{
    const gpn::IWorldSystemPtr system = Map.WorldSystem();
    return system ? gpn::PlaceOnWorld(*system, Place) : std::nullopt;
}

std::optional<gpn::TMapPoint> PointerPlaceOnMap(TAppController& Controller, const gpn::TGeoPaneControl& Map)
{
    const std::optional<gpn::TMapPoint> place = Controller.ViewModel().MapPlace();
    return place ? PlaceOnMap(Map, *place) : std::nullopt;
}

const gpn::TIdrisiMapLayer* PanelRaster(const TForecastPanelModel& Panel)
{
    if (!Panel.Map() || !Panel.Map()->LayerManager())
        return nullptr;
    const gpn::TMapLayerList& layers = Panel.Map()->LayerManager()->GetLayers();
    // Only the first layer counts. If it is of another type the cast gives null, the same answer
    // as for a map without layers.
    return layers.Count() > 0 ? dynamic_cast<const gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
}

std::vector<TPanelValueAt> PanelValuesAt(TAppController& Controller, const gpn::TMapPoint& Place,
                                         TMapPointKind Kind)
{
    std::vector<TPanelValueAt> values;
    // The months are looked up in the package, so without one the result is empty.
    const TPackageSource* source = Controller.GetPackageSource();
    if (!source)
        return values;
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    for (int i = 0; i < Controller.NumPanels(); ++i) {
        TForecastPanelModel* panel = Controller.GetPanelModel(i);
        const gpn::TIdrisiMapLayer* layer = panel ? PanelRaster(*panel) : nullptr;
        // A map still drawing the panel's month shows another month: its
        // values come when the panel announces the new image.
        if (!layer || layer->IsRenderingImage())
            continue;
        // Map() needs no null test here: PanelRaster returns a layer only for a panel that has a
        // map.
        const std::optional<gpn::TMapPoint> at = PlaceOnMap(*panel->Map(), Place);
        TPanelValueAt v;
        if (!at || !MapValueAt(layer, *at, Kind, v.Value, v.Color))
            continue;
        v.PackageVarName =
            TPackageSource::GetPackageVarName(panel->SelectedSource(), panel->VarName(), types);
        const trv::TIntegerArray months = source->GetMonths(panel->SelectedSource(), panel->VarName(), types);
        const int32_t index = panel->SelectedMonthIndex();
        // The selected index counts within the variable's own months, not the calendar: with
        // months 3, 4, 5 the index 1 gives month 4. The range is checked before the signed index
        // is cast to size_t below.
        if (v.PackageVarName.isEmpty() || index < 0 || index >= int32_t(months.size()))
            continue;
        v.Panel = panel;
        v.Month = months[size_t(index)];
        values.push_back(std::move(v));
    }
    return values;
}

void FinishMapImages(gpn::TGeoPaneControl& Map)
{
    if (!Map.LayerManager())
        return;
    const gpn::TMapLayerList& layers = Map.LayerManager()->GetLayers();
    // Goes through the whole layer list, where PanelRaster looks at the first layer alone.
    for (int i = 0; i < layers.Count(); ++i)
        if (auto* raster = dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(i)))
            raster->FinishImageRender();
}

void FinishPanelImages(TAppController& Controller)
{
    for (int i = 0; i < Controller.NumPanels(); ++i)
        if (TForecastPanelModel* panel = Controller.GetPanelModel(i); panel && panel->Map())
            FinishMapImages(*panel->Map());
}

} // namespace skv
