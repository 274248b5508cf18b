/*
 * Decides whether a site value is missing; NaN needs its own test because it equals nothing,
 * itself included.
 */
#include "trmSiteConst.h"

#include "trvArrayHelpers.h"

#include <cmath>

namespace trm {

bool TSiteConst::IsMissing(float Value)
{
    return std::isnan(Value) || Value == -999.0f || Value == -9999.0f;
}

bool TSiteConst::SmartFloatArray_Comparator(int /*Index*/, const QVariant& Value)
{
    return IsMissing(static_cast<float>(trv::VariantToDouble(Value)));
}

} // namespace trm
