/*
 * Holds a raster layer's rendered image and paints it on the view. A new opacity or colour
 * calculator goes through Invalidate, which drops the image, calls Render and notifies; SetBitmap
 * stores an image and marks the layer ready. Painting takes the pieces the world system makes of
 * the layer's area and maps each to a rectangle of the image and one on the view.
 */
#include "gpnBaseRasterMapLayer.h"

#include "gpnBaseLegendControl.h"
#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace gpn {

TBaseRasterMapLayer::TBaseRasterMapLayer(const ILayerManagerPtr& LayerManager)
    : TBaseLayerManagerLayer(LayerManager)
{}

TBaseRasterMapLayer::~TBaseRasterMapLayer()
{
    // The layer owns its legend component; later, as a panel may still be
    // inside one of its handlers.
    if (TBaseLegendControl* comp = LegendComponent())
        comp->deleteLater();
}

void TBaseRasterMapLayer::SetOpacity(uint8_t Value)
{
    if (Value == FOpacity)
        return;
    FOpacity = Value;
    Invalidate();
}

void TBaseRasterMapLayer::SetColorCalc(const IBaseColorCalculatorPtr& Calc)
{
    // Compares pointers, so another object with equal settings still counts as a change.
    if (Calc == FColorCalc)
        return;
    FColorCalc = Calc;
    Invalidate();
    CreateLegendComponent();
}

void TBaseRasterMapLayer::SetValueRange(const trv::TValueRange& Range)
{
    if (!Range.Equals(FValueRange))
        FValueRange = Range;
    // Runs even when the range is unchanged, so a calculator set after the range can still be
    // given it. Any other kind of calculator is left alone, and nothing is redrawn here.
    if (auto minMax = std::dynamic_pointer_cast<IBaseMinMaxColorCalculator>(FColorCalc))
        SetColorCalc(minMax->Clone(float(FValueRange.Min), float(FValueRange.Max)));
}

void TBaseRasterMapLayer::SetBitmap(std::unique_ptr<QImage> Bitmap)
{
    if (Bitmap && Bitmap.get() == FBitmap.get())
        return;
    FBitmap = std::move(Bitmap);
    if (FBitmap) {
        FBitmap->convertTo(QImage::Format_ARGB32_Premultiplied);
        SetIsReadyToDraw(true);
    }
}

// Drops the image only; TakeBitmap and Invalidate clear the ready flag themselves.
void TBaseRasterMapLayer::DeleteBitmap()
{
    FBitmap.reset();
}

QImage TBaseRasterMapLayer::TakeBitmap()
{
    // Moves the pixels out without copying them. With no image the caller gets a null QImage.
    QImage bitmap = FBitmap ? std::move(*FBitmap) : QImage();
    DeleteBitmap();
    SetIsReadyToDraw(false);
    return bitmap;
}

void TBaseRasterMapLayer::Invalidate()
{
    // Without an image neither Render nor the notification runs, so the first rendering has to be
    // started elsewhere.
    if (!FBitmap)
        return;
    DeleteBitmap();
    // Cleared before Render, because a Render that calls SetBitmap sets the flag again; clearing
    // it afterwards would undo that.
    SetIsReadyToDraw(false);
    Render();
    DoNotifyInvalidated();
}

void TBaseRasterMapLayer::UpdateDuplicateRasterMapLayer(TBaseRasterMapLayer& Target) const
{
    UpdateDuplicateBaseMapLayer(Target);
    // Fields are assigned directly and not through the setters, so Target is neither rendered nor
    // notified here.
    Target.FClimateVariable = FClimateVariable;
    Target.FValueRange = FValueRange;
    if (FColorCalc)
        Target.FColorCalc = FColorCalc->Clone();
}

