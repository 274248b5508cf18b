#pragma once

// One map panel: a title bar with the panel's toolbar over a map view
// control whose bottom layer is the raster of the panel's variable and
// month (or data layer), coloured from the legends or gradients.

#include "gpnBaseColorCalculator.h"
#include "gpnGeoPaneControl.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnLayerManager.h"
#include "gpnPinMapLayer.h"
#include "skvAppComponent.h"
#include "skvForecastPanelModel.h"
#include "trvEventList.h"

#include <QPoint>

#include <map>
#include <memory>
#include <optional>

namespace skv {
class TGradientsDb;
}

namespace gpn {
class TShapeFileLayer;
class TIdrisiMapLayer;
} // namespace gpn
namespace idl {
class TAbstractImage;
}
namespace sk {
class TSkVarType;
}

namespace skv {

class TForecastTitlebarLayout;
class TOpenedShpFile;
class TPackageSource;
class TMapFooter;
class TMapDataLayerLegend;

class TForecastPanelLayout : public TAppComponent
{
public:
    TForecastPanelLayout(QWidget* Owner, TAppController* Controller);
    ~TForecastPanelLayout() override;

    TForecastTitlebarLayout* Titlebar() const { return FTitlebar; }
    TForecastPanelModel* Model() const { return FModel.get(); }
    const gpn::ILayerManagerPtr& LayerManager() const { return FLayerManager; }
    gpn::TGeoPaneControl* Map() const { return FMap; }
    TMapFooter* Footer() const { return FFooter.get(); }
    TMapDataLayerLegend* DataLayerLegend() const { return FDataLayerLegend.get(); }
    // True while the map still shows an earlier image than the one of the
    // panel's variable and month, which is being drawn.
    bool IsDrawingImage() const;
    // Called by the host once it has shown or hidden the panel. A hidden
    // panel holds no image (a global 0.1-degree map's image and bitmap take
    // over 200 MB) and draws nothing; it draws its choice when it is shown.
    void ShownOrHidden();
    // Raises the model's update once more for the readers of the panel's
    // values (the places list, the values window) without drawing again:
    // the map now shows its month, or the panel came into or out of view.
    void AnnounceImage();

