#include "gpnBufferedMapLayer.h"

#include "trvMainThread.h"
#include "trvThreadPool.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>

namespace gpn {

namespace {
Q_LOGGING_CATEGORY(lcRender, "geopane.render")
}

TBufferedBitmap::TBufferedBitmap(const QSize& Size, const TMapArea& AMapArea)
    : Bitmap(Size, QImage::Format_ARGB32), MapArea(AMapArea)
{
    Bitmap.fill(0);
}

std::unique_ptr<TBufferedBitmap> CreateBufferedBitmap(const QSize& Size, const TMapArea& MapArea)
{
    return std::make_unique<TBufferedBitmap>(Size, MapArea);
}

trv::TThreadPool& RenderPool()
{
    // Threads may still be drawing when the process ends: never freed. More
    // threads than cores only share them; renders beyond wait their turn.
    static trv::TThreadPool* Pool = [] {
        auto* pool = new trv::TThreadPool(trv::tpNormal, 0);
        pool->SetMaxThreads(std::max(1, QThread::idealThreadCount()));
        return pool;
    }();
    return *Pool;
}

// One render. Cancelled is the only field the pool thread and the main
// thread share; Layer is read on the main thread only, and only while the
// render is not cancelled (the layer cancels its render when it goes).
struct TBufferedMapLayer::TRender
{
    std::atomic<bool> Cancelled{false};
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
        FCurrentRender->Cancelled = true;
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
    RenderBuffer(ViewSize, Visible, Viewport.GetLocal());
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
    RenderPool().Queue([Render](trv::TThreadPoolThread* Sender) {
        // The pool thread's own stop (its end) counts too.
        if (Sender->ShouldStop())
            Render->Cancelled = true;
        RunRender(Render);
    });
}

void TBufferedMapLayer::RunRender(const std::shared_ptr<TRender>& Render)
{
    TBufferRenderView View;
    View.ViewSize = Render->ViewSize;
    View.VisibleArea = Render->VisibleArea;
    View.Local = Render->Local;
    TRender* R = Render.get();
    View.ShouldStop = [R] { return R->Cancelled.load(); };
    if (View.ShouldStop())
        return;

    std::shared_ptr<TBufferedBitmap> Buffer = CreateBufferedBitmap(View.ViewSize, View.VisibleArea);
    try {
        if (Render->Draw)
            Render->Draw(View, Buffer->Bitmap);
    } catch (const std::exception& E) {
        qCWarning(lcRender) << "Drawing a layer's buffer failed:" << E.what();
        Buffer.reset();
    } catch (...) {
        qCWarning(lcRender) << "Drawing a layer's buffer failed";
        Buffer.reset();
    }
    if (View.ShouldStop())
        return;
    // Queued: the worker never waits for the main thread. The render's
    // cancel mark, read on the main thread, says whether its layer is still
    // there and still wants this drawing.
    trv::QueueToMainThread([Render, Buffer] {
        if (Render->Cancelled)
            return;
        TBufferedMapLayer* Layer = Render->Layer;
        if (Layer->FCurrentRender != Render)
            return;
        // A failed render is forgotten too, so a later paint tries again.
        Layer->FCurrentRender.reset();
        if (Buffer)
            Layer->SetBufferedBitmap(std::make_unique<TBufferedBitmap>(std::move(*Buffer)));
    });
}

} // namespace gpn
