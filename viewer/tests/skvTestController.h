#pragma once

// A controller with no main window, for tests of the dialogs and layout
// components: it has no panels and opens packages into its model.

#include "skvAppController.h"

namespace skvtest {

class TTestController : public skv::TAppController
{
public:
    using skv::TAppController::TAppController;
    void SetNumPanels(int) override {}
    int GetNumPanels() override { return int(Panels.size()); }
    skv::TForecastPanelModel* GetPanelModel(int Index) override { return Panels.at(size_t(Index)); }
    int GetPanelCount() override { return int(Panels.size()); }
    void SetGeoPaneMode(gpn::TMapMode Mode) override { Mode_ = Mode; }
    gpn::TMapMode GetGeoPaneMode() override { return Mode_; }
    void ToggleSidebar(bool& IsOn) override { IsOn = false; }
    void SetPackageSource(std::unique_ptr<skv::TPackageSource> Source) override
    {
        ViewModel().SetPackageSource(nullptr);
        FPackageSource = std::move(Source);
        ViewModel().SetPackageSource(FPackageSource.get());
    }
    QWidget* MainWindow() const override { return nullptr; }

    // The panels' models the month moves see (not owned).
    std::vector<skv::TForecastPanelModel*> Panels;
    gpn::TMapMode Mode_ = gpn::mdNone;
};

} // namespace skvtest
