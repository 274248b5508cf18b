/*
 * Resizes a width and height together: the constructor records the larger side and the ratio, and
 * each setter derives the other side from them while the aspect is kept.
 */
#include "trvGeometry.h"

#include <algorithm>

namespace trv {

TRectangle::TRectangle(double Width, double Height) : FWidth(Width), FHeight(Height)
{
    if (Width == Height)
        FLargestSide = sSame; // the ratio is not used: no division by a zero side
    else {
        FLargestSide = Width > Height ? sWidth : sHeight;
        FRatio = GetSmallestSide() / GetLargestSide();
    }
}

void TRectangle::SetWidth(double Value)
{
    FWidth = Value;
    // The ratio stays as created even when a side changes with the aspect off, so turning it on
    // again restores the first proportions at the next set.
    if (!FKeepAspect)
        return;
    switch (FLargestSide) {
    case sSame:
        FHeight = Value;
        break;
    case sHeight:
        FHeight = Value / FRatio;
        break;
    case sWidth:
        FHeight = Value * FRatio;
        break;
    }
}

void TRectangle::SetHeight(double Value)
{
    FHeight = Value;
    if (!FKeepAspect)
        return;
    switch (FLargestSide) {
    case sSame:
        FWidth = Value;
        break;
    case sHeight:
        FWidth = Value * FRatio;
        break;
    // Created as 200 by 100, the ratio is 0.5: setting the height to 50 gives a width of 50 / 0.5
    // = 100.
    case sWidth:
        FWidth = Value / FRatio;
        break;
    }
}

double TRectangle::GetLargestSide() const
{
    return std::max(FWidth, FHeight);
}

double TRectangle::GetSmallestSide() const
{
    return std::min(FWidth, FHeight);
}

TRectF TRectangle::AsGPRectF(float X, float Y) const
{
    return TRectF{X, Y, static_cast<float>(FWidth), static_cast<float>(FHeight)};
}

} // namespace trv
