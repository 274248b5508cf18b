#include "skvForecastTitlebarLayout.h"

#include "skvForecastToolbarLayout.h"
#include "skvTheme.h"
#include "trwPaintHelpers.h"

namespace skv {

TForecastTitlebarLayout::TForecastTitlebarLayout(QWidget* Owner, TAppController* Controller,
                                                 TForecastPanelModel* Model)
    : TAppComponent(Owner, Controller), FModel(Model)
{
    SetBorders({acBottom});
    SetColor(Theme().PanelBackground);
    FToolbar = new TForecastToolbarLayout(this, Model, Controller);
}

void TForecastTitlebarLayout::DoLayout()
{
    FToolbar->move(trw::RoundToInt(width() / 2.0 - FToolbar->width() / 2.0),
                   trw::RoundToInt(height() / 2.0 - FToolbar->height() / 2.0));
}

} // namespace skv
