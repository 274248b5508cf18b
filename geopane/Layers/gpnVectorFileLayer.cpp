#include "gpnVectorFileLayer.h"

#include "gpnShapeDrawing.h"
#include "gpnVectorFileLayerLegendControl.h"
#include "idVectorFile.h"
#include "trvGraphics.h"

namespace gpn {

void TVectorFileLayer::SetVectorFile(std::shared_ptr<const idl::TVector> Value)
{
    if (Value == FVectorFile)
        return;
    FVectorFile = std::move(Value);
    Invalidate(true);
    CreateLegendComponent();
}

bool TVectorFileLayer::DrawVectorFile(const idl::TVector& Vector, trv::TColor32 Color,
                                      const TBufferRenderView& View, QImage& Bitmap)
{
    const trm::TLayerType kind = Vector.LayerType;
    if (kind != trm::ltLine && kind != trm::ltPoly)
        return true;
    const IWorldSystem& system = *View.Local.World->WorldSystem();
    const TPixelMapper toPixel(View.Local);
    TPixelCanvas canvas(Bitmap, Color);
    TPolylineBuilder line(canvas);
    // Drawn on every copy of the world the view shows.
    const TShownTurns shown = View.Local.ShownTurns(View.ViewSize);
    for (int64_t k = shown.First; k <= shown.Last; ++k) {
        const long double shift = TShownTurns::Shift(k);
        for (int32_t f = 0; f < Vector.Count(); ++f) {
            const idl::TFeature& feature = *Vector.GetFeature(f);
            bool penDown = false;
            TMapPoint previous;
            for (int32_t i = 0; i < feature.Count(); ++i) {
                if (View.ShouldStop())
                    return false;
                const idl::TGeoPoint& p = feature.GetPoint(i);
                if (p.X() == 0.0f && p.Y() == 0.0f) {
                    // A (0, 0) point separates the pieces of a feature.
                    line.Flush();
                    penDown = false;
                    continue;
                }
                const TMapPoint mapPt(p.X(), p.Y());
                if (penDown && i > 0 && system.Wraps(previous, mapPt)) {
                    line.Flush();
                    penDown = false;
                }
                previous = mapPt;
                const TMapPoint world = system.ToWorldPoint(mapPt);
                if (!penDown)
                    line.Flush();
                QPoint px;
                if (!toPixel.Map(world.X + shift, world.Y, px)) {
                    // The line breaks where a point has no pixel.
                    line.Flush();
                    penDown = false;
                    continue;
                }
                line.Add(px);
                penDown = true;
            }
            line.Flush();
        }
    }
    return true;
}

TBufferDrawRoutine TVectorFileLayer::CreateDrawRoutine()
{
    std::shared_ptr<const idl::TVector> file = FVectorFile;
    const trv::TColor32 color = Color();
    return [file, color](const TBufferRenderView& View, QImage& Bitmap) {
        if (file)
            DrawVectorFile(*file, color, View, Bitmap);
    };
}

void TVectorFileLayer::CreateLegendComponent()
{
    TBaseShapeLayer::CreateLegendComponent();
    auto* comp = TVectorFileLayerLegendControl::CreateComp(nullptr, trv::TColorConvert::ToColor(Color()));
    const QPointer<TVectorFileLayer> self(this);
    comp->SetOnColorChanged([self](QObject*, trv::TColor Value) {
        if (!self)
            return;
        const trv::TColor32 color = trv::TColorConvert::ToARGB(Value);
        // The same colour still drops the buffer, so the layer draws afresh.
        if (color == self->Color())
            self->Invalidate(true);
        else
            self->SetColor(color);
    });
    SetLegendComponent(comp);
}

TLayerOptionFlags TVectorFileLayer::GetLayerOptionFlags() const
{
    TLayerOptionFlags flags = TBaseShapeLayer::GetLayerOptionFlags();
    flags.Include(lofDuplicate);
    return flags;
}

std::unique_ptr<TBaseLayerManagerLayer>
TVectorFileLayer::Duplicate(const ILayerManagerPtr& LayerManager) const
{
    auto copy = std::make_unique<TVectorFileLayer>(LayerManager);
    UpdateDuplicateBaseShapeLayer(*copy);
    if (FVectorFile)
        copy->SetVectorFile(idl::TVector::Open(FVectorFile->FileName));
    return copy;
}

} // namespace gpn
