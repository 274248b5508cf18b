#pragma once

// A raster frame whose cells are equally spaced over its bounds.

#include "gpnRasterFrame.h"

namespace gpn {

class TLinearRasterFrame : public TBaseRasterFrame, public virtual ILinearRasterFrame
{
public:
    // Kinds that are not a storage kind (indexed, ranged, colour) are stored
    // in 32-bit integer cells.
    TLinearRasterFrame(const TMapArea& Bounds, int32_t Width, int32_t Height, TDataKind Kind);
    // A copy of a linear frame (or a descendant): bounds, size, kind and all
    // cells. Another frame raises EInvalidOperation "Source not supported".
    explicit TLinearRasterFrame(const IRasterFrame& Source);

    double GetResolution() const override { return FResolution; }

    double Read(double X, double Y) override;
    // Nearest neighbour reads the cell the position lies in (cell C spans
    // the fractional columns C to C + 1); the far edge of the bounds reads
    // the last cell. Bilinear blends a cell with its right, lower and
    // lower-right neighbours (the last column and row stand in for missing
    // ones). A position outside the grid raises "The specified Row/Col is out
    // of range".
    double Read(double X, double Y, TInterpolationOption IntpOpt) override;
    bool RowColToXY(double Row, double Col, double& X, double& Y) override;
    bool XYToRowCol(double X, double Y, double& Row, double& Col) override;
    double XToCol(double X) override;
    double YToRow(double Y) override;
    double ColToX(double Col) override;
    double RowToY(double Row) override;
    bool GetIsLinear() const override { return true; }
    IRasterFramePtr Clone() const override;

protected:
    // For descendants that read their size first: no cells until Init.
    TLinearRasterFrame() = default;
    void Init(const TMapArea& Bounds, int32_t Width, int32_t Height, TDataKind Kind);

    double FResolution = 0;

private:
    // The cell a fractional position lies in; Count (the far edge) gives the
    // last cell, a position outside 0 to Count (or NaN) gives -1.
    static int32_t CellOf(double Position, int32_t Count);
};

} // namespace gpn
