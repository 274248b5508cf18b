/*
 * Query points report their changes to the layer they belong to, which passes them on as events
 * and draws a triangular marker for each point in its list. The tests follow both paths: the order
 * of added, removed and invalidated events through one shared log, and the painted pixels of known
 * map points. The list owns its points, so a raw pointer to one stays usable only until the point
 * is deleted or removed, while Extract hands the ownership back. A point may also live without a
 * layer, and then its setters only store.
 */
#include "gpnInfoQueryPointsLayer.h"
#include "gpnTestMap.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <stdexcept>

using namespace gpn;
using gpntest::TTestMap;

namespace {

using TLog = std::vector<std::string>;

std::string Label(TInfoQueryPoint* P)
{
    return P->PointLabel().toStdString();
}

// Joins a layer to a log of its three events, so a test can check their order across events and
// not just their number. Members are destroyed in reverse order, the layer first, while the log
// and the map still exist.
struct TWatchedLayer
{
    TTestMap Map;
    // Before the layer: its destructor still reports to the log.
    TLog Log;
    // Outlives the layer declared below it, so the handlers are still connected when the layer's
    // destructor reports its points.
    std::vector<trv::TEventSubscription> Subscriptions;
    std::unique_ptr<TInfoQueryPointLayer> Layer = std::make_unique<TInfoQueryPointLayer>(Map.Manager);

    TWatchedLayer()
    {
        // The handlers capture this, so the object has to stay where it was built.
        Subscriptions.push_back(Layer->OnAdded().Add([this](TInfoQueryPointLayer* S, TInfoQueryPoint* P) {
            Log.push_back((S == Layer.get() ? "added " : "added by another ") + Label(P));
        }));
        // The sender cannot be compared with Layer here: during Layer.reset() the unique_ptr
        // already holds null when the destructor reports the removals.
        Subscriptions.push_back(Layer->OnRemoved().Add(
            [this](TInfoQueryPointLayer*, TInfoQueryPoint* P) { Log.push_back("removed " + Label(P)); }));
        Subscriptions.push_back(
            Layer->OnInvalidated().Add([this](TBaseMapLayer*) { Log.push_back("invalidated"); }));
    }

    TInfoQueryPoint* Add(const QString& Label, const TMapPoint& At = TMapPoint(),
                         trv::TColor32 Color = 0xFFFF0000)
    {
        auto P = std::make_unique<TInfoQueryPoint>(Layer.get(), At, Color);
        P->SetPointLabel(Label); // the point tells its layer already
        // Ownership passes to the list and the caller gets a plain pointer. The label is set
        // before this call because the added handler writes it to the log.
        return Layer->Points().Add(std::move(P));
    }
};

} // namespace

TEST(InfoQueryPointLayer, EachChangeOfThePointListIsAnnouncedAndRepaints)
{
    TWatchedLayer W;
    EXPECT_EQ(W.Layer->GetLayerTypeName(), QStringLiteral("Info Query points"));
    TInfoQueryPoint* A = W.Add("a");
    TInfoQueryPoint* B = W.Add("b");
    W.Add("c");
    // Each label set repaints, then each addition is announced and repaints.
    EXPECT_EQ(W.Log, (TLog{"invalidated", "added a", "invalidated", "invalidated", "added b", "invalidated",
                           "invalidated", "added c", "invalidated"}));
    W.Log.clear();

    // Taken keeps B alive, so B can be passed to Extract again below, which then finds nothing,
    // returns null and logs nothing.
    const std::unique_ptr<TInfoQueryPoint> Taken = W.Layer->Points().Extract(B);
    EXPECT_EQ(Taken.get(), B);
    // Remove returns the index the point had. The list goes from a, b, c to a, c, then to c alone,
    // which is why Delete(0) below takes c.
    EXPECT_EQ(W.Layer->Points().Remove(A), 0);
    W.Layer->Points().Delete(0);
    EXPECT_EQ(W.Layer->Points().Count(), 0);
    EXPECT_EQ(W.Layer->Points().Extract(B), nullptr);
    EXPECT_EQ(W.Log,
              (TLog{"removed b", "invalidated", "removed a", "invalidated", "removed c", "invalidated"}));
}

