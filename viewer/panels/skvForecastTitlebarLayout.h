#pragma once

// A map panel's title bar: the panel's toolbar, centred.

#include "skvAppComponent.h"

namespace skv {

class TForecastPanelModel;
class TForecastToolbarLayout;

class TForecastTitlebarLayout : public TAppComponent
{
public:
    TForecastTitlebarLayout(QWidget* Owner, TAppController* Controller, TForecastPanelModel* Model);
    TForecastToolbarLayout* Toolbar() const { return FToolbar; }

protected:
    void DoLayout() override;

private:
    TForecastToolbarLayout* FToolbar;
    TForecastPanelModel* FModel;
};

} // namespace skv
