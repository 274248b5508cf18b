#include "nrkWorld.h"
#include "TestSupport.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkNZMGWorldSystem.h"
#include "trvSysUtils.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

using namespace gpn;

namespace {

::testing::AssertionResult PointNear(const TMapPoint& P, long double X, long double Y)
{
    if (P.Equals(TMapPoint(X, Y)) || (std::fabs(double(P.X - X)) < 1e-9 && std::fabs(double(P.Y - Y)) < 1e-9))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << double(P.X) << ", " << double(P.Y) << "), expected ("
                                         << double(X) << ", " << double(Y) << ")";
}

// A lat/lon world seen through a 360 x 180 view at one pixel per degree.
struct LatLonView
{
    TWorld World{TLatLonWorldSystemFactory::GetObject()};
    TWorldViewport Viewport{&World};
    std::vector<std::string> Events;
    std::vector<trv::TEventSubscription> Subscriptions;

    LatLonView()
    {
        Viewport.SetViewSize(QSize(360, 180));
        Viewport.SetTranslation(QPoint(0, 0));
        Subscriptions.push_back(Viewport.OnChanged().Add([this](TWorldViewport* V) {
            Events.push_back("changed " + std::to_string(V->Translation().x()) + "," +
                             std::to_string(V->Translation().y()));
        }));
        Subscriptions.push_back(
            Viewport.OnViewSizeChanged().Add([this](TWorldViewport*) { Events.push_back("size"); }));
    }
};

class OrientedSystem : public TNZMGWorldSystem
{
public:
    explicit OrientedSystem(TMapOrientation O) : FOrientation(O) {}
    TMapOrientation GetOrientation() const override { return FOrientation; }

private:
    TMapOrientation FOrientation;
};

} // namespace

