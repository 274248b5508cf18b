#pragma once

// An Idrisi vector file drawn in one colour on the render pool: the lines and
// polygon outlines of its features, the pen lifted at (0, 0) points and
// where a segment wraps around the world; a feature is drawn again on each
// copy of the world the view shows that it meets the view on.

#include "gpnBaseShapeLayer.h"

#include <memory>

namespace idl {
class TVector;
}

namespace gpn {

struct TShapeDrawWork;

class TVectorFileLayer : public TBaseShapeLayer
{
public:
    using TBaseShapeLayer::TBaseShapeLayer;

    const std::shared_ptr<const idl::TVector>& VectorFile() const { return FVectorFile; }
    // Nothing for the file already held; otherwise drops the buffer and the
    // running render and rebuilds the legend. The layer area is left alone.
    void SetVectorFile(std::shared_ptr<const idl::TVector> Value);

    // Draws line and polygon files into Bitmap (other kinds draw nothing);
    // false when View.ShouldStop stopped it. Each feature is drawn on the
    // copies of the world where it meets the view. Work, when given, adds
    // up what was drawn.
    static bool DrawVectorFile(const idl::TVector& Vector, trv::TColor32 Color, const TBufferRenderView& View,
                               QImage& Bitmap, TShapeDrawWork* Work = nullptr);

    void CreateLegendComponent() override;
    TLayerOptionFlags GetLayerOptionFlags() const override;
    bool GetHasContent() const override { return bool(FVectorFile); }
    QString GetLayerTypeName() const override { return QStringLiteral("Vector"); }
    static QString StaticClassName() { return QStringLiteral("TVectorFileLayer"); }
    QString ClassName() const override { return StaticClassName(); }
    // The vector file opened again from its file name.
    std::unique_ptr<TBaseLayerManagerLayer> Duplicate(const ILayerManagerPtr& LayerManager) const override;

protected:
    TBufferDrawRoutine CreateDrawRoutine() override;

private:
    std::shared_ptr<const idl::TVector> FVectorFile;
};

} // namespace gpn
