/*
 * Holds four forecast panels, made once and reused, and shows the first one to four of them.
 * Changing the count hides the old set, lays out and shows the new one, then tells the panels. A
 * new package source can also start this, through the controller, when no panel is shown yet.
 */
#include "skvForecastHost.h"

#include "skvAppController.h"
#include "skvForecastPanelLayout.h"
#include "trvSysUtils.h"

#include <algorithm>

namespace skv {

TForecastHost::TForecastHost(QWidget* Owner, TAppController* Controller) : TAppComponent(Owner, Controller)
{
    SetColor(Theme().DocBackground);
    // Before any panel subscribes: the panels see the count already set.
    FSourceToken =
        Controller->ViewModel().OnPackageSourceChanged().Add([this](TAppModel*) { PackageSourceChanged(); });
    for (int i = 0; i < 4; ++i) {
        auto* p = new TForecastPanelLayout(this, Controller);
        p->hide();
        FAllPanels.push_back(p);
    }
}

TForecastHost::~TForecastHost()
{
    // Deleted here, the panels go while the host's members still exist, before the QWidget base is
    // destroyed.
    for (TForecastPanelLayout* p : FAllPanels)
        delete p;
}

void TForecastHost::SetNumPanels(int Value)
{
    if (Value == FNumPanels)
        return;
    const std::vector<TForecastPanelLayout*> before = FPanels;
    FNumPanels = 0;
    for (TForecastPanelLayout* p : FPanels)
        p->hide();
    FPanels.clear();
    // Zero hides every panel. A count outside 0 to 4 does the same and raises only after the
    // layout and announcements, so the host is left consistently empty.
    if (Value <= 0 || Value > 4) {
        DoLayout();
        AnnounceShownPanels(before);
        if (Value != 0)
            throw trv::EArgumentException("NumPanels");
        return;
    }
    for (int i = 0; i < Value; ++i)
        FPanels.push_back(FAllPanels[size_t(i)]);
    FNumPanels = Value;
    // Placed before they show: a panel first seen has its size.
    DoLayout();
    for (TForecastPanelLayout* p : FPanels)
        p->show();
    AnnounceShownPanels(before);
}

void TForecastHost::AnnounceShownPanels(const std::vector<TForecastPanelLayout*>& Before)
{
    // All panels update their shown state before any announces its image. Only those that came or
    // went announce: going from 2 to 4, the third and fourth.
    for (TForecastPanelLayout* p : FAllPanels)
        p->ShownOrHidden();
    const auto among = [](const std::vector<TForecastPanelLayout*>& Panels, const TForecastPanelLayout* P) {
        return std::find(Panels.begin(), Panels.end(), P) != Panels.end();
    };
    for (TForecastPanelLayout* p : FAllPanels)
        if (among(Before, p) != among(FPanels, p))
            p->AnnounceImage();
}

void TForecastHost::DoLayout()
{
    const int w = width(), h = height(), n = int(FPanels.size());
    // Four panels form a two by two grid: index 2 lands in column 0, row 1. Fewer stand side by
    // side at full height.
    if (n == 4) {
        const int pw = w / 2, ph = h / 2;
        for (int i = 0; i < 4; ++i)
            FPanels[size_t(i)]->setGeometry((i % 2) * pw, (i / 2) * ph, pw, ph);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int pw = w / n;
        FPanels[size_t(i)]->setGeometry(i * pw, 0, pw, h);
    }
}

void TForecastHost::PackageSourceChanged()
{
    TPackageSource* source = Controller()->GetPackageSource();
    // A count already chosen is kept. Otherwise a source that is historical or names historical
    // damage opens two panels, and other non-empty ones open one.
    if (source && !source->IsEmpty() && FPanels.empty())
        Controller()->SetNumPanels(source->Historical() || !source->HistoricalDamage().isEmpty() ? 2 : 1);
}

} // namespace skv
