#include "skvAppModel.h"

#include "skvBasePkg.h"
#include "skvPackageSource.h"

#include "skvAppConfig.h"
#include "skvBasePkgLocalStore.h"

namespace skv {

TAppModel::TAppModel(const QString& BasePkgStoreDir)
    : FOpenedShapeFiles(std::make_unique<TOpenedShpFileList>()),
      FServiceState(std::make_unique<sk::TSKViewerServiceState>()),
      FPlaceNamesList(std::make_unique<sk::TPlaceNamePinsItemList>())
{
    FBasePkgLocalStore = std::make_unique<sk::TBasePkgLocalStore>(
        BasePkgStoreDir.isEmpty() ? TAppConfig::ForcePrivateDir() + QStringLiteral("/BasePkgLocalStore")
                                  : BasePkgStoreDir);
    // Subscribed first, so the overlays of the old package are gone before
    // any view learns of the new one.
    FOnPackageSourceChanged.Add([this](TAppModel*) { FOpenedShapeFiles->Clear(); });
    FShowPins = true;
}

TAppModel::~TAppModel() = default;

void TAppModel::SetMapPt(const gpn::TMapPoint& Value)
{
    if (Value.Equals(FMapPt))
        return;
    FMapPt = Value;
    FOnMapPtChanged.Send(this);
}

void TAppModel::SetPackageSource(TPackageSource* Value)
{
    if (Value == FPackageSource)
        return;
    FPlaceNamesList = std::make_unique<sk::TPlaceNamePinsItemList>();
    FPackageSource = Value;
    FSelectedPlacesGroup.clear();
    if (Value && Value->BasePkg())
        FPlaceNamesList->LoadItems(Value->BasePkg()->PlaceNameLayers());
    FOnPackageSourceChanged.Send(this);
}

void TAppModel::SetShowPlaceNames(bool Value)
{
    if (Value == FShowPlaceNames)
        return;
    FShowPlaceNames = Value;
    FOnShowPlaceNamesChanged.Send(this);
}

void TAppModel::SetShowPins(bool Value)
{
    if (Value == FShowPins)
        return;
    FShowPins = Value;
    FOnShowPinsChanged.Send(this);
}

void TAppModel::SetIsUpdateAvailable(bool Value)
{
    if (Value == FIsUpdateAvailable)
        return;
    FIsUpdateAvailable = Value;
    FOnIsUpdateAvailableChanged.Send(this);
}

} // namespace skv
