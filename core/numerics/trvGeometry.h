#pragma once

// A width and height that can keep the aspect they were created with when
// either side is changed.

#include "trvType.h"

namespace trv {

enum TSide
{
    sSame,   // the sides are equal
    sHeight, // the height is larger
    sWidth   // the width is larger
};

class TRectangle
{
public:
    // KeepAspect starts on; the larger side and the ratio (smaller side over
    // larger) are fixed here and kept for the rectangle's life.
    TRectangle(double Width, double Height);

    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    // With KeepAspect the height follows in the created aspect.
    void SetWidth(double Value);
    // With KeepAspect the width follows in the created aspect.
    void SetHeight(double Value);
    bool KeepAspect() const { return FKeepAspect; }
    void SetKeepAspect(bool Value) { FKeepAspect = Value; }
    TSide LargestSide() const { return FLargestSide; }
    double LargestSideValue() const { return GetLargestSide(); }
    double SmallestSideValue() const { return GetSmallestSide(); }

    double GetLargestSide() const;
    double GetSmallestSide() const;
    // Left X, top Y and the rectangle's sides, as 32-bit floats.
    TRectF AsGPRectF(float X, float Y) const;

private:
    double FWidth;
    double FHeight;
    double FRatio = 1;
    bool FKeepAspect = true;
    TSide FLargestSide = sSame;
};

} // namespace trv
