/*
 * Describes an inclusive span of years in which the first year is the baseline and the later ones
 * are the future.
 */
#pragma once

#include <cstdint>

namespace trm {

// A span of scenario years.
class TScenarioYear
{
public:
    TScenarioYear(int32_t StartYear, int32_t EndYear);

    int32_t StartYear() const { return FStartYear; }
    int32_t EndYear() const { return FEndYear; }
    int32_t NumYears() const { return FNumYears; }
    int32_t FirstFutureYear() const { return FFirstFutureYear; }

    bool IsBaseline(int32_t Year) const { return Year == FStartYear; }
    // There is no upper limit here: for 1990-2100 the year 2101 counts as future, though IsValid
    // rejects it.
    bool IsFuture(int32_t Year) const { return Year > FStartYear; }
    bool IsValid(int32_t Year) const { return FStartYear <= Year && Year <= FEndYear; }

    // The shared spans: 1990-2100, 1995-2100 and the marine 1995-2100.
    static const TScenarioYear* FAR4();
    static const TScenarioYear* FAR5();
    static const TScenarioYear* FMarine();

private:
    int32_t FStartYear;
    int32_t FEndYear;
    int32_t FNumYears;
    int32_t FFirstFutureYear;
};

} // namespace trm
