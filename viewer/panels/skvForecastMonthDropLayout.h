#pragma once

// The month picker: the forecast's months and the climatology's months,
// two columns each; a click sets the panel's source and month.

#include "skvAppComponent.h"
#include "trvType.h"

#include <vector>

class QLabel;

namespace skv {

class TAppButton;
class TForecastPanelModel;

class TForecastMonthDropLayout : public TAppComponent
{
public:
    TForecastMonthDropLayout(QWidget* Owner, TAppController* Controller);
    // Once only (EInvalidOperation "DropDown already setup" after).
    void SetMonths(const trv::TIntegerArray& HistoricalMonths, const trv::TIntegerArray& ForecastMonths);
    void SetModel(TForecastPanelModel* Model) { FModel = Model; }
    const std::vector<TAppButton*>& HistoricalButtons() const { return FHistoricalButtons; }
    const std::vector<TAppButton*>& ForecastButtons() const { return FForecastButtons; }
    void UpdateSize() override;

protected:
    void DoLayout() override;

private:
    void Picked(void* Sender);
    int LayoutSection(int Y, QLabel* Image, QLabel* Title, const std::vector<TAppButton*>& Buttons);
    QLabel* FHistoricalTitle = nullptr;
    std::vector<TAppButton*> FHistoricalButtons;
    trv::TIntegerArray FHistoricalIndexes;
    QLabel* FHistoricalImage = nullptr;
    QLabel* FForecastLabel = nullptr;
    std::vector<TAppButton*> FForecastButtons;
    trv::TIntegerArray FForecastIndexes;
    QLabel* FForecastImage = nullptr;
    bool FIsSet = false;
    TForecastPanelModel* FModel = nullptr;
};

} // namespace skv