TEST(WorldViewportTest, StartsAtScaleOneWithoutASize)
{
    TWorld World(TLatLonWorldSystemFactory::GetObject());
    TWorldViewport V(&World);
    EXPECT_EQ(V.Scale(), 1);
    EXPECT_EQ(V.Translation(), QPoint(0, 0));
    EXPECT_EQ(V.ViewSize(), QSize(0, 0));
    EXPECT_EQ(V.MinScale(), 0.0001L);
    EXPECT_EQ(V.MaxScale(), 100000);
    EXPECT_FALSE(V.IsPanning());
    ASSERT_EQ(World.Viewports().size(), 1u);
    EXPECT_EQ(World.Viewports()[0], &V);
    {
        TWorldViewport Second(&World);
        EXPECT_EQ(World.Viewports().size(), 2u);
    }
    EXPECT_EQ(World.Viewports().size(), 1u);

    EXPECT_TRUE(
        trvtest::ThrowsWithMessage<trv::EArgumentException>([] { TWorld W(nullptr); }, "WorldSystem"));
    EXPECT_TRUE(
        trvtest::ThrowsWithMessage<trv::EArgumentException>([] { TWorldViewport W(nullptr); }, "World"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>([&] { World.SetWorldSystem(nullptr); },
                                                                    "WorldSystem"));
}

TEST(WorldViewportTest, ConvertsBetweenMapAndPixels)
{
    LatLonView F;
    EXPECT_TRUE(PointNear(F.Viewport.MapPointToPoint({0, 0}), 180, 90));
    EXPECT_TRUE(PointNear(F.Viewport.PointToMapPoint({0, 0}), -180, 90));
    EXPECT_TRUE(PointNear(F.Viewport.PointToMapPoint({359, 179}), 179, -89));
    F.Viewport.SetTranslation(QPoint(10, -20));
    F.Viewport.SetScale(2);
    const TMapPoint P = F.Viewport.MapPointToPoint({172.5L, -41.25L});
    EXPECT_TRUE(PointNear(F.Viewport.PointToMapPoint(P), 172.5L, -41.25L));

    // Pixel size and placement of the whole world.
    const TWorldViewportLocal L = F.Viewport.GetLocal();
    EXPECT_TRUE(PointNear(L.MapPointToPoint({172.5L, -41.25L}), P.X, P.Y));
    EXPECT_EQ(F.Viewport.GetWorldSize().Width, 720);
    EXPECT_EQ(F.Viewport.GetWorldSize().Height, 360);
    const TMapArea R = F.Viewport.GetWorldRect();
    EXPECT_TRUE(PointNear(R.GetTopLeft(), F.Viewport.Translation().x(), F.Viewport.Translation().y()));
    EXPECT_TRUE(PointNear(R.GetBottomRight(), F.Viewport.Translation().x() + 720,
                          F.Viewport.Translation().y() + 360));

    // The snapshot keeps its values when the viewport moves on.
    F.Viewport.SetScale(3);
    EXPECT_TRUE(PointNear(L.MapPointToPoint({172.5L, -41.25L}), P.X, P.Y));
}

TEST(WorldViewportTest, RectsAndVisibleArea)
{
    LatLonView F;
    // Top is the larger latitude; the pixel rectangle has Top the smaller row.
    const TMapArea R = F.Viewport.GetRect(TMapArea(170, 10, 180, -10));
    EXPECT_TRUE(PointNear(R.GetTopLeft(), 350, 80));
    EXPECT_TRUE(PointNear(R.GetBottomRight(), 360, 100));
    // A piece moved across the wrap line is placed by its translated edges.
    TMapArea Piece(180, 10, 190, -10);
    Piece.XTranslate = -360;
    const TMapArea Moved = F.Viewport.GetRect(Piece);
    EXPECT_TRUE(PointNear(Moved.GetTopLeft(), 0, 80));
    EXPECT_TRUE(PointNear(Moved.GetBottomRight(), 10, 100));

    const TMapArea Visible = F.Viewport.GetVisibleMapArea();
    EXPECT_TRUE(PointNear(Visible.GetTopLeft(), -180, 90));
    EXPECT_TRUE(PointNear(Visible.GetBottomRight(), 179, -89));
}

TEST(WorldViewportTest, ZoomToAnAreaAcrossTheWrapLine)
{
    LatLonView F;
    ASSERT_TRUE(F.Viewport.ZoomTo(TMapArea(170, 10, 190, -10)));
    EXPECT_EQ(F.Viewport.Scale(), 9);
    // The right edge (190, i.e. -170) gives way to the world's edge: centre 175.
    EXPECT_TRUE(PointNear(F.Viewport.GetCenter(), 175, 0));
    EXPECT_EQ(F.Viewport.Translation(), QPoint(-3015, -720));
    EXPECT_TRUE(PointNear(F.Viewport.MapPointToPoint({175, 0}), 180, 90));

    const TMapPoint Before = F.Viewport.GetCenter();
    F.Events.clear();
    EXPECT_FALSE(F.Viewport.ZoomTo(TMapArea(5, 10, 5, -10)));
    EXPECT_FALSE(F.Viewport.ZoomTo(TMapArea(5, 10, 6, 10)));
    EXPECT_TRUE(F.Events.empty());
    EXPECT_TRUE(PointNear(F.Viewport.GetCenter(), Before.X, Before.Y));

    // An ordinary area: the tighter axis decides the scale.
    ASSERT_TRUE(F.Viewport.ZoomTo(TMapArea(160, -30, 180, -50)));
    EXPECT_EQ(F.Viewport.Scale(), 9);
    EXPECT_TRUE(PointNear(F.Viewport.GetCenter(), 170, -40));
}

TEST(WorldViewportTest, ZoomToInTheAntimeridianWorld)
{
    TWorld World(TLatLonAntimeridianWorldSystemFactory::GetObject());
    TWorldViewport V(&World);
    V.SetViewSize(QSize(200, 100));
    ASSERT_TRUE(V.ZoomTo(TMapArea(-10, 10, 10, -10)));
    EXPECT_EQ(V.Scale(), 5);
    // -10 becomes 350 and passes 10: the area is cut at the world's east edge.
    EXPECT_TRUE(PointNear(V.GetCenter(), 355, 0));
}

TEST(WorldViewportTest, ScaleLimitsAndTheCentreStays)
{
    LatLonView F;
    struct Case
    {
        long double In, Out;
    } Cases[] = {{1e-9L, 1}, {1e9L, 100000}, {4, 4}, {0.05L, 1}, {1.5L, 1.5L}}; // 1: a turn across
    for (const Case& K : Cases) {
        F.Viewport.SetScale(1);
        F.Viewport.SetCenter({170, -40});
        F.Viewport.SetScale(K.In);
        EXPECT_EQ(F.Viewport.Scale(), K.Out) << double(K.In);
        // Within the half pixel that rounding the translation allows.
        const double Tolerance = 0.5 / double(K.Out) + 1e-9;
        EXPECT_NEAR(double(F.Viewport.GetCenter().X), 170, Tolerance) << double(K.In);
        EXPECT_NEAR(double(F.Viewport.GetCenter().Y), -40, Tolerance) << double(K.In);
    }
    // MinScale is kept but does not bound the scale; MaxScale does.
    F.Viewport.SetMinScale(2);
    F.Viewport.SetScale(1.5L);
    EXPECT_EQ(F.Viewport.Scale(), 1.5L);
    F.Viewport.SetMaxScale(50);
    F.Viewport.SetScale(80);
    EXPECT_EQ(F.Viewport.Scale(), 50);

    // The same value sends nothing; a new one sends OnChanged even when the
    // translation stays.
    F.Events.clear();
    F.Viewport.SetScale(50);
    EXPECT_TRUE(F.Events.empty());
    F.Viewport.SetScale(20);
    ASSERT_FALSE(F.Events.empty());
    EXPECT_EQ(F.Events.back().rfind("changed", 0), 0u);
}

TEST(WorldViewportTest, CentringRoundsPixelsHalfToEven)
{
    LatLonView F;
    // Scales and centres whose pixel offsets fall exactly on halves.
    struct Case
    {
        long double Scale;
        TMapPoint Centre;
        QPoint Translation;
    } Cases[] = {
        {1.25L, {-90, 0}, {180 - 112, 90 - 112}},    // 112.5 -> 112
        {1.75L, {-90, 0}, {180 - 158, 90 - 158}},    // 157.5 -> 158
        {2.25L, {-90, 0}, {180 - 202, 90 - 202}},    // 202.5 -> 202
        {1.25L, {-270, 180}, {180 + 112, 90 + 112}}, // -112.5 -> -112
    };
    for (const Case& C : Cases) {
        F.Viewport.SetScale(C.Scale);
        F.Viewport.SetCenter(C.Centre);
        EXPECT_EQ(F.Viewport.Translation(), C.Translation) << double(C.Scale) << " " << double(C.Centre.X);
    }

    // Without notification the translation changes silently.
    F.Viewport.SetScale(1);
    F.Viewport.SetTranslation(QPoint(0, 0));
    F.Events.clear();
    F.Viewport.SetCenter({20, 0}, false);
    EXPECT_EQ(F.Viewport.Translation(), QPoint(-20, 0));
    EXPECT_TRUE(F.Events.empty());
    F.Viewport.SetCenter({30, 0});
    EXPECT_EQ(F.Events, std::vector<std::string>{"changed -30,0"});
}

TEST(WorldViewportTest, CentringFarOffTheWorldKeepsTheTranslationInRange)
{
    // A huge coordinate (a damaged file zoomed to) saturates the pixel offset;
    // the translation stays within half the integer range instead of wrapping.
    LatLonView F;
    const int32_t Limit = std::numeric_limits<int32_t>::max() / 2;
    for (const long double X : {1e12L, -1e12L, 1e30L}) {
        F.Viewport.SetScale(1000);
        F.Viewport.SetCenter({X, -X});
        const QPoint T = F.Viewport.Translation();
        EXPECT_EQ(std::abs(T.x()), Limit) << double(X);
        EXPECT_EQ(std::abs(T.y()), Limit) << double(X);
        EXPECT_EQ(T.x() < 0, X > 0) << double(X);
    }
}

TEST(WorldViewportTest, PanFromTheOrigin)
{
    LatLonView F;
    EXPECT_FALSE(F.Viewport.PanBy(QPoint(5, 5)));
    F.Viewport.SetTranslation(QPoint(10, 20));
    F.Events.clear();
    F.Viewport.StartPan();
    EXPECT_TRUE(F.Viewport.PanBy(QPoint(5, -5)));
    EXPECT_EQ(F.Viewport.Translation(), QPoint(15, 15));
    // The offset counts from where the pan started, not from the last step.
    EXPECT_TRUE(F.Viewport.PanBy(QPoint(5, -5)));
    EXPECT_EQ(F.Viewport.Translation(), QPoint(15, 15));
    EXPECT_EQ(F.Events, std::vector<std::string>{"changed 15,15"});
    F.Viewport.EndPan();
    EXPECT_FALSE(F.Viewport.PanBy(QPoint(50, 50)));
    EXPECT_EQ(F.Viewport.Translation(), QPoint(15, 15));
}

TEST(WorldViewportTest, ResizingKeepsTheCentreAndNotifiesInOrder)
{
    LatLonView F;
    // Close enough that the wider view stays within a turn.
    F.Viewport.SetScale(2);
    F.Viewport.SetCenter({100, 20});
    F.Events.clear();
    F.Viewport.SetViewSize(QSize(360, 180));
    EXPECT_TRUE(F.Events.empty());
    F.Viewport.SetViewSize(QSize(500, 301));
    ASSERT_EQ(F.Events.size(), 2u);
    EXPECT_EQ(F.Events[1], "size");
    EXPECT_EQ(F.Events[0].rfind("changed", 0), 0u);
    EXPECT_TRUE(PointNear(F.Viewport.GetCenter(), 100, 20));
    EXPECT_TRUE(PointNear(F.Viewport.MapPointToPoint({100, 20}), 250, 150));
}

TEST(WorldViewportTest, AnotherWorldSystemNotifiesEveryViewport)
{
    TWorld World(TLatLonWorldSystemFactory::GetObject());
    TWorldViewport A(&World), B(&World);
    std::vector<TWorldViewport*> Seen;
    const trv::TEventSubscription ChangedSub = A.OnChanged().Add([&](TWorldViewport* V) {
        Seen.push_back(V);
        throw std::runtime_error("a subscriber's error is swallowed");
    });
    const trv::TEventSubscription ChangedSub2 =
        A.OnChanged().Add([&](TWorldViewport* V) { Seen.push_back(V); });
    const trv::TEventSubscription ChangedSub3 =
        B.OnChanged().Add([&](TWorldViewport* V) { Seen.push_back(V); });
    World.SetWorldSystem(TLatLonWorldSystemFactory::GetObject());
    EXPECT_TRUE(Seen.empty());
    World.SetWorldSystem(TLatLonAntimeridianWorldSystemFactory::GetObject());
    EXPECT_EQ(Seen, (std::vector<TWorldViewport*>{&A, &A, &B}));
    EXPECT_EQ(World.WorldSystem(), TLatLonAntimeridianWorldSystemFactory::GetObject());
    EXPECT_TRUE(PointNear(A.PointToMapPoint({0, 0}), 0, 90));
}

TEST(WorldViewportTest, OnlyNorthUpSystemsConvert)
{
    struct Case
    {
        TMapOrientation Orientation;
        const char* Message;
    } Cases[] = {{{0, -1}, "MapPointToPoint Orientation.X < 0"},
                 {{-1, -1}, "MapPointToPoint Orientation.X < 0"},
                 {{1, 1}, "MapPointToPoint Orientation.Y > 0"}};
    for (const Case& C : Cases) {
        TWorld World(std::make_shared<OrientedSystem>(C.Orientation));
        TWorldViewport V(&World);
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::ENotImplemented>(
            [&] {
                V.MapPointToPoint({2000000, 6000000});
            },
            C.Message));
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::ENotImplemented>(
            [&] {
                V.PointToMapPoint({1, 1});
            },
            C.Message));
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::ENotImplemented>(
            [&] {
                V.GetLocal().PointToMapPoint({1, 1});
            },
            C.Message));
    }
}

