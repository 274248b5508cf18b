/*
 * Copies the base font twice and resizes only the title's copy.
 */
#include "skvChartOptions.h"

namespace skv {

TChartOptions::TChartOptions(const QFont& BaseFont) : TitleFont(BaseFont), LegendFont(BaseFont)
{
    TitleFont.setPointSize(16);
}

} // namespace skv
