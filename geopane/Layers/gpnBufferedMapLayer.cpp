#include "gpnBufferedMapLayer.h"

#include "trvBackgroundPool.h"
#include "trvMainThread.h"
#include "trvMemoryPolicy.h"
#include "trvThreadPool.h"

#include <QFont>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QPainter>

#include <exception>

namespace gpn {

namespace {
Q_LOGGING_CATEGORY(lcRender, "geopane.render")
}

TBufferedBitmap::TBufferedBitmap(const QSize& Size, const TMapArea& AMapArea)
    : Bitmap(Size, QImage::Format_ARGB32), MapArea(AMapArea)
{
    // A map-sized bitmap is megabytes: its pages are readied in one call
    // rather than faulted in one by one by the fill.
    trv::PrepareLargeBlock(Bitmap.bits(), size_t(Bitmap.sizeInBytes()));
    Bitmap.fill(0);
}

std::unique_ptr<TBufferedBitmap> CreateBufferedBitmap(const QSize& Size, const TMapArea& MapArea)
{
    return std::make_unique<TBufferedBitmap>(Size, MapArea);
}

trv::IExecutor& RenderPool()
{
    return trv::BackgroundPool();
}

trv::IExecutor& RenderExecutor(const std::shared_ptr<trv::IExecutor>& Given)
{
    return Given ? *Given : RenderPool();
}

// One render. Cancel is the only field the pool thread and the main thread
// share; Layer is read on the main thread only, and only while the render is
// not cancelled (the layer cancels its render when it goes).
struct TBufferedMapLayer::TRender
{
    std::shared_ptr<trv::ICancellationToken> Cancel = trv::TCancellationTokenFactory::GetObject();
    TBufferedMapLayer* Layer = nullptr;
    QSize ViewSize;
    TMapArea VisibleArea;
    IWorldSystemPtr WorldSystem;
    // Owned by the render: the world its view converts through.
    std::unique_ptr<TWorld> World;
    TWorldViewportLocal Local;
    TBufferDrawRoutine Draw;
};

TBufferedMapLayer::TBufferedMapLayer(const ILayerManagerPtr& LayerManager)
    : TBaseLayerManagerLayer(LayerManager)
{}

TBufferedMapLayer::~TBufferedMapLayer()
{
    CancelRender();
}

void TBufferedMapLayer::CancelRender()
{
    if (FCurrentRender) {
        FCurrentRender->Cancel->Cancel();
        FCurrentRender.reset();
    }
}

void TBufferedMapLayer::Invalidate()
{
    TBaseLayerManagerLayer::Invalidate();
}

void TBufferedMapLayer::Invalidate(bool ClearBuffer)
{
    if (ClearBuffer) {
        FBufferedBitmap.reset();
        CancelRender();
    }
    Invalidate();
}

void TBufferedMapLayer::SetBufferedBitmap(std::unique_ptr<TBufferedBitmap> Buffer)
{
    FBufferedBitmap = std::move(Buffer);
    Invalidate();
}

void TBufferedMapLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseLayerManagerLayer::Paint(World, Viewport, Canvas);
    PaintBuffer(Viewport, Canvas);
    if (!FRenderError.isEmpty())
        PaintRenderError(Canvas);
}

void TBufferedMapLayer::PaintBuffer(const TWorldViewport& Viewport, QPainter& Canvas)
{
    const QSize ViewSize = Viewport.ViewSize();
    const TMapArea Visible = Viewport.GetVisibleMapArea();
    if (FBufferedBitmap) {
        const TBufferedBitmap& B = *FBufferedBitmap;
        if (B.MapArea.Equals(Visible) && B.Bitmap.size() == ViewSize) {
            Canvas.drawImage(QPoint(0, 0), B.Bitmap);
            // A render still running is of another view (the map came back).
            CancelRender();
            return;
        }
        // Moved and scaled to where its area lies now: pixel k of the buffer
        // starts k buffer pixels from the area's top-left corner.
        const TMapPoint P1 = Viewport.MapPointToPoint(B.MapArea.GetTopLeft());
        const TMapPoint P2 = Viewport.MapPointToPoint(B.MapArea.GetBottomRight());
        const int W = B.Bitmap.width();
        const int H = B.Bitmap.height();
        const long double SX = W > 1 ? (P2.X - P1.X) / (W - 1) : 1;
        const long double SY = H > 1 ? (P2.Y - P1.Y) / (H - 1) : 1;
        Canvas.drawImage(QRectF(double(P1.X), double(P1.Y), double(SX * W), double(SY * H)), B.Bitmap);
    }
    // A render of this very view is on its way: let it arrive.
    const TRender* R = FCurrentRender.get();
    if (R && R->ViewSize == ViewSize && R->VisibleArea.Equals(Visible) && Viewport.World() &&
        R->WorldSystem == Viewport.World()->WorldSystem())
        return;
    // The repaint a failed render asked for shows its message; the next one
    // tries again. So a failure that stays does not redraw in a loop.
    if (FRetryHeld) {
        FRetryHeld = false;
        return;
    }
    RenderBuffer(ViewSize, Visible, Viewport.GetLocal());
}

