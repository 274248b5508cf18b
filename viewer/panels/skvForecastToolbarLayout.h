#pragma once

// A map panel's toolbar: previous and next variable around "Select
// variable", previous and next month around "Select month"; the select
// buttons open the pickers.

#include "skvAppComponent.h"
#include "trvEventList.h"

#include <memory>

namespace skv {

class TDropDown;
class TForecastPanelModel;
class TIconButtonGroupItem;
class TTextButtonGroupItem;

class TForecastToolbarLayout : public TAppComponent
{
public:
    // Raises EArgumentNilException "Model" without a model.
    TForecastToolbarLayout(QWidget* Owner, TForecastPanelModel* Model, TAppController* Controller);

    TIconButtonGroupItem* SelVarBack() const { return FSelVarBack; }
    TTextButtonGroupItem* SelVariableButton() const { return FSelVariableButton; }
    TIconButtonGroupItem* SelVarNext() const { return FSelVarNext; }
    TIconButtonGroupItem* MonthBack() const { return FMonthBack; }
    TTextButtonGroupItem* SelMonthButton() const { return FSelMonthButton; }
    TIconButtonGroupItem* MonthNext() const { return FMonthNext; }
    TDropDown* VariableDropDown() const { return FSelVariableDropDown.get(); }
    TDropDown* MonthDropDown() const { return FSelMonthDropDown.get(); }

    void MoveMonth(int Count);
    void MoveVariable(int Count);
    // Offers the package's variables and the data layers; a normals panel
    // only the variables its normals hold.
    void ShowVariablePicker();
    void ShowMonthPicker();
    void Refresh();
    void UpdateSize() override;
    // Lays the toolbar out within Width where it can: when the buttons at
    // their designed widths do not fit, the variable's button gives (its
    // name then shows cut short); the arrows and the month button keep
    // their sizes. Resizes the toolbar.
    void FitToWidth(int Width);

protected:
    void DoLayout() override;

private:
    TForecastPanelModel* FModel;
    std::unique_ptr<TDropDown> FSelVariableDropDown;
    std::unique_ptr<TDropDown> FSelMonthDropDown;
    TIconButtonGroupItem* FSelVarBack;
    TTextButtonGroupItem* FSelVariableButton;
    TIconButtonGroupItem* FSelVarNext;
    TIconButtonGroupItem* FMonthBack;
    TTextButtonGroupItem* FSelMonthButton;
    TIconButtonGroupItem* FMonthNext;
    trv::TEventSubscription FUpdatedToken;
};

} // namespace skv
