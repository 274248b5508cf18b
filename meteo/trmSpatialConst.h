#pragma once

#include <QString>

namespace trm {

// Grid values at or below -9990 (and NaN) are flag codes, not measurements.
class TSpatialConst
{
public:
    TSpatialConst() = delete;

    static constexpr float FlagLimit = -9990.0f;

    // Inline: image loops ask it for every one of millions of cells.
    static bool IsFlag(float Value) { return !(Value > FlagLimit); }
    static bool IsNotFlag(float Value) { return !IsFlag(Value); }
    static bool IsValue(float Value) { return !IsFlag(Value); }
    // A value as "%.4f" in the process number format; a flag as the text of
    // the code it rounds down to ("NO DATA / Ocean", "Urban", ... "Undefined").
    static QString FlagString(float Value);
    // The code of a flag text (compared without regard to case); false and
    // Value untouched when the text names no flag.
    static bool FlagStringToValue(const QString& FlagString, float& Value);
    static bool FlagStringMatch(const QString& FlagString, float FlagValue);
};

} // namespace trm