TEST(InfoQueryPointLayer, ARaisingSubscriberDoesNotKeepTheOthersFromBeingTold)
{
    TWatchedLayer W;
    // Drops the log's own added handler too, so no "added a" is expected below.
    W.Layer->OnAdded().Clear();
    const trv::TEventSubscription AddedSub = W.Layer->OnAdded().Add(
        [](TInfoQueryPointLayer*, TInfoQueryPoint*) { throw std::runtime_error("boom"); });
    const trv::TEventSubscription AddedSub2 = W.Layer->OnAdded().Add(
        [&](TInfoQueryPointLayer*, TInfoQueryPoint* P) { W.Log.push_back("second " + Label(P)); });
    W.Add("a");
    // The exception does not reach the caller of Add either: the second handler runs and the
    // repaint still follows.
    EXPECT_EQ(W.Log, (TLog{"invalidated", "second a", "invalidated"}));
}

TEST(InfoQueryPointLayer, DestroyingTheLayerAnnouncesEveryPointStillListed)
{
    TWatchedLayer W;
    W.Add("a");
    W.Add("b");
    W.Log.clear();
    W.Layer.reset();
    // The removals come in list order and, unlike those made through the list, without a repaint
    // after each.
    EXPECT_EQ(W.Log, (TLog{"removed a", "removed b"}));
}

TEST(InfoQueryPointLayer, OnlyARealChangeOfAPointRepaints)
{
    TWatchedLayer W;
    TInfoQueryPoint* P = W.Add("here", TMapPoint(1, 2), 0xFF00FF00);
    W.Log.clear();
    // These three calls set the values the point already has, so the log has to stay empty.
    P->SetColor(0xFF00FF00);
    P->SetPointLabel("here");
    P->SetPoint(TMapPoint(1, 2));
    EXPECT_TRUE(W.Log.empty());
    P->SetColor(0xFF0000FF);
    P->SetPointLabel("there");
    P->SetPoint(TMapPoint(1, 2.5));
    EXPECT_EQ(W.Log, (TLog{"invalidated", "invalidated", "invalidated"}));

    // A point without a layer, or whose layer is gone, just stores.
    TInfoQueryPoint Loose;
    Loose.SetColor(1);
    EXPECT_EQ(Loose.Color(), 1u);
    auto Orphan = W.Layer->Points().Extract(P);
    W.Layer.reset();
    // The point has to have let go of its layer by now, or the next setter would call into a
    // destroyed object.
    EXPECT_EQ(Orphan->Layer(), nullptr);
    Orphan->SetColor(2);
    EXPECT_EQ(Orphan->Color(), 2u);
}

TEST(InfoQueryPoint, LabelOrLocation)
{
    struct TCase
    {
        QString Label;
        TMapPoint Point;
        QString Expected;
    };
    // Coordinates are written x first with three decimals, so -41.2866 becomes -41.287 and zero
    // becomes 0.000. A label such as Kelburn replaces them altogether.
    const std::vector<TCase> Cases{
        {"", TMapPoint(174.77625, -41.2866), "174.776, -41.287"},
        {"", TMapPoint(0, 0), "0.000, 0.000"},
        {"Kelburn", TMapPoint(174.77625, -41.2866), "Kelburn"},
    };
    for (const TCase& C : Cases) {
        TInfoQueryPoint P(nullptr, C.Point, 0);
        P.SetPointLabel(C.Label);
        EXPECT_EQ(P.LabelOrLocation(), C.Expected);
    }
}