void TBaseRasterMapLayer::PaintBitmap(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas,
                                      const TMapArea* Within) const
{
    if (!FBitmap || FBitmap->isNull())
        return;
    const IWorldSystemPtr& system = World.WorldSystem();
    const TMapOrientation orientation = system->GetOrientation();
    // The formulas below count columns from Left and rows down from Top, which holds only where X
    // grows to the right and Y upwards.
    if (!(orientation.X > 0 && orientation.Y <= 0))
        throw trv::ENotImplemented(QStringLiteral("Not implemented"));
    const TMapArea& layer = LayerArea().Area;
    const long double layerWidth = std::fabs(layer.GetWidth());
    const long double layerHeight = std::fabs(layer.GetHeight());
    if (layerWidth == 0 || layerHeight == 0)
        return;
    const long double bw = FBitmap->width();
    const long double bh = FBitmap->height();
    // The throw and the early returns come before this, so the save is paired with the restore at
    // the end.
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each piece is painted again on every copy of a world that wraps the
    // view shows, as the shapes are.
    const TShownTurns shown = Viewport.ShownTurns();
    // Piece is taken by value, so the shift does not add up from one copy of the world to the
    // next.
    auto onCopy = [](TMapArea Piece, int64_t Turns) {
        Piece.XTranslate += TShownTurns::Shift(Turns);
        return Piece;
    };
    if (Within) {
        // Pixel X spans X to X + 1 (as Qt paints it).
        QRegion clip;
        for (const TMapArea& piece : system->TranslateArea(*Within))
            for (int64_t k = shown.First; k <= shown.Last; ++k) {
                const TMapArea r = Viewport.GetRect(onCopy(piece, k));
                // A pixel is inside when its centre is: Left 10.2 gives ceil(9.7) = 10 and Right
                // 12.6 gives floor(12.1) = 12, so columns 10 to 12 are kept. Both corners are
                // inclusive, as QRect's two-point constructor expects, hence the <= below.
                const QPoint a(int(std::ceil(r.Left - 0.5L)), int(std::ceil(r.Top - 0.5L)));
                const QPoint b(int(std::floor(r.Right - 0.5L)), int(std::floor(r.Bottom - 0.5L)));
                if (a.x() <= b.x() && a.y() <= b.y())
                    clip += QRect(a, b);
            }
        // Narrows a clip the caller has set instead of replacing it.
        Canvas.setClipRegion(clip, Qt::IntersectClip);
    }
    // A piece of the layer's area drawn at R, its place on the view.
    auto paintPiece = [&](const TMapArea& piece, const TMapArea& r) {
        if (Within) {
            // Where the piece lies, to the fraction of a pixel: Qt colours
            // each pixel whose centre lies on it from the cell under that
            // centre, so each pixel within is coloured from the cell that
            // holds the point there, however small the cells.
            const QRectF target(double(r.Left), double(r.Top), double(r.Right - r.Left),
                                double(r.Bottom - r.Top));
            // The piece's share of the layer, scaled to the image: for a layer from 0 to 360 and
            // an image 720 wide, a piece from 90 to 180 starts at column 180 and is 180 wide.
            const QRectF source(double((piece.Left - layer.Left) / layerWidth * bw),
                                double((layer.Top - piece.Top) / layerHeight * bh),
                                double((piece.Right - piece.Left) / layerWidth * bw),
                                double((piece.Top - piece.Bottom) / layerHeight * bh));
            if (target.isValid() && source.isValid())
                Canvas.drawImage(target, *FBitmap, source);
            return;
        }
        // Without Within, both rectangles use whole pixels. The edges are rounded and the sizes
        // taken as their differences, so pieces that share an edge meet without a gap or an
        // overlap.
        const QPoint a = TMapPoint(r.Left, r.Top).ToPoint();
        const QPoint b = TMapPoint(r.Right, r.Bottom).ToPoint();
        const int32_t left = trv::RoundToInt((piece.Left - layer.Left) / layerWidth * bw);
        const int32_t right = trv::RoundToInt((piece.Right - layer.Left) / layerWidth * bw);
        const int32_t top = trv::RoundToInt((layer.Top - piece.Top) / layerHeight * bh);
        const int32_t bottom = trv::RoundToInt((layer.Top - piece.Bottom) / layerHeight * bh);
        // Drops a piece that rounds to nothing: columns 10.1 to 10.4 both become 10.
        if (right <= left || bottom <= top || b.x() <= a.x() || b.y() <= a.y())
            return;
        Canvas.drawImage(QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y()), *FBitmap,
                         QRect(left, top, right - left, bottom - top));
    };
    for (const TMapArea& piece : system->TranslateArea(layer))
        for (int64_t k = shown.First; k <= shown.Last; ++k)
            paintPiece(piece, Viewport.GetRect(onCopy(piece, k)));
    Canvas.restore();
}

} // namespace gpn
