#pragma once

// A raster frame whose column and row positions are given by explicit
// coordinate arrays; values between them are blended.

#include "gpnRasterFrame.h"

namespace gpn {

class INonLinearRasterFrame : public virtual IRasterFrame
{
public:
    virtual const TDoubleDynArray& GetXCoords() const = 0;
    virtual const TDoubleDynArray& GetYCoords() const = 0;
    // Width x Height values, row by row; the frame's kinds become double.
    virtual void SetData(const TDoubleDynArray& Arr) = 0;
};

using INonLinearRasterFramePtr = std::shared_ptr<INonLinearRasterFrame>;

class TNonLinearRasterFrame : public TBaseRasterFrame, public virtual INonLinearRasterFrame
{
public:
    // The X of each column and the Y of each row, each in one direction.
    // Fewer than two values of either raise EInvalidOperation; equal first
    // and last values raise "Unable to get order, two location values canot
    // be equal". The frame has no cells until SetData.
    TNonLinearRasterFrame(const TDoubleDynArray& XCoords, const TDoubleDynArray& YCoords);

    const TDoubleDynArray& GetXCoords() const override { return FXCoords; }
    const TDoubleDynArray& GetYCoords() const override { return FYCoords; }
    void SetData(const TDoubleDynArray& Arr) override;

    // Blends the four cells around the position whatever IntpOpt says; -9999
    // outside the coordinates. Flags (-9990 and below) are no data: a blend
    // with one gives the other value, two give -9999.
    double Read(double X, double Y) override;
    double Read(double X, double Y, TInterpolationOption IntpOpt) override;
    // The interval that holds X: the first i with X between X[i] and X[i+1];
    // -1 when none.
    double XToCol(double X) override;
    double YToRow(double Y) override;
    // Not provided (ENotImplemented "Not implemented").
    double ColToX(double Col) override;
    double RowToY(double Row) override;
    bool RowColToXY(double Row, double Col, double& X, double& Y) override;
    bool XYToRowCol(double X, double Y, double& Row, double& Col) override;
    bool GetIsLinear() const override { return false; }
    IRasterFramePtr Clone() const override;

private:
    static int32_t IntervalOf(const TDoubleDynArray& Coords, TOrder Order, double Value);
    // The blend of two cells that leaves flags out.
    static double BlendValues(double P, double Q, double T);

    TDoubleDynArray FXCoords;
    TDoubleDynArray FYCoords;
};

} // namespace gpn