    // The calculator of a variable's image when no legend applies: the
    // gradient file of the variable, else the built-in gradient of its type
    // ("t2m", "precip"), else red-green-blue; over MinValue..MaxValue.
    // Gradients is the database of gradient files (the program's own unless
    // given).
    static gpn::IBaseColorCalculatorPtr DefaultColorCalc(const QString& ImageName, const sk::TSkVarType* Type,
                                                         float MinValue, float MaxValue);
    static gpn::IBaseColorCalculatorPtr DefaultColorCalc(const QString& ImageName, const sk::TSkVarType* Type,
                                                         float MinValue, float MaxValue,
                                                         TGradientsDb& Gradients);

protected:
    void DoLayout() override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateMap();
    void PackageSourceChanged();
    void Redraw();
    void ShowDataLayer();
    // Starts drawing the panel's variable and month (at once when the map
    // shows no image yet); false when it shows none.
    bool ShowVariable();
    // Takes the raster layer and the footer off the map when the panel's
    // choice gives no image (a month whose grid cannot be read, a variable
    // the source does not hold), so that no map or value of an earlier
    // month or variable shows under the panel's label.
    void DropRasterLayer();
    // A render of the panel's month or variable that failed on the render
    // pool: its raster layer still shows the earlier image.
    void ImageFailed(gpn::TIdrisiMapLayer* Layer);
    // The raster layer at the bottom of the stack, if any.
    gpn::TIdrisiMapLayer* RasterLayer() const;
    // The footer (labels, and the value under the cursor read from the new
    // image) and first zoom once a variable's image is on the map.
    void VariableShown(gpn::TIdrisiMapLayer* Layer, const QString& Title, const QString& Units);
    // What colours a variable's image: its legend, else DefaultColorCalc.
    gpn::TRasterCalcMaker ColorCalcMaker(const QString& ImageName, const sk::TSkVarType* Type,
                                         const TPackageSource* Source) const;
    // True when it changed the selection (and raised the model's update).
    bool CheckSelection();
    // An index past the end of the shown variable's months (a variable with
    // fewer months was chosen) becomes the last month.
    void KeepMonthInRange();
    // The map takes the world its raster's grid is measured in (from -180,
    // or from 0 for a grid from 0 or across the date line), whatever lay on
    // the map before it (an overlay, another package): the same package
    // opens in the same world every time, and the overlays and pins follow.
    void TakeRasterWorld(const gpn::TIdrisiMapLayer& Layer);
    // The panel's first raster layer zooms the map to it once shown.
    void ZoomOnFirstRaster();
    // Zooms to the raster once the map is shown with its laid-out size.
    void ZoomToRasterWhenShown();
    // The crosshair at the application's map point, shown while the cursor
    // is on a map and this map shows a package.
    void UpdateCrosshair();
    // The view changed under a pointer resting on this map (a wheel zoom,
    // the map drawn in another world, a resize): the pixel under it shows
    // another point, which the application's map point becomes, as a move
    // there would set it, so that the footers and crosshairs read it.
    // Nothing until the pointer has moved on this map.
    void ReadRestingPointer();
    void LoadPlaceNames();
    // One pin per place of the open package's country on the "My Places"
    // layer (made at the top of the stack when missing).
    void LoadMyPlaces();

public:
    // The map layer of an opened shapefile on this panel, or none.
    gpn::TShapeFileLayer* ShapeOverlay(const TOpenedShpFile* Item) const;

private:
    // One shapefile layer per opened shapefile, above the raster and below
    // the pin layers, following the entry's label, colour and visibility.
    void AddShapeOverlay(TOpenedShpFile* Item);
    void RemoveShapeOverlay(TOpenedShpFile* Item);
    void UpdateShapeOverlay(TOpenedShpFile* Item);
    // The new layer, at the bottom of the stack.
    gpn::TIdrisiMapLayer* InstallRasterLayer(std::unique_ptr<idl::TAbstractImage> Image,
                                             const QString& LayerName,
                                             const gpn::IBaseColorCalculatorPtr& Calc);

    TForecastTitlebarLayout* FTitlebar = nullptr;
    gpn::IGeoPaneControlCustomModeObjectPtr FCustomModeObject;
    gpn::ILayerManagerPtr FLayerManager;
    QWidget* FInner = nullptr;
    std::unique_ptr<TForecastPanelModel> FModel;
    bool FFirstLayerCreated = false;
    // Set while the panel tells the readers of its month that the map now
    // shows it: its own handler then has nothing to draw.
    bool FAnnouncingImage = false;
    bool FZoomPending = false;
    // A draw asked for while the panel was hidden.
    bool FRedrawWhenShown = false;
    gpn::TGeoPaneControl* FMap = nullptr;
    // The pixel of the map the pointer's last move on it named.
    std::optional<QPoint> FPointerPixel;
    trv::TEventSubscription FUpdatedToken;
    trv::TEventSubscription FSourceToken;
    trv::TEventSubscription FMapPtToken;
    trv::TEventSubscription FLayerAddedToken;
    trv::TEventSubscription FLayerRemovedToken;
    trv::TEventSubscription FPlaceNamesToken;
    trv::TEventSubscription FShowPinsToken;
    trv::TEventSubscription FPlaceChangedToken;
    trv::TEventSubscription FPlaceAddedToken;
    trv::TEventSubscription FPlaceRemovedToken;
    trv::TEventSubscription FShapeAddedToken;
    trv::TEventSubscription FShapeRemovedToken;
    trv::TEventSubscription FShapeChangedToken;
    std::map<const TOpenedShpFile*, gpn::TShapeFileLayer*> FShapeOverlays;
    std::unique_ptr<gpn::TPinMapLayerPinRenderer> FPlacesRenderer;
    std::unique_ptr<gpn::TPinMapLayerPinRenderer> FPlaceNameRenderer;
    std::unique_ptr<TMapFooter> FFooter;
    std::unique_ptr<TMapDataLayerLegend> FDataLayerLegend;
};

} // namespace skv
