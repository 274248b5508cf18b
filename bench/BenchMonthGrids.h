#pragma once

// What the month-step benchmarks share: two months of a grid to alternate
// between, and the layer manager of a panel, whose layers make no legend
// control.

#include "BenchGrids.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnLayerComponentFactory.h"
#include "gpnLayerManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchgrids {

struct TMonthGrids
{
    TSingleArray Lats, Lons;
    std::shared_ptr<const TSingleArray> Months[2];
};

inline TMonthGrids MakeMonths(TGridAxes Axes)
{
    TMonthGrids g{std::move(Axes.Lats), std::move(Axes.Lons), {}};
    for (int m = 0; m < 2; ++m)
        g.Months[m] = std::make_shared<const TSingleArray>(Field(g.Lats, g.Lons, 5.0f * float(m)));
    return g;
}

// The globe at a fifth of a degree, or New Zealand at half a degree.
inline const TMonthGrids& MonthGrids(bool Global)
{
    static const TMonthGrids global = MakeMonths(GlobalFifthDegree());
    static const TMonthGrids nz = MakeMonths(NewZealandHalfDegree());
    return Global ? global : nz;
}

class TNoLegendFactory : public gpn::ILayerComponentFactory
{
public:
    bool CreateLegendComponent(gpn::TBaseMapLayer*, gpn::TBaseLegendControl*& Comp) override
    {
        Comp = nullptr;
        return true;
    }
};

inline gpn::ILayerManagerPtr PanelLayerManager()
{
    gpn::ILayerManagerPtr manager = gpn::TLayerManagerFactory::GetObject();
    manager->GetConfig()->SetLayerComponentFactory(std::make_shared<TNoLegendFactory>());
    return manager;
}

// A failed step ends the run: its figures would mean nothing.
inline void AbortStep(gpn::TImageRenderStep, const QString& Message)
{
    std::fprintf(stderr, "month step failed: %s\n", qPrintable(Message));
    std::exit(1);
}

} // namespace benchgrids
