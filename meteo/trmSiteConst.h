#pragma once

#include <QVariant>

namespace trm {

// Site series mark a missing value by NaN, -999 or -9999.
class TSiteConst
{
public:
    TSiteConst() = delete;

    static bool IsMissing(float Value);
    static bool IsNotMissing(float Value) { return !IsMissing(Value); }
    static bool IsValue(float Value) { return !IsMissing(Value); }
    // Whether the value, read as a number and narrowed to 32 bits, is missing;
    // the index is ignored. A value that holds no number raises trv::EConvertError.
    static bool SmartFloatArray_Comparator(int Index, const QVariant& Value);
};

} // namespace trm
