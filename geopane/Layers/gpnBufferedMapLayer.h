#pragma once

// A layer whose content is drawn off the main thread into a bitmap of the
// view's size, on the shared render pool; painting only draws the last
// finished bitmap where its map area now lies. Each new render cancels the
// layer's previous one, and a finished bitmap is installed only while its
// render is still the layer's current one.
//
// A render works on what it was given when it started: the view, a world of
// its own sharing the map's world system, and a drawing routine holding
// shared ownership of the data it reads. So the layer, the map or the data
// may go while it runs. The finished bitmap reaches the main thread by a
// queued hand-over that neither side waits for, dropped when the render was
// cancelled (which the layer does when it goes).
//
// Renders run on the layer's render executor: the render pool unless the
// layer is given another (a test steps through its own, so that it sets the
// order in which renders start, are cancelled, end and arrive).
//
// A render that fails is told on the map itself, as one line over the layer
// ("Could not draw <layer>: <cause>") and once in the log; the repaint it
// asks for shows the line, the next repaint tries again, and a render that
// succeeds takes the line away.

#include "gpnBaseLayerManagerLayer.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

namespace trv {
class IExecutor;
}

namespace gpn {

class TBufferedBitmap
{
public:
    TBufferedBitmap(const QSize& Size, const TMapArea& AMapArea);

    // Transparent (0) where nothing was drawn.
    QImage Bitmap;
    // The map area the bitmap shows: its top-left corner is the top-left
    // pixel's, its bottom-right corner the bottom-right pixel's top-left.
    TMapArea MapArea;
};

// A bitmap of the given size cleared to 0 (fully transparent) for the area.
std::unique_ptr<TBufferedBitmap> CreateBufferedBitmap(const QSize& Size, const TMapArea& MapArea);

// What a drawing routine sees of its render, on the pool thread.
struct TBufferRenderView
{
    QSize ViewSize;
    TMapArea VisibleArea;
    // Conversions of the view; its world is the render's own.
    TWorldViewportLocal Local;
    // True once the render was cancelled (or the pool thread ends): stop
    // drawing; the bitmap is then discarded.
    std::function<bool()> ShouldStop;
};

// Draws the content into Bitmap (the view's size, transparent).
using TBufferDrawRoutine = std::function<void(const TBufferRenderView& View, QImage& Bitmap)>;

// The pool renders run on: the process's one background pool (at most one
// thread per core, closed when the program ends).
trv::IExecutor& RenderPool();
// Given when set, else the render pool: where a layer's renders run.
trv::IExecutor& RenderExecutor(const std::shared_ptr<trv::IExecutor>& Given);

class TBufferedMapLayer : public TBaseLayerManagerLayer
{
public:
    explicit TBufferedMapLayer(const ILayerManagerPtr& LayerManager);
    // Cancels the running render.
    ~TBufferedMapLayer() override;

    // Draws the buffer (one to one when its area is the visible area), then
    // starts a render unless the buffer or the render in flight already
    // shows the visible area.
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    // Makes the map repaint; keeps the buffer.
    void Invalidate() override;
    // With ClearBuffer the buffer is dropped and the running render
    // cancelled first, so a drawing of old content never arrives.
    void Invalidate(bool ClearBuffer);

    const TBufferedBitmap* BufferedBitmap() const { return FBufferedBitmap.get(); }
    // Replaces the buffer and invalidates.
    void SetBufferedBitmap(std::unique_ptr<TBufferedBitmap> Buffer);
    bool IsRendering() const { return bool(FCurrentRender); }
    // Where the layer's renders run from the next one on; null: the render
    // pool.
    void SetRenderExecutor(std::shared_ptr<trv::IExecutor> Executor)
    {
        FRenderExecutor = std::move(Executor);
    }
    // Cancels the current render, if any: it installs nothing.
    void CancelRender();
    // The cause of the last render's failure; empty once a render succeeded.
    const QString& RenderError() const { return FRenderError; }
    // The line the map shows for it; empty without a failure.
    QString RenderFailureText() const;
    // Where the line is painted: its box's top-left corner is at
    // (Margin, Margin), the text Padding inside, the box filled with
    // Background.
    static constexpr int RenderErrorMargin = 4;
    static constexpr int RenderErrorPadding = 3;
    static constexpr QRgb RenderErrorBackground = 0xFFFFFACDu;

protected:
    // Cancels the current render and starts one of the view on the render
    // pool with the routine CreateDrawRoutine gives.
    virtual void RenderBuffer(const QSize& ViewSize, const TMapArea& VisibleArea,
                              const TWorldViewportLocal& Local);
    // Called on the main thread for each render: a routine that owns (or
    // shares) everything it reads, as the layer may change or go meanwhile.
    virtual TBufferDrawRoutine CreateDrawRoutine() = 0;

private:
    struct TRender;
    static void RunRender(const std::shared_ptr<TRender>& Render);
    // Draws the buffer and starts a render when the view needs one.
    void PaintBuffer(const TWorldViewport& Viewport, QPainter& Canvas);
    void PaintRenderError(QPainter& Canvas) const;

    std::unique_ptr<TBufferedBitmap> FBufferedBitmap;
    std::shared_ptr<TRender> FCurrentRender;
    std::shared_ptr<trv::IExecutor> FRenderExecutor;
    QString FRenderError;
    // Set by a failed render: the next paint shows it without a new render.
    bool FRetryHeld = false;
};

} // namespace gpn
