#pragma once

// The value and colour of a raster layer's cell at a map point, and of
// every shown panel's map there.

#include "nrkMappingTypes.h"
#include "trvColor.h"

#include <QString>
#include <optional>
#include <vector>

namespace gpn {
class TGeoPaneControl;
class TIdrisiMapLayer;
} // namespace gpn

namespace skv {

class TAppController;
class TForecastPanelModel;

// What a point of the map stands for: the pixel under the pointer (the
// footer, a click), read as the map paints it (gpn::ImageCellValueAt), so
// that the value shown is in the class of the colour under the pointer;
// or a place (its pin's values), read as the grid's blend there
// (gpn::ImageValueAt).
enum TMapPointKind
{
    mpkPixel,
    mpkPlace
};

// True with the value at the point, read as Kind says, and its colour by
// the layer's calculator when the layer has an image and a calculator, the
// point lies on the image and the value is no flag. Any failure is false.
bool MapValueAt(const gpn::TIdrisiMapLayer* Layer, const gpn::TMapPoint& Pt, TMapPointKind Kind,
                double& Value, trv::TColor32& Color);

// Whether a point of the map (as the cursor gives it) lies on the map's
// world (gpn::OnWorld): a view may reach past the world's longitudes, where
// the map is blank and no value is shown.
bool OnMapWorld(const gpn::TGeoPaneControl& Map, const gpn::TMapPoint& Pt);

// Where the map's world has a place (gpn::PlaceOnWorld); none without a
// world or off it.
std::optional<gpn::TMapPoint> PlaceOnMap(const gpn::TGeoPaneControl& Map, const gpn::TMapPoint& Place);

// The place under the pointer, on whichever panel's map it is, where Map
// has it (TAppModel::MapPlace); none before the pointer was on a map, past
// the world of the map under it, or off Map's world.
std::optional<gpn::TMapPoint> PointerPlaceOnMap(TAppController& Controller, const gpn::TGeoPaneControl& Map);

// One shown panel's cell at a map point.
struct TPanelValueAt
{
    TForecastPanelModel* Panel = nullptr;
    // The variable's id in the panel's package: the historical type's for
    // a climatology panel.
    QString PackageVarName;
    // The calendar month (1 to 12) the panel shows.
    int32_t Month = 0;
    double Value = 0;
    trv::TColor32 Color = 0;
};

// The forecast raster at the bottom of the panel's map, or none.
const gpn::TIdrisiMapLayer* PanelRaster(const TForecastPanelModel& Panel);

// The values of the shown forecast and climatology panels at a place (X the
// longitude, written either way round the globe, Y the latitude), in panel
// order, each read where its map's world has the place (gpn::PlaceOnWorld):
// panels may show grids measured from 0 and from -180; read as Kind says
// (a click's point is the clicked pixel's centre). Left out: panels
// without a raster or without a value there, a data layer, a panel whose
// package lacks its variable or month (it shows no value rather than one
// named by another month), a panel whose map is still drawing its month,
// and a place off its map's world.
std::vector<TPanelValueAt> PanelValuesAt(TAppController& Controller, const gpn::TMapPoint& Place,
                                         TMapPointKind Kind);

// Draws at once the raster images a map (or every shown panel's map) is
// still drawing: for what reads the maps once (a copy, the values window).
void FinishMapImages(gpn::TGeoPaneControl& Map);
void FinishPanelImages(TAppController& Controller);

} // namespace skv
