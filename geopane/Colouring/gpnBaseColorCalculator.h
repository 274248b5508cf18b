#pragma once

// Colour calculators turn a cell value into a 32-bit ARGB colour; the value
// 0 is transparent. Each kind also gives its whole colouring as a
// TColorLookup, which images use to colour a row at a time.

#include "gpnColorLookup.h"

#include "trvColor.h"

#include <QImage>

#include <memory>

namespace gpn {

using trv::TColor32;

class IBaseColorCalculator;
using IBaseColorCalculatorPtr = std::shared_ptr<IBaseColorCalculator>;
class IBaseMinMaxColorCalculator;
using IBaseMinMaxColorCalculatorPtr = std::shared_ptr<IBaseMinMaxColorCalculator>;

class IBaseColorCalculator
{
public:
    virtual ~IBaseColorCalculator() = default;
    virtual TColor32 GetColor(float Value) = 0;
    // A new, independent calculator of the same kind.
    virtual IBaseColorCalculatorPtr Clone() = 0;
    // The calculator's colouring of every value as it stands now. Raises what
    // GetColor would raise for any value.
    virtual TColorLookupPtr GetColorLookup() = 0;
};

class IBaseMinMaxColorCalculator : public virtual IBaseColorCalculator
{
public:
    using IBaseColorCalculator::Clone;
    virtual float GetMinVal() = 0;
    virtual float GetMaxVal() = 0;
    virtual void SetMinVal(float Value) = 0;
    virtual void SetMaxVal(float Value) = 0;
    // A new calculator of the same kind over another value range.
    virtual IBaseMinMaxColorCalculatorPtr Clone(float MinVal, float MaxVal) = 0;
};

class TBaseMinMaxColorCalculator : public virtual IBaseMinMaxColorCalculator
{
public:
    float GetMinVal() override { return FMinVal; }
    float GetMaxVal() override { return FMaxVal; }
    void SetMinVal(float Value) override { FMinVal = Value; }
    void SetMaxVal(float Value) override { FMaxVal = Value; }

protected:
    float FMinVal = 0;
    float FMaxVal = 0;
};

// Colours Width x Height cells (rows top to bottom, Width cells each) into
// Image, which becomes Format_ARGB32 of that size. The calculator's kind is
// settled once for the image, then every row goes straight into its scan line.
void ColorCellsToImage(IBaseColorCalculator& Calculator, const float* Cells, int Width, int Height,
                       QImage& Image);

} // namespace gpn
