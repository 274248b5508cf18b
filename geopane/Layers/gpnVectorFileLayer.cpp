/*
 * Draws the line and polygon features of a shared vector file into an image in a single colour.
 * SetVectorFile takes the file, drops the old picture and rebuilds the legend. CreateDrawRoutine
 * then packs the file and the colour into a routine that calls the static DrawVectorFile, so
 * drawing reads no member of the layer. The legend's colour control leads back to the layer,
 * either to a new colour or to a fresh drawing in the same one.
 */
#include "gpnVectorFileLayer.h"

#include "gpnShapeDrawing.h"
#include "gpnVectorFileLayerLegendControl.h"
#include "idVectorFile.h"
#include "trvGraphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gpn {

void TVectorFileLayer::SetVectorFile(std::shared_ptr<const idl::TVector> Value)
{
    // The pointers are compared, not the contents, so a second object opened from the same file
    // counts as a new file.
    if (Value == FVectorFile)
        return;
    FVectorFile = std::move(Value);
    Invalidate(true);
    CreateLegendComponent();
}

bool TVectorFileLayer::DrawVectorFile(const idl::TVector& Vector, trv::TColor32 Color,
                                      const TBufferRenderView& View, QImage& Bitmap, TShapeDrawWork* Work)
{
    const trm::TLayerType kind = Vector.LayerType;
    if (kind != trm::ltLine && kind != trm::ltPoly)
        return true;
    const IWorldSystem& system = *View.Local.World->WorldSystem();
    const TPixelMapper toPixel(View.Local);
    TPixelCanvas canvas(Bitmap, Color);
    TPolylineBuilder line(canvas);
    // Each feature is drawn on the copies of the world the view shows where
    // its points on the world, moved the copy's turns, meet the view.
    const TViewLongitudes view = View.Local.ViewLongitudes(View.ViewSize, 1);
    for (int32_t f = 0; f < Vector.Count(); ++f) {
        const idl::TFeature& feature = *Vector.GetFeature(f);
        // The range starts inverted, so the first finite x sets both ends: x values 10 and then 4
        // give west 4 and east 10. A feature of separators alone keeps the inverted range.
        long double west = std::numeric_limits<long double>::infinity(), east = -west;
        for (int32_t i = 0; i < feature.Count(); ++i) {
            const idl::TGeoPoint& p = feature.GetPoint(i);
            if (p.X() == 0.0f && p.Y() == 0.0f)
                continue;
            const long double x = system.ToWorldPoint(TMapPoint(p.X(), p.Y())).X;
            // One infinite x would stretch the range without limit, so such points take no part in
            // it.
            if (std::isfinite(x)) {
                west = std::min(west, x);
                east = std::max(east, x);
            }
        }
        const TShownTurns meets = view.Meeting(west, east);
        for (int64_t k = meets.First; k <= meets.Last; ++k) {
            const long double shift = TShownTurns::Shift(k);
            bool penDown = false;
            TMapPoint previous;
            for (int32_t i = 0; i < feature.Count(); ++i) {
                // Asked at each point rather than each feature, so that a long feature can also be
                // stopped midway. Features finished by then stay in the bitmap.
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
                // The wrap test needs the map coordinates of two joined points. With the pen up,
                // previous is either unset or belongs to a finished piece, so it is not consulted.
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
                // Counts the points that got a pixel, once per copy: 5 such points shown on 2
                // copies add 10.
                if (Work)
                    ++Work->Vertices;
            }
            // The last piece of a copy need not be followed by a separator, so it is ended here.
            line.Flush();
        }
    }
    return true;
}

TBufferDrawRoutine TVectorFileLayer::CreateDrawRoutine()
{
    // The routine holds its own reference, so the file lives as long as the routine does, even if
    // the layer takes another file meanwhile. The colour is likewise the one at creation; a later
    // change needs a new routine.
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
    // The guarded pointer turns null when the layer is destroyed, so a colour change arriving
    // after that does nothing.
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
    // The base options go first: SetVectorFile builds the copy's legend, and its swatch takes the
    // colour the copy has at that moment.
    UpdateDuplicateBaseShapeLayer(*copy);
    if (FVectorFile)
        copy->SetVectorFile(idl::TVector::Open(FVectorFile->FileName));
    return copy;
}

} // namespace gpn