TEST(WorldViewportTest, AViewportOutlivingItsWorldRefusesToConvert)
{
    auto World = std::make_unique<TWorld>(TLatLonWorldSystemFactory::GetObject());
    TWorldViewport V(World.get());
    World.reset();
    EXPECT_EQ(V.World(), nullptr);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] {
            V.MapPointToPoint({0, 0});
        },
        "The viewport's world no longer exists"));
}

// A view of a world that wraps is at most one turn across, whatever scale
// is asked for and however wide the view grows; a plane world zooms out to
// the floor.
TEST(WorldViewportTest, AViewOfAWorldThatWrapsIsAtMostATurnAcross)
{
    struct Case
    {
        const char* Name;
        IWorldSystemPtr System;
        long double Asked, Scale;
    } cases[] = {
        {"lat/lon, to the floor", TLatLonWorldSystemFactory::GetObject(), 0.0001L, 2},
        {"lat/lon from 0, a little past a turn", TLatLonAntimeridianWorldSystemFactory::GetObject(), 1.9L, 2},
        {"lat/lon, a turn exactly", TLatLonWorldSystemFactory::GetObject(), 2, 2},
        {"lat/lon, closer", TLatLonWorldSystemFactory::GetObject(), 3, 3},
        {"a plane world, to the floor", TNZMGWorldSystemFactory::GetObject(), 0.0001L, 0.0001L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorld world(c.System);
        TWorldViewport view(&world);
        view.SetViewSize(QSize(720, 360));
        view.SetScale(c.Asked);
        EXPECT_EQ(view.Scale(), c.Scale);
        const long double across =
            (view.PointToMapPoint(TMapPoint(720, 0)).X - view.PointToMapPoint({0, 0}).X);
        if (!c.System->Meridian().IsEmpty())
            EXPECT_LE(across, 360);
    }
    // Widened past a turn, the view zooms in to a turn; narrowed, it keeps
    // its scale.
    TWorld world(TLatLonWorldSystemFactory::GetObject());
    TWorldViewport view(&world);
    view.SetViewSize(QSize(720, 360));
    view.SetScale(0.0001L);
    view.SetViewSize(QSize(1080, 360));
    EXPECT_EQ(view.Scale(), 3);
    view.SetViewSize(QSize(360, 360));
    EXPECT_EQ(view.Scale(), 3);
    // A plane world zoomed out to the floor, turned into a world that
    // wraps, zooms in to a turn.
    TWorld plane(TNZMGWorldSystemFactory::GetObject());
    TWorldViewport planeView(&plane);
    planeView.SetViewSize(QSize(720, 360));
    planeView.SetScale(0.0001L);
    ASSERT_EQ(planeView.Scale(), 0.0001L);
    plane.SetWorldSystem(TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(planeView.Scale(), 2);
}

TEST(WorldViewportTest, TheCopiesOfItsWorldAViewShows)
{
    // A 360 x 180 view at Scale pixels a degree, its translation set so
    // that pixel 0 lies at longitude West (the world from -180 or from 0).
    struct Case
    {
        const char* Name;
        bool FromZero;
        long double Scale, West;
        int32_t Reach;
        int64_t First, Last;
    } cases[] = {
        {"the whole world, edge to edge", false, 1, -180, 0, 0, 0},
        {"the whole world from 0, edge to edge", true, 1, 0, 0, 0, 0},
        {"a pixel past its east edge", false, 1, -179, 0, 0, 1},
        {"a pixel past its west edge", true, 1, -1, 0, -1, 0},
        {"inside, within reach of the east edge", false, 4, 80, 41, 0, 1},
        {"inside, reaching just to the east edge", false, 4, 80, 40, 0, 0},
        {"wholly past the east edge", false, 4, 185, 0, 1, 1},
        {"wholly past the west edge of a world from 0", true, 4, -100, 0, -1, -1},
        {"two turns and a half", false, 0.5, -360, 0, -1, 1},
        // Further out than any user goes: the copies nearest the world.
        {"zoomed out to the floor", false, 0.0001L, -1e6L, 0, -32, 32},
        {"panned a hundred turns east", false, 4, 36000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorld world(c.FromZero ? TLatLonAntimeridianWorldSystemFactory::GetObject()
                                : TLatLonWorldSystemFactory::GetObject());
        // A render's snapshot: any scale, below the lowest a viewport keeps
        // to as well.
        const long double left = world.WorldSystem()->Area().Left;
        const TWorldViewportLocal view(&world, c.Scale,
                                       QPoint(int(std::nearbyint(double((left - c.West) * c.Scale))), 0));
        const TShownTurns shown = view.ShownTurns(QSize(360, 180), c.Reach);
        EXPECT_EQ(shown.First, c.First);
        EXPECT_EQ(shown.Last, c.Last);
    }
    // A plane world shows only itself.
    TWorld plane(TNZMGWorldSystemFactory::GetObject());
    TWorldViewport view(&plane);
    view.SetViewSize(QSize(360, 180));
    const TShownTurns shown = view.ShownTurns(1000);
    EXPECT_EQ(shown.First, 0);
    EXPECT_EQ(shown.Last, 0);
}
