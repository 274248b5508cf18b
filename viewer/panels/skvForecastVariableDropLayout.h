#pragma once

// The variable picker: a button per variable of the package and per data
// layer of the base data; a click sets the panel's choice.

#include "skvAppComponent.h"

#include <QStringList>
#include <vector>

class QLabel;

namespace skv {

class TAppButton;
class TForecastPanelModel;

class TForecastVariableDropLayout : public TAppComponent
{
public:
    TForecastVariableDropLayout(QWidget* Owner, TAppController* Controller);
    // Once only (EInvalidOperation "DropDown already setup" after).
    void SetVars(const QStringList& VarNames);
    // Replaces the layer buttons; none hides the "Data layers" title.
    void SetDataLayers(const QStringList& Layers);
    void SetModel(TForecastPanelModel* Model) { FModel = Model; }
    const std::vector<TAppButton*>& Buttons() const { return FButtons; }
    const std::vector<TAppButton*>& LayerButtons() const { return FLayerButtons; }
    QLabel* LayerTitle() const { return FLayerTitle; }
    void UpdateSize() override;

protected:
    void DoLayout() override;

private:
    TAppButton* MakeButton(const QString& Caption);
    void Picked(void* Sender);
    QStringList FVarNames;
    std::vector<TAppButton*> FButtons;
    QStringList FLayers;
    std::vector<TAppButton*> FLayerButtons;
    QLabel* FTitle;
    QLabel* FLayerTitle;
    bool FIsSet = false;
    TForecastPanelModel* FModel = nullptr;
};

} // namespace skv
