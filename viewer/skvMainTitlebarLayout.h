#pragma once

// The main window's title bar: the logo, the tool groups (open, copy and
// export, map tools, panel count, navigation synchronisation) and the
// labels naming the open forecast.

#include "skvAppComponent.h"
#include "trvEventList.h"

class QLabel;

namespace sk {
class TSkyrandelPackageInfo;
}

namespace skv {

class TIconButtonGroupItem;
class TToolbarLayout;

class TMainTitlebarLayout : public TAppComponent
{
public:
    TMainTitlebarLayout(QWidget* Owner, TAppController* Controller);
    ~TMainTitlebarLayout() override;
    // The forecast's identifier and publication date; none clears them.
    void UpdateTitles(const sk::TSkyrandelPackageInfo* Info);
    TToolbarLayout* Toolbar() const { return FToolbar; }
    QLabel* ForecastLabel() const { return FForecastLabel; }
    QLabel* PublishedLabel() const { return FPublishedLabel; }
    TIconButtonGroupItem* PanelButton(int Count) const { return FPanelButtons.at(size_t(Count - 1)); }
    TIconButtonGroupItem* NavSyncButton() const { return FNavSyncButton; }
    TIconButtonGroupItem* PlaceNamesButton() const { return FPlaceNamesButton; }
    TIconButtonGroupItem* ToolButton(int Tool) const { return FToolButtons.at(size_t(Tool)); }

protected:
    void DoLayout() override;

private:
    void SyncWithController();
    QLabel* FLogo;
    TToolbarLayout* FToolbar;
    QLabel* FForecastLabel;
    QLabel* FPublishedLabel;
    std::vector<TIconButtonGroupItem*> FPanelButtons;
    std::vector<TIconButtonGroupItem*> FToolButtons;
    TIconButtonGroupItem* FNavSyncButton = nullptr;
    TIconButtonGroupItem* FPlaceNamesButton = nullptr;
    trv::TEventToken FPlaceNamesToken;
    trv::TEventToken FToolToken;
    trv::TEventToken FSourceToken;
};

} // namespace skv
