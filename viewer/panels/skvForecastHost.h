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
    // The panels that come into or go out of view announce themselves to
    // the readers of their values.
    void SetNumPanels(int Value);
    const std::vector<TForecastPanelLayout*>& AllPanels() const { return FAllPanels; }
    const std::vector<TForecastPanelLayout*>& Panels() const { return FPanels; }

protected:
    void DoLayout() override;

private:
    void PackageSourceChanged();
    // The readers of the shown panels' values (the places list) read them
    // again: each panel that came into or went out of view since Before
    // announces itself.
    void AnnounceShownPanels(const std::vector<TForecastPanelLayout*>& Before);
    std::vector<TForecastPanelLayout*> FAllPanels;
    std::vector<TForecastPanelLayout*> FPanels;
    int FNumPanels = 0;
    trv::TEventSubscription FSourceToken;
};

} // namespace skv