QString TBufferedMapLayer::RenderFailureText() const
{
    if (FRenderError.isEmpty())
        return QString();
    const QString Name = LayerName().isEmpty() ? GetLayerTypeName() : LayerName();
    return QStringLiteral("Could not draw %1: %2").arg(Name, FRenderError);
}

void TBufferedMapLayer::PaintRenderError(QPainter& Canvas) const
{
    // One line in the map's top-left corner, on a pale box so that it reads
    // over any map colour.
    const QString Text = RenderFailureText();
    Canvas.save();
    Canvas.setFont(QFont(QStringLiteral("Tahoma"), 8));
    const QFontMetrics Metrics(Canvas.font());
    const QRect TextRect(RenderErrorMargin, RenderErrorMargin,
                         Metrics.horizontalAdvance(Text) + 2 * RenderErrorPadding,
                         Metrics.height() + 2 * RenderErrorPadding);
    Canvas.fillRect(TextRect, QColor::fromRgb(RenderErrorBackground));
    Canvas.setPen(QColor(160, 0, 0));
    Canvas.drawText(TextRect.adjusted(RenderErrorPadding, RenderErrorPadding, 0, 0),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    Canvas.restore();
}

void TBufferedMapLayer::RenderBuffer(const QSize& ViewSize, const TMapArea& VisibleArea,
                                     const TWorldViewportLocal& Local)
{
    CancelRender();
    if (!Local.World || ViewSize.isEmpty())
        return;
    auto Render = std::make_shared<TRender>();
    Render->Layer = this;
    Render->ViewSize = ViewSize;
    Render->VisibleArea = VisibleArea;
    Render->WorldSystem = Local.World->WorldSystem();
    Render->World = std::make_unique<TWorld>(Render->WorldSystem);
    Render->Local = TWorldViewportLocal(Render->World.get(), Local.Scale, Local.Translation);
    Render->Draw = CreateDrawRoutine();

    FCurrentRender = Render;
    const bool Queued =
        RenderExecutor(FRenderExecutor).Execute([Render] { RunRender(Render); }, Render->Cancel);
    if (!Queued)
        FCurrentRender.reset(); // the program is ending
}

void TBufferedMapLayer::RunRender(const std::shared_ptr<TRender>& Render)
{
    TBufferRenderView View;
    View.ViewSize = Render->ViewSize;
    View.VisibleArea = Render->VisibleArea;
    View.Local = Render->Local;
    View.ShouldStop = [Cancel = Render->Cancel.get()] { return Cancel->IsCancelled(); };
    if (View.ShouldStop())
        return;

    std::shared_ptr<TBufferedBitmap> Buffer = CreateBufferedBitmap(View.ViewSize, View.VisibleArea);
    QString Failure;
    try {
        if (Render->Draw)
            Render->Draw(View, Buffer->Bitmap);
    } catch (const std::exception& E) {
        Failure = QString::fromUtf8(E.what());
    } catch (...) {
        Failure = QStringLiteral("an exception of unknown type");
    }
    if (View.ShouldStop())
        return;
    if (!Failure.isEmpty())
        Buffer.reset();
    // Queued: the worker never waits for the main thread. The render's
    // cancel mark, read on the main thread, says whether its layer is still
    // there and still wants this drawing.
    trv::QueueToMainThread([Render, Buffer, Failure] {
        if (Render->Cancel->IsCancelled())
            return;
        TBufferedMapLayer* Layer = Render->Layer;
        if (Layer->FCurrentRender != Render)
            return;
        Layer->FCurrentRender.reset();
        if (Buffer) {
            Layer->FRenderError.clear();
            Layer->FRetryHeld = false;
            Layer->SetBufferedBitmap(std::make_unique<TBufferedBitmap>(std::move(*Buffer)));
            return;
        }
        Layer->FRenderError = Failure;
        Layer->FRetryHeld = true;
        qCWarning(lcRender).noquote() << Layer->RenderFailureText();
        Layer->Invalidate();
    });
}

} // namespace gpn
