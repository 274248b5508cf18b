#include "skvForecastPanelLayout.h"

#include "skvCustomModeObject.h"
#include "skvMapDataLayerLegend.h"
#include "skvMapFooter.h"

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnColorClassList.h"
#include "gpnColorKey.h"
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnMapModeTool.h"
#include "gpnShapeFileLayer.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvGradneits.h"
#include "skvImageUtils.h"
#include "skvLayerInfo.h"
#include "skvLegendsDb.h"
#include "skvMapUtils.h"
#include "skvOpenedShapeFile.h"
#include "skvPlace.h"
#include "skvPlaceNamePinRenderer.h"
#include "skvPlacesPinRenderer.h"
#include "skvSkyrandelPackage.h"
#include "trvAppExceptionHandler.h"
#include "trvGradient.h"
#include "trvGraphics.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <cmath>
#include <optional>

namespace skv {

namespace {

// The panel's one-pixel border, its title bar, and the map below the title
// bar's bottom border.
constexpr int PanelFrameWidth = 1;
constexpr int PanelTitlebarHeight = 30;
constexpr int PanelTitlebarBorder = 1;
constexpr int PanelCrosshairThickness = 2;

// Gives no legend component: the panel shows its own footer.
class TForecastPanelLegendComponentFactory : public gpn::ILayerComponentFactory
{
public:
    bool CreateLegendComponent(gpn::TBaseMapLayer*, gpn::TBaseLegendControl*& Comp) override
    {
        Comp = nullptr;
        return true;
    }
};

constexpr trv::TColor32 Opaque(int R, int G, int B)
{
    return 0xFF000000u | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
}

class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TForecastPanelLayout::TForecastPanelLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller), FCustomModeObject(std::make_shared<TCustomModeObject>(Controller)),
      FModel(std::make_unique<TForecastPanelModel>())
{
    // First subscriber: the toolbar, the places list and the values window
    // that follow read the month the map is drawn for.
    FUpdatedToken = FModel->OnUpdated().Add([this](TForecastPanelModel*) {
        if (FAnnouncingImage)
            return;
        KeepMonthInRange();
        Redraw();
    });
    FInner = new QWidget(this);
    SetBorders({acLeft, acRight, acBottom});
    SetColor(Theme().DocBackground);
    FTitlebar = new TForecastTitlebarLayout(FInner, Controller, FModel.get());
    FTitlebar->SetBorders({acBottom});
    CreateMap();
    TAppModel& app = Controller->ViewModel();
    FSourceToken = app.OnPackageSourceChanged().Add([this](TAppModel*) { PackageSourceChanged(); });
    FPlaceNameRenderer = std::make_unique<sk::TPlaceNamePinRenderer>();
    FPlaceNamesToken = app.OnShowPlaceNamesChanged().Add([this](TAppModel* M) {
        if (gpn::TBaseMapLayer* names = FLayerManager->FindLayer("Place Names"))
            names->SetIsVisible(M->ShowPlaceNames());
    });
    FMapPtToken = app.OnMapPtChanged().Add([this](TAppModel*) { UpdateCrosshair(); });
    FPlacesRenderer = std::make_unique<TPlacesPinRenderer>();
    FShowPinsToken = app.OnShowPinsChanged().Add([this](TAppModel* M) {
        if (gpn::TBaseMapLayer* places = FLayerManager->FindLayer("My Places"))
            places->SetIsVisible(M->ShowPins());
    });
    TMyPlacesDatabase& db = app.MyPlacesDb();
    const auto placesChanged = [this](TMyPlacesDatabase*, TPlace*) { LoadMyPlaces(); };
    FPlaceChangedToken = db.OnPlaceChanged().Add(placesChanged);
    FPlaceAddedToken = db.OnAdded().Add(placesChanged);
    FPlaceRemovedToken = db.OnRemoved().Add(placesChanged);
    TOpenedShpFileList& shapes = app.OpenedShapeFiles();
    FShapeAddedToken =
        shapes.OnAdded().Add([this](TOpenedShpFileList*, TOpenedShpFile* Item) { AddShapeOverlay(Item); });
    FShapeRemovedToken = shapes.OnRemoved().Add(
        [this](TOpenedShpFileList*, TOpenedShpFile* Item) { RemoveShapeOverlay(Item); });
    FShapeChangedToken = shapes.OnItemChanged().Add(
        [this](TOpenedShpFileList*, TOpenedShpFile* Item) { UpdateShapeOverlay(Item); });
}

TForecastPanelLayout::~TForecastPanelLayout()
{
    // The map's special layers leave the manager unannounced.
    FLayerManager->PreventNotify();
    FFooter.reset();
    FDataLayerLegend.reset();
    delete FMap;
    FMap = nullptr;
}

void TForecastPanelLayout::CreateMap()
{
    FMap =
        new gpn::TGeoPaneControl(FInner, gpn::TSpecialLayerAccess{gpn::slSelection, gpn::slObject,
                                                                  gpn::slDisableObjectLegendControlOption});
    FModel->SetMap(FMap);
    TAppModel* app = &Controller()->ViewModel();
    FMap->OnMouseCursorLocationChanged = [this, app](gpn::TGeoPaneControl* Map, const QPoint& Pixel,
                                                     const gpn::TMapPoint& Pt) {
        FPointerPixel = Pixel;
        app->SetMapPt(Pt, OnMapWorld(*Map, Pt));
        app->SetCursorOnMap(true);
    };
    FMap->OnMouseLeave = [this, app](void*) {
        FPointerPixel.reset();
        app->SetCursorOnMap(false);
    };
    FMap->OnViewportUpdated = [this](void*) { ReadRestingPointer(); };
    FMap->SetCustomModeObject(FCustomModeObject);
    FMap->SetCrosshairThickness(PanelCrosshairThickness);
    FMap->SetCrosshairHighlights(true);
    FLayerManager = gpn::TLayerManagerFactory::GetObject();
    FLayerManager->GetConfig()->SetLayerComponentFactory(
        std::make_shared<TForecastPanelLegendComponentFactory>());
    FMap->SetLayerManager(FLayerManager);
    // The crosshair follows whether the map shows a package.
    FLayerAddedToken = FLayerManager->GetOnLayerAdded().Add(
        [this](gpn::ILayerManager*, gpn::TBaseMapLayer*) { UpdateCrosshair(); });
    FLayerRemovedToken = FLayerManager->GetOnLayerRemoved().Add(
        [this](gpn::ILayerManager*, gpn::TBaseMapLayer*) { UpdateCrosshair(); });
    FFooter = std::make_unique<TMapFooter>(Controller(), FMap);
    FDataLayerLegend = std::make_unique<TMapDataLayerLegend>(Controller(), FMap);
}

void TForecastPanelLayout::UpdateCrosshair()
{
    const TAppModel& app = Controller()->ViewModel();
    // The place under the pointer where this map has it (the pointer may be
    // on a map measuring longitudes the other way); past the world of the
    // map under the pointer, the pointer's own point.
    const std::optional<gpn::TMapPoint> here = PointerPlaceOnMap(*Controller(), *FMap);
    FMap->SetCrosshairMapPoint(here ? *here : app.MapPt());
    // Only a map showing a package marks the cursor, and only while the cursor
    // is on one of the maps.
    FMap->SetShowCrosshair(app.CursorOnMap() && RasterLayer());
}

void TForecastPanelLayout::ReadRestingPointer()
{
    // A pointer that has not moved on this map since it came reads nothing
    // yet, as before any move.
    if (!FPointerPixel || !FMap->underMouse() || !FMap->Viewport())
        return;
    // The last move's pixel is exact at any scale; QCursor::pos() is in
    // whole pixels, up to half a pixel off the pointer, so it serves only
    // when the map itself moved under the pointer (a resize of the panels).
    const QPointF cursor = FMap->mapFromGlobal(QPointF(QCursor::pos()));
    QPoint pixel = *FPointerPixel;
    if (std::abs(cursor.x() - (pixel.x() + 0.5)) > 1.5 || std::abs(cursor.y() - (pixel.y() + 0.5)) > 1.5)
        pixel = gpn::PointerPixel(*FMap, cursor);
    const gpn::TMapPoint pt = FMap->Viewport()->PixelToMapPoint(pixel);
    Controller()->ViewModel().SetMapPt(pt, OnMapWorld(*FMap, pt));
}

void TForecastPanelLayout::DoLayout()
{
    FInner->setGeometry(PanelFrameWidth, PanelFrameWidth, width() - 2 * PanelFrameWidth,
                        height() - 2 * PanelFrameWidth);
    FTitlebar->setGeometry(0, 0, FInner->width(), PanelTitlebarHeight);
    const int top = FTitlebar->geometry().bottom() + 1 + PanelTitlebarBorder;
    // The map is a child of the inner control: it ends at the inner control's
    // bottom, just above the panel's bottom border.
    FMap->setGeometry(0, top, FInner->width(), FInner->height() - top);
    ZoomToRasterWhenShown();
}

void TForecastPanelLayout::showEvent(QShowEvent* Event)
{
    TAppComponent::showEvent(Event);
    ZoomToRasterWhenShown();
}

void TForecastPanelLayout::TakeRasterWorld(const gpn::TIdrisiMapLayer& Layer)
{
    const gpn::IWorldSystemPtr& world = Layer.LayerArea().WorldSystem;
    if (!world || world == FMap->WorldSystem())
        return;
    // Another source's grid may be measured the other way: the view stays on
    // the place at its centre rather than jump half a turn.
    const std::optional<gpn::TMapPoint> centre =
        FMap->Viewport() ? gpn::PlaceOnWorld(*world, FMap->Viewport()->GetCenter()) : std::nullopt;
    FMap->ChangeWorldSystem(world);
    if (centre)
        FMap->SetCenter(*centre);
}

void TForecastPanelLayout::ZoomOnFirstRaster()
{
    if (!FFirstLayerCreated) {
        FFirstLayerCreated = true;
        FZoomPending = true;
    }
    ZoomToRasterWhenShown();
}

void TForecastPanelLayout::ZoomToRasterWhenShown()
{
    // A hidden map has no size of its own yet: zoomed then, the country
    // would shrink to a speck once the panel is laid out.
    if (!FZoomPending || !FMap->isVisible() || FMap->width() <= 0 || FMap->height() <= 0)
        return;
    gpn::TIdrisiMapLayer* raster = RasterLayer();
    if (!raster)
        return;
    FZoomPending = false;
    FMap->ZoomTo(raster);
}

void TForecastPanelLayout::PackageSourceChanged()
{
    FFirstLayerCreated = false;
    FZoomPending = false;
    FShapeOverlays.clear();
    FFooter->SetLayer(nullptr);
    FDataLayerLegend->SetLayer(nullptr);
    FLayerManager->GetLayers().Clear();
    LoadPlaceNames();
    LoadMyPlaces();
    // The user's overlays outlive the package: laid again over the new one.
    for (int i = 0; i < Controller()->ViewModel().OpenedShapeFiles().Count(); ++i)
        AddShapeOverlay(Controller()->ViewModel().OpenedShapeFiles().Item(i));
    Redraw();
    // The same index may name another month in the new package: the title
    // bar follows even when the selection itself stays.
    if (!CheckSelection())
        FTitlebar->Toolbar()->Refresh();
}

void TForecastPanelLayout::LoadPlaceNames()
{
    auto* names = dynamic_cast<gpn::TPinMapLayer*>(FLayerManager->FindLayer("Place Names"));
    if (!names) {
        auto layer = std::make_unique<gpn::TPinMapLayer>(FLayerManager);
        layer->SetLayerName("Place Names");
        layer->SetPinRenderer(FPlaceNameRenderer.get());
        names = FLayerManager->GetLayers().Add(std::move(layer));
    }
    names->SetIsVisible(Controller()->ViewModel().ShowPlaceNames());
    names->Pins().clear();
    for (const auto& item : Controller()->ViewModel().PlaceNamesList().Items())
        for (const auto& pin : item->Pins().Pins())
            names->Pins().push_back(std::make_unique<gpn::TPin>(*pin));
    names->Invalidate();
}

void TForecastPanelLayout::LoadMyPlaces()
{
    auto* places = dynamic_cast<gpn::TPinMapLayer*>(FLayerManager->FindLayer("My Places"));
    if (!places) {
        auto layer = std::make_unique<gpn::TPinMapLayer>(FLayerManager);
        layer->SetLayerName("My Places");
        layer->SetPinRenderer(FPlacesRenderer.get());
        layer->SetIsVisible(Controller()->ViewModel().ShowPins());
        places = FLayerManager->GetLayers().Add(std::move(layer));
    }
    places->Pins().clear();
    TPackageSource* source = Controller()->GetPackageSource();
    if (source && !source->IsEmpty())
        for (TPlace* place :
             Controller()->ViewModel().MyPlacesDb().GetForCountryCode(source->CountryCode())) {
            auto pin = std::make_unique<TPlacePin>();
            pin->SetName(place->Name());
            pin->SetLatitude(place->Latitude());
            pin->SetLongitude(place->Longitude());
            pin->Color = place->Color();
            places->Pins().push_back(std::move(pin));
        }
    places->Invalidate();
}

gpn::TShapeFileLayer* TForecastPanelLayout::ShapeOverlay(const TOpenedShpFile* Item) const
{
    const auto it = FShapeOverlays.find(Item);
    return it == FShapeOverlays.end() ? nullptr : it->second;
}

void TForecastPanelLayout::AddShapeOverlay(TOpenedShpFile* Item)
{
    auto layer = std::make_unique<gpn::TShapeFileLayer>(FLayerManager);
    gpn::TShapeFileLayer* raw = layer.get();
    auto& layers = FLayerManager->GetLayers();
    // Above the raster, below the pin layers.
    int index = layers.Count();
    for (int i = 0; i < layers.Count(); ++i)
        if (dynamic_cast<gpn::TPinMapLayer*>(layers.Items(i))) {
            index = i;
            break;
        }
    layers.Insert(index, std::move(layer));
    raw->SetShpFile(Item->SharedShpFile());
    FShapeOverlays[Item] = raw;
    UpdateShapeOverlay(Item);
}

void TForecastPanelLayout::RemoveShapeOverlay(TOpenedShpFile* Item)
{
    gpn::TShapeFileLayer* layer = ShapeOverlay(Item);
    FShapeOverlays.erase(Item);
    auto& layers = FLayerManager->GetLayers();
    const int index = layer ? layers.IndexOf(layer) : -1;
    if (index >= 0)
        layers.Delete(index);
}

void TForecastPanelLayout::UpdateShapeOverlay(TOpenedShpFile* Item)
{
    gpn::TShapeFileLayer* layer = ShapeOverlay(Item);
    if (!layer)
        return;
    layer->SetLayerName(Item->ShpLabel());
    layer->SetColor(trv::TColorConvert::ToARGB(Item->ShpColor()));
    layer->SetIsVisible(Item->Visible());
}

bool TForecastPanelLayout::CheckSelection()
{
    TPackageSource* source = Controller()->GetPackageSource();
    if (!source || source->IsEmpty() || FModel->SelectedMonthIndex() == -1)
        return false;
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    TForecastPackageType src = FModel->SelectedSource();
    QString var = FModel->VarName();
    if (var.isEmpty()) {
        // A panel that shows nothing yet takes the package's first variable;
        // the second panel shows the climatology when there is one.
        const int index =
            Controller()->GetPanelCount() > 0 && Controller()->GetPanelModel(1) == FModel.get() ? 1 : 0;
        const bool normals = source->Historical() || !source->HistoricalDamage().isEmpty();
        src = index == 1 && normals && source->Forecast() ? ssHistorical : ssForecast;
    }
    sk::TSkyrandelPackage* package = source->GetPackage(src);
    // The normals of a damaged climatology keep their panel, which names the
    // variable and shows no map (the user was told why once).
    if (!package && src == ssHistorical && !source->HistoricalDamage().isEmpty()) {
        if (var.isEmpty())
            var = source->GetVars().value(0);
        if (var.isEmpty() || (src == FModel->SelectedSource() && var == FModel->VarName()))
            return false;
        FModel->SetSelectedSource(src);
        FModel->SetVarName(var);
        FModel->NotifyUpdated();
        return true;
    }
    if (!package) {
        src = src == ssForecast ? ssHistorical : ssForecast;
        package = source->GetPackage(src);
    }
    if (!package || !package->Info())
        return false;
    if (var.isEmpty() || !package->HasVar(TPackageSource::GetPackageVarName(src, var, types))) {
        if (package->Info()->Vars.isEmpty())
            return false;
        var = package->Info()->Vars.first();
    }
    const trv::TIntegerArray months = source->GetMonths(src, var, types);
    int index = FModel->SelectedMonthIndex();
    if (!months.empty())
        index = ClampMonthIndex(index, int32_t(months.size()), var);
    if (src == FModel->SelectedSource() && var == FModel->VarName() && index == FModel->SelectedMonthIndex())
        return false;
    FModel->SetSelectedSource(src);
    FModel->SetVarName(var);
    FModel->SetSelectedMonthIndex(index);
    FModel->NotifyUpdated();
    return true;
}

void TForecastPanelLayout::KeepMonthInRange()
{
    TPackageSource* source = Controller()->GetPackageSource();
    const int32_t index = FModel->SelectedMonthIndex();
    if (!source || FModel->SelectedSource() == ssDataLayer || FModel->VarName().isEmpty() || index < 0)
        return;
    const trv::TIntegerArray months =
        source->GetMonths(FModel->SelectedSource(), FModel->VarName(), sk::TSkVarTypes::Instance());
    if (!months.empty())
        FModel->SetSelectedMonthIndex(ClampMonthIndex(index, int32_t(months.size()), FModel->VarName()));
}

void TForecastPanelLayout::Redraw()
{
    // Hidden first, also with nothing open: a closed package leaves no
    // stale title or empty legend on the map. A variable drawn over the
    // image shown keeps the footer until its own image arrives.
    FDataLayerLegend->SetVisible(false);
    TPackageSource* source = Controller()->GetPackageSource();
    if (!source) {
        FFooter->SetVisible(false);
        return;
    }
    if (isHidden()) {
        DropRasterLayer();
        FRedrawWhenShown = true;
        return;
    }
    FRedrawWhenShown = false;
    TWaitCursor wait;
    if (FModel->SelectedSource() == ssDataLayer) {
        FFooter->SetVisible(false);
        ShowDataLayer();
    } else if (!ShowVariable()) {
        DropRasterLayer();
    }
}

void TForecastPanelLayout::ShownOrHidden()
{
    if (isHidden()) {
        if (RasterLayer()) {
            DropRasterLayer();
            FRedrawWhenShown = true;
        }
        return;
    }
    if (FRedrawWhenShown)
        Redraw();
}

void TForecastPanelLayout::DropRasterLayer()
{
    FFooter->SetVisible(false);
    FFooter->SetLayer(nullptr);
    if (RasterLayer())
        FLayerManager->GetLayers().Delete(0);
}

void TForecastPanelLayout::ImageFailed(gpn::TIdrisiMapLayer* Layer)
{
    // A first image that failed never joined the map: nothing to take off.
    if (RasterLayer() != Layer)
        return;
    DropRasterLayer();
    AnnounceImage();
}

void TForecastPanelLayout::ShowDataLayer()
{
    const auto info = sk::TLayerInfoFactory::LoadObject(FModel->DataLayer());
    const QString imageFile = QFileInfo(FModel->DataLayer()).dir().filePath(info->GetSource());
    std::unique_ptr<idl::TAbstractImage> image = idl::TGenericImage::Open(imageFile, false);
    gpn::IBaseColorCalculatorPtr calc;
    const idl::TImageHeader* header = image->Header();
    if (info->GetLegendType() == "basic") {
        gpn::IColorKeyPtr key = gpn::TColorKeyFactory::GetObject();
        key->DeSerialize(info->GetLegendData());
        calc = gpn::TBasicPaletteColorCalculatorFactory::GetObject(
            trv::TValueRange::Create(header->MinValue, header->MaxValue), key->GetColors(), false);
    } else if (info->GetLegendType() == "classes") {
        calc =
            gpn::TColorClassCalculatorFactory::GetObject(gpn::DeSerializeColorClasses(info->GetLegendData()));
    } else {
        return;
    }
    gpn::TIdrisiMapLayer* layer = InstallRasterLayer(std::move(image), info->GetTitle(), calc);
    FDataLayerLegend->SetLayer(layer);
    FDataLayerLegend->SetTitle(info->GetTitle());
    FDataLayerLegend->SetVisible(true);
}

gpn::TIdrisiMapLayer* TForecastPanelLayout::RasterLayer() const
{
    const gpn::TMapLayerList& layers = FLayerManager->GetLayers();
    return layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
}

bool TForecastPanelLayout::ShowVariable()
{
    gpn::TIdrisiMapLayer* shown = RasterLayer();
    // The newest choice wins, also when it turns out to show nothing.
    if (shown)
        shown->CancelImageRender();
    TPackageSource* source = Controller()->GetPackageSource();
    IImageProviderPtr provider = source->GetImageProvider(FModel->SelectedSource());
    if (!provider)
        return false;
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    const bool historical = FModel->SelectedSource() == ssHistorical;
    // A variable without a type is drawn under its own name, in the
    // default colours, titled with its name.
    const sk::TSkVarType* type =
        historical ? types.GetHistoricalVarType(FModel->VarName()) : types.GetVarType(FModel->VarName());
    const QString imageName =
        TPackageSource::GetPackageVarName(FModel->SelectedSource(), FModel->VarName(), types);
    if (imageName.isEmpty() || !provider->HasVar(imageName))
        return false;
    // The month's grid is read here (the package is the main thread's); the
    // regrid and the colouring run on the render pool.
    gpn::TRasterImageMaker makeImage;
    try {
        makeImage = provider->GetImageMaker(imageName, FModel->SelectedMonthIndex());
    } catch (const std::exception& E) {
        // Every panel showing this month fails alike: the controller shows
        // the failure once.
        Controller()->ReportError("Failed to create image: " + QString::fromUtf8(E.what()), "Error");
        return false;
    }
    gpn::TRasterCalcMaker makeCalc;
    try {
        makeCalc = ColorCalcMaker(imageName, type, source);
    } catch (const std::exception& E) {
        Controller()->ReportError("Failed to display image: " + QString::fromUtf8(E.what()), "Error");
        return false;
    }
    const QString title = !type        ? FModel->VarName()
                          : historical ? type->HistoricalName()
                                       : type->ForecastName();
    const QString units = !type ? QString() : historical ? type->HistoricalUnits() : type->ForecastUnits();
    // With no image on the map there is nothing to show meanwhile: the
    // first image of a package is drawn at once, and the layer joins the
    // map with it (the map takes its view from the first layer's area).
    std::unique_ptr<gpn::TIdrisiMapLayer> made;
    gpn::TIdrisiMapLayer* layer = shown;
    if (!layer) {
        made = std::make_unique<gpn::TIdrisiMapLayer>(FLayerManager);
        layer = made.get();
    }
    const QPointer<TForecastPanelLayout> self(this);
    std::function<void()> arrived;
    if (shown)
        arrived = [self, layer, title, units] {
            if (!self)
                return;
            // Delivered from the event loop: an error is shown, not raised.
            trv::GuardHandler(self.data(), [&] {
                self->VariableShown(layer, title, units);
                self->AnnounceImage();
            });
        };
    layer->ShowImage(std::move(makeImage), std::move(makeCalc), std::move(arrived),
                     [self, layer](gpn::TImageRenderStep Step, const QString& Message) {
                         if (!self)
                             return;
                         const QString what = Step == gpn::irsMakeImage
                                                  ? QStringLiteral("Failed to create image: ")
                                                  : QStringLiteral("Failed to display image: ");
                         self->Controller()->ReportError(what + Message, "Error");
                         trv::GuardHandler(self.data(), [&] { self->ImageFailed(layer); });
                     });
    if (shown)
        return true;
    layer->FinishImageRender();
    if (!layer->Image())
        return false;
    FLayerManager->GetLayers().Insert(0, std::move(made));
    VariableShown(layer, title, units);
    return true;
}

bool TForecastPanelLayout::IsDrawingImage() const
{
    const gpn::TIdrisiMapLayer* layer = RasterLayer();
    return layer && layer->IsRenderingImage();
}

void TForecastPanelLayout::AnnounceImage()
{
    // The readers of the month the map is drawn for (the places list, the
    // values window) read it again now that the map shows it.
    const QScopedValueRollback<bool> announcing(FAnnouncingImage, true);
    FModel->NotifyUpdated();
}

void TForecastPanelLayout::VariableShown(gpn::TIdrisiMapLayer* Layer, const QString& Title,
                                         const QString& Units)
{
    TakeRasterWorld(*Layer);
    Layer->SetLayerName(QString());
    FDataLayerLegend->SetLayer(nullptr);
    FFooter->SetLayer(Layer);
    FFooter->SetVisible(true);
    FFooter->SetLabels(Title, Units);
    // The panel keeps its layer from image to image: the value under a
    // resting cursor is read from the new image here.
    FFooter->RefreshValue();
    ZoomOnFirstRaster();
}

namespace {

gpn::IBaseColorCalculatorPtr DefaultPanelColorCalc(const gpn::IGradientDataPtr& Data, const QString& TypeId,
                                                   float MinValue, float MaxValue)
{
    if (Data)
        return gpn::TGradientColorCalculatorFactory::GetObject(MinValue, MaxValue,
                                                               Data->CreateGradient(MinValue, MaxValue));
    trv::IGradientPtr gradient;
    if (TypeId == "t2m")
        gradient = trv::TGradientFactory::GetObject({Opaque(131, 32, 242), Opaque(30, 144, 255),
                                                     Opaque(149, 232, 255), Opaque(255, 255, 200),
                                                     Opaque(255, 0, 0), Opaque(160, 35, 35)});
    else if (TypeId == "precip")
        gradient = trv::TGradientFactory::GetObject({Opaque(128, 98, 24), Opaque(201, 187, 64),
                                                     Opaque(90, 173, 59), Opaque(59, 144, 193),
                                                     Opaque(59, 144, 193), Opaque(59, 144, 193)});
    else
        gradient =
            trv::TGradientFactory::GetObject({Opaque(255, 0, 0), Opaque(0, 127, 0), Opaque(0, 0, 255)});
    return gpn::TGradientColorCalculatorFactory::GetObject(MinValue, MaxValue, gradient);
}

} // namespace

gpn::TRasterCalcMaker TForecastPanelLayout::ColorCalcMaker(const QString& ImageName,
                                                           const sk::TSkVarType* Type,
                                                           const TPackageSource* Source) const
{
    // The databases are read here; the routine runs on the render pool,
    // once more when a render is finished at once, so each run has its own
    // calculator.
    const TForecastPackageType kind = FModel->SelectedSource();
    if (gpn::IBaseColorCalculatorPtr legend = Type
                                                  ? TLegendsDb::Instance().CreateColorCalc(Type, kind, Source)
                                                  : TLegendsDb::PackageColorCalc(ImageName, kind, Source))
        return [legend](const idl::TImageHeader&) { return legend->Clone(); };
    const gpn::IGradientDataPtr data = TGradientsDb::Instance().GetGradient(ImageName);
    const QString id = Type ? Type->ID() : QString();
    return [data, id](const idl::TImageHeader& Header) {
        return DefaultPanelColorCalc(data, id, Header.MinValue, Header.MaxValue);
    };
}

gpn::IBaseColorCalculatorPtr TForecastPanelLayout::DefaultColorCalc(const QString& ImageName,
                                                                    const sk::TSkVarType* Type,
                                                                    float MinValue, float MaxValue)
{
    return DefaultColorCalc(ImageName, Type, MinValue, MaxValue, TGradientsDb::Instance());
}

gpn::IBaseColorCalculatorPtr TForecastPanelLayout::DefaultColorCalc(const QString& ImageName,
                                                                    const sk::TSkVarType* Type,
                                                                    float MinValue, float MaxValue,
                                                                    TGradientsDb& Gradients)
{
    return DefaultPanelColorCalc(Gradients.GetGradient(ImageName), Type ? Type->ID() : QString(), MinValue,
                                 MaxValue);
}

gpn::TIdrisiMapLayer* TForecastPanelLayout::InstallRasterLayer(std::unique_ptr<idl::TAbstractImage> Image,
                                                               const QString& LayerName,
                                                               const gpn::IBaseColorCalculatorPtr& Calc)
{
    gpn::TMapLayerList& layers = FLayerManager->GetLayers();
    FFooter->SetLayer(nullptr);
    FDataLayerLegend->SetLayer(nullptr);
    if (RasterLayer())
        layers.Delete(0);
    auto layer = std::make_unique<gpn::TIdrisiMapLayer>(FLayerManager);
    layer->SetLayerName(LayerName);
    layer->SetImage(std::move(Image));
    layer->SetColorCalc(Calc);
    layer->Render();
    gpn::TIdrisiMapLayer* raw = layer.get();
    layers.Insert(0, std::move(layer));
    TakeRasterWorld(*raw);
    ZoomOnFirstRaster();
    return raw;
}

} // namespace skv
