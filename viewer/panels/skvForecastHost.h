#pragma once

// Holds the four map panels and shows the first one to four of them side by
// side or in a 2 x 2 grid.

#include "skvAppComponent.h"
#include "trvEventList.h"

#include <vector>

namespace skv {

class TForecastPanelLayout;

class TForecastHost : public TAppComponent
{
public:
    TForecastHost(QWidget* Owner, TAppController* Controller);
    ~TForecastHost() override;
    int NumPanels() const { return int(FPanels.size()); }
    // 0 to 4 (EArgumentException "NumPanels" otherwise, with no panel shown).
    void SetNumPanels(int Value);
    const std::vector<TForecastPanelLayout*>& AllPanels() const { return FAllPanels; }
    const std::vector<TForecastPanelLayout*>& Panels() const { return FPanels; }

protected:
    void DoLayout() override;

private:
    void PackageSourceChanged();
    std::vector<TForecastPanelLayout*> FAllPanels;
    std::vector<TForecastPanelLayout*> FPanels;
    int FNumPanels = 0;
    trv::TEventSubscription FSourceToken;
};

} // namespace skv
