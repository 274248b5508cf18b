#pragma once

#include <QString>

namespace trv {

// A pair of values; Min need not be at or below Max.
struct TValueRange
{
    double Min = 0;
    double Max = 0;

    static TValueRange Create(double AMin, double AMax) { return TValueRange{AMin, AMax}; }
    static TValueRange Empty() { return TValueRange{0, 0}; }

    // Both ends the same within the default float tolerance.
    bool Equals(const TValueRange& Value) const;
    double Size() const { return Max - Min; }
    // Min <= Value <= Max; false for NaN.
    bool Contains(double Value) const { return Min <= Value && Value <= Max; }
    // 0 at Min, 1 at Max; fails on a range of size 0.
    double GetPcnt(double Value) const;
    // "10.000 - 20.000" in the process number format.
    QString ToString() const;
};

} // namespace trv
