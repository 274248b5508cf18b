/*
 * Keeps the chart display settings; Reset clears the axis numbers but not the label counts.
 */
#include "trvGraphOptions.h"

namespace trw {

TGraphDisplayOptions::TGraphDisplayOptions(QObject* Owner) : QObject(Owner) {}

void TGraphDisplayOptions::Reset()
{
    MinX = 0;
    MaxX = 0;
    XAxisInc = 0;
    MinY = 0;
    MaxY = 0;
    YAxisInc = 0;
}

} // namespace trw
