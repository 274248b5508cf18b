#pragma once

// The state of one map panel: what it shows and which month.

#include "skvPackageSource.h"
#include "trvEventList.h"

#include <QString>
#include <cstdint>

namespace gpn {
class TGeoPaneControl;
}

namespace skv {

class TForecastPanelModel;

// A subscriber that raises stops the rest and reaches NotifyUpdated's caller.
using TForecastPanelModelSubscribers = trv::TEventList<TForecastPanelModel*>;

class TForecastPanelModel
{
public:
    TForecastPanelModel() = default;
    TForecastPanelModel(const TForecastPanelModel&) = delete;
    TForecastPanelModel& operator=(const TForecastPanelModel&) = delete;

    const QString& VarName() const { return FVarName; }
    void SetVarName(const QString& Value) { FVarName = Value; }
    TForecastPackageType SelectedSource() const { return FSelSource; }
    void SetSelectedSource(TForecastPackageType Value) { FSelSource = Value; }
    // A position in the shown variable's month list; -1 for none.
    int32_t SelectedMonthIndex() const { return FSelectedMonthIndex; }
    void SetSelectedMonthIndex(int32_t Value) { FSelectedMonthIndex = Value; }
    const QString& DataLayer() const { return FDataLayer; }
    void SetDataLayer(const QString& Value) { FDataLayer = Value; }
    // The panel's map view control, set by the panel (not owned).
    gpn::TGeoPaneControl* Map() const { return FMap; }
    void SetMap(gpn::TGeoPaneControl* Value) { FMap = Value; }

    TForecastPanelModelSubscribers& OnUpdated() { return FOnUpdated; }
    void NotifyUpdated() { FOnUpdated.Send(this); }

private:
    QString FVarName;
    TForecastPackageType FSelSource = ssForecast;
    int32_t FSelectedMonthIndex = 0;
    TForecastPanelModelSubscribers FOnUpdated{trv::epPassOn};
    gpn::TGeoPaneControl* FMap = nullptr;
    QString FDataLayer;
};

} // namespace skv
