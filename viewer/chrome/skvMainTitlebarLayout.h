#pragma once

// The main window's title bar: the logo, the open forecast's country,
// identifier and publication date (or a link to open one), the Menu and Get
// Update buttons, the main toolbar and the position under the cursor.

#include "skvAppComponent.h"
#include "skvWebLinks.h"
#include "trvEventList.h"

#include <memory>

class QLabel;

namespace sk {
class TSkyrandelPackageInfo;
}

namespace skv {

class TAppButton;
class TDropDown;
class TIconButtonGroupItem;
class TMainMenuDropDownLayout;
class TMainToolbarLayout;

class TMainTitlebarLayout : public TAppComponent
{
public:
    TMainTitlebarLayout(QWidget* Owner, TAppController* Controller);
    ~TMainTitlebarLayout() override;
    // The forecast's country, identifier and publication date; none clears
    // them. Once called with a forecast, the open link stays hidden.
    void UpdateTitles(const sk::TSkyrandelPackageInfo* Info);
    TMainToolbarLayout* Toolbar() const { return FMainToolbar; }
    QLabel* CountryTitleLabel() const { return FCountryTitleLabel; }
    QLabel* ForecastIDLabel() const { return FForecastIDLabel; }
    QLabel* PubDateLabel() const { return FPubDateLabel; }
    QLabel* OpenLinkLabel() const { return FOpenLinkLabel; }
    QLabel* CursorInfoLabel() const { return FCursorInfoLabel; }
    TAppButton* MenuButton() const { return FMenuButton; }
    TAppButton* UpdateButton() const { return FUpdateButton; }
    TMainMenuDropDownLayout* MainMenu() const { return FMainMenuDropDownLayout; }
    TDropDown* MenuDropDown() const { return FMenuDropDown.get(); }
    TIconButtonGroupItem* NavSyncButton() const;
    TIconButtonGroupItem* PlaceNamesButton() const;
    // How Get Update opens the download page (the desktop's browser when
    // empty).
    TUrlOpener UrlOpener;

protected:
    void DoLayout() override;

private:
    void ShowMenu();
    void MapPtChanged();
    QLabel* FLogoImage;
    QLabel* FCountryTitleLabel;
    QLabel* FForecastIDLabel;
    QLabel* FPubDateLabel;
    QLabel* FOpenLinkLabel;
    TAppButton* FMenuButton;
    TAppButton* FUpdateButton;
    TMainToolbarLayout* FMainToolbar;
    std::unique_ptr<TDropDown> FMenuDropDown;
    TMainMenuDropDownLayout* FMainMenuDropDownLayout;
    QLabel* FCursorInfoLabel;
    bool FOpenedForecast = false;
    trv::TEventSubscription FMapPtToken;
    trv::TEventSubscription FUpdateToken;
};

} // namespace skv