TEST(InfoQueryPointLayer, MarksEachPointWithATriangleWhoseTipIsOnIt)
{
    TWatchedLayer W;
    // The view has one pixel per degree: x is 180 + 100 = 280 and y is 90 - 0 = 90. For the next
    // point y is 90 + 41 = 131.
    W.Add("a", TMapPoint(100, 0), 0xFFFF0000);    // pixel (280, 90)
    W.Add("b", TMapPoint(-100, -41), 0xFF0000FF); // pixel (80, 131)
    const QImage Image = W.Map.Paint(*W.Layer);
    struct TProbe
    {
        QPoint At;
        QRgb Expected;
    };
    // With the default size of 20 the first marker's base lies on row 70, so row 66 is clear of
    // it, and row 80 is halfway down, where the triangle is narrower than at its base.
    const std::vector<TProbe> Probes{
        {QPoint(280, 80), qRgb(255, 0, 0)},     // inside, above the tip
        {QPoint(280, 94), qRgb(255, 255, 255)}, // below the tip
        {QPoint(268, 80), qRgb(255, 255, 255)}, // left of the sloping side
        {QPoint(280, 66), qRgb(255, 255, 255)}, // above the base
        {QPoint(80, 121), qRgb(0, 0, 255)},     {QPoint(80, 135), qRgb(255, 255, 255)},
    };
    for (const TProbe& P : Probes)
        EXPECT_EQ(Image.pixel(P.At), P.Expected) << P.At.x() << "," << P.At.y();
}

TEST(InfoQueryPointLayer, TheMarkerOutline)
{
    // The base edge of a marker at (50, 60) of size 20 lies on row 40.
    struct TCase
    {
        bool Translucent;
        int32_t Size;
        int32_t LineWidth;
        int Row;
        int Red; // of the base edge's middle pixel over a white canvas
    };
    // Sizes -1 and 0 both fall back to 20, but a line width of 0 means no outline and only the
    // negative one falls back to 3. Black of alpha 100 leaves 255 * (1 - 100 / 255) = 155 of the
    // red.
    const std::vector<TCase> Cases{
        {true, -1, 3, 40, 155}, // black of alpha 100 over the red fill
        {false, 0, -5, 40, 0},  // opaque black; size 20 and width 3 by default
        {true, 20, 0, 41, 255}, // no outline
        {false, 10, 3, 50, 0},  // a smaller marker's base on row 50
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Row);
        QImage Image(100, 100, QImage::Format_ARGB32);
        Image.fill(Qt::white);
        QPainter P(&Image);
        InfoPointPaint(TMapPoint(50, 60), P, 0xFFFF0000, C.Translucent, C.Size, C.LineWidth);
        P.end();
        // The tolerance of 3 leaves room for rounding in the blending.
        EXPECT_NEAR(qRed(Image.pixel(50, C.Row)), C.Red, 3);
        // Green is 0 in the red fill and under a black outline but 255 on the bare canvas, so this
        // holds wherever the outline runs.
        EXPECT_EQ(qGreen(Image.pixel(50, 55)), 0); // the fill inside
    }
}

TEST(InfoQueryPointLayer, PointsPlacedAtClickedPixelsAreMarkedThere)
{
    // As the map's info mode does: the clicked pixel's map point becomes a
    // query point, on a zoomed and panned view.
    TWatchedLayer W;
    W.Map.Viewport->SetScale(3);
    W.Map.Viewport->SetTranslation(QPoint(-400, -100));
    const std::vector<QPoint> Clicks{QPoint(50, 60), QPoint(300, 170), QPoint(120, 25)};
    for (const QPoint& Click : Clicks)
        W.Layer->Points().Add(std::make_unique<TInfoQueryPoint>(
            W.Layer.get(), W.Map.Viewport->PointToMapPoint(TMapPoint(Click)), 0xFF00A000));
    const QImage Image = W.Map.Paint(*W.Layer);
    for (const QPoint& Click : Clicks) {
        SCOPED_TRACE(Click.x());
        // The tip is on the clicked pixel, so 8 rows up is fill, 0xFF00A000 read as (0, 160, 0),
        // and 5 rows down is background.
        EXPECT_EQ(Image.pixel(Click.x(), Click.y() - 8), qRgb(0, 160, 0));
        EXPECT_EQ(Image.pixel(Click.x(), Click.y() + 5), qRgb(255, 255, 255));
    }
    // The view undone by hand for the second click: 300 plus the pan of 400 is 700, divided by the
    // scale of 3 gives 233 in whole numbers, and less 180 leaves longitude 53.
    EXPECT_EQ(W.Layer->Points()[1]->Point().ToPoint().x(), (300 + 400) / 3 - 180);
}
