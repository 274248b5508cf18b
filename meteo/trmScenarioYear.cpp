/*
 * Builds year spans, including three shared ones, each made on its first call and kept for the
 * process.
 */
#include "trmScenarioYear.h"

namespace trm {

// Both ends count: 1990 to 2100 gives 111 years.
TScenarioYear::TScenarioYear(int32_t StartYear, int32_t EndYear)
    : FStartYear(StartYear), FEndYear(EndYear), FNumYears(EndYear - StartYear + 1),
      FFirstFutureYear(StartYear + 1)
{}

const TScenarioYear* TScenarioYear::FAR4()
{
    static const TScenarioYear span(1990, 2100);
    return &span;
}

const TScenarioYear* TScenarioYear::FAR5()
{
    static const TScenarioYear span(1995, 2100);
    return &span;
}

const TScenarioYear* TScenarioYear::FMarine()
{
    static const TScenarioYear span(1995, 2100);
    return &span;
}

} // namespace trm
