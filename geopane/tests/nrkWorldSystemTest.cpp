/*
 * Fixes the behaviour of the three world systems, two in degrees and one in metres, and of the
 * helpers built on them. The two degree systems cover the same globe but cut it at different
 * longitudes, one running from -180 to 180 and the other from 0 to 360, so most tables run the
 * same kind of input through both. The metre system acts as the control that never wraps. Systems
 * are obtained from factories as shared objects and compared by pointer, both here and inside
 * TWorldMapArea. Areas are compared together with their translation, since the same edges with
 * another translation mean another place.
 */
#include "TestSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkNZMGWorldSystem.h"
#include "nrkWorldSystemFactory.h"
#include "trvExceptions.h"

#include <limits>

using namespace gpn;

namespace {

::testing::AssertionResult SameArea(const TMapArea& A, const TMapArea& Expected)
{
    if (A.Equals(Expected))
        return ::testing::AssertionSuccess();
    // ToString leaves the translation out, so it is printed separately; otherwise two areas
    // differing in nothing else would look identical in the failure text.
    return ::testing::AssertionFailure()
           << "got " << A.ToString().toStdString() << " translated by " << double(A.XTranslate) << ","
           << double(A.YTranslate) << ", expected " << Expected.ToString().toStdString() << " translated by "
           << double(Expected.XTranslate) << "," << double(Expected.YTranslate);
}

// Works on its own copy, so the tables can build a shifted area inside an initializer.
TMapArea Translated(TMapArea A, long double XT)
{
    A.XTranslate = XT;
    return A;
}

} // namespace

TEST(WorldSystemTest, FixedValuesOfTheThreeSystems)
{
    struct Case
    {
        IWorldSystemPtr System;
        const char *Name, *Identifier, *Units, *Group;
        TMeridian Meridian;
        TMapArea Area;
    } Cases[] = {
        {TLatLonWorldSystemFactory::GetObject(), "Lat/lon", "latlon", "Degrees", "latlon", TMeridian{mrPrime},
         TMapArea(-180, 90, 180, -90)},
        {TLatLonAntimeridianWorldSystemFactory::GetObject(), "Lat/lon (Antimeridian)", "latlonAntimerdian",
         "Degrees", "latlon", TMeridian{mrAnti}, TMapArea(0, 90, 360, -90)},
        {TNZMGWorldSystemFactory::GetObject(), "New Zealand Map Grid (NZMG)", "nzmg", "Metres", "plane",
         TMeridian{}, TMapArea(1900000, 7000000, 3100000, 5000000)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Identifier);
        ASSERT_TRUE(C.System);
        EXPECT_EQ(C.System->Name(), C.Name);
        EXPECT_EQ(C.System->Identifier(), C.Identifier);
        EXPECT_EQ(C.System->Units(), C.Units);
        EXPECT_EQ(C.System->GetGroup(), C.Group);
        EXPECT_EQ(C.System->Meridian(), C.Meridian);
        EXPECT_TRUE(SameArea(C.System->Area(), C.Area));
        EXPECT_EQ(C.System->GetOrientation().X, 1);
        EXPECT_EQ(C.System->GetOrientation().Y, -1);
        // Y grows upwards while pixel rows grow downwards, hence the -1 above. The second and
        // fourth arguments therefore swap places: 4, the larger, becomes Top and 2 becomes Bottom.
        EXPECT_TRUE(SameArea(C.System->CreateMapArea(1, 2, 3, 4), TMapArea(1, 4, 3, 2)));
    }
}

TEST(WorldSystemTest, FactoriesGiveSingletonsByExactIdentifier)
{
    EXPECT_EQ(TLatLonWorldSystemFactory::GetObject(), TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(TWorldSystemFactory::GetObject("latlon"), TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(TWorldSystemFactory::GetObject("nzmg"), TNZMGWorldSystemFactory::GetObject());
    EXPECT_EQ(TWorldSystemFactory::GetObject("latlonAntimerdian"),
              TLatLonAntimeridianWorldSystemFactory::GetObject());
    // Matching is letter for letter, including case and the exact spelling used above. An unknown
    // identifier gives a null pointer and no exception, so callers have to test the result.
    for (const char* Missing : {"latlonAntimeridian", "LatLon", "NZMG", ""})
        EXPECT_EQ(TWorldSystemFactory::GetObject(Missing), nullptr) << Missing;

    // The order within a group is part of what is checked: the -180 to 180 system comes first. An
    // unknown group, such as "Plane" with a capital, gives an empty list.
    const auto LatLon = TWorldSystemFactory::GetObjects("latlon");
    ASSERT_EQ(LatLon.size(), 2u);
    EXPECT_EQ(LatLon[0], TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(LatLon[1], TLatLonAntimeridianWorldSystemFactory::GetObject());
    const auto Plane = TWorldSystemFactory::GetObjects("plane");
    ASSERT_EQ(Plane.size(), 1u);
    EXPECT_EQ(Plane[0], TNZMGWorldSystemFactory::GetObject());
    EXPECT_TRUE(TWorldSystemFactory::GetObjects("Plane").empty());
}

TEST(WorldSystemTest, TranslateAreaAcrossTheWrapLine)
{
    const auto LL = TLatLonWorldSystemFactory::GetObject();
    const auto AM = TLatLonAntimeridianWorldSystemFactory::GetObject();
    const auto NZ = TNZMGWorldSystemFactory::GetObject();
    // Pieces keep the coordinates they came with; the translation says how far to shift them onto
    // the world. On the first system 170 to 190 is cut at 180, and the part from 180 to 190
    // carries -360, placing it at -180 to -170. On the second, -10 to 10 is cut at 0 and the part
    // already on the world is listed first, although it lies to the right. An area that merely
    // touches the limit, such as 170 to 180, is not cut.
    struct Case
    {
        IWorldSystemPtr System;
        TMapArea In;
        std::vector<TMapArea> Out;
    } Cases[] = {
        {LL,
         TMapArea(170, 10, 190, -10),
         {TMapArea(170, 10, 180, -10), Translated(TMapArea(180, 10, 190, -10), -360)}},
        {LL, TMapArea(185, 10, 190, -10), {Translated(TMapArea(185, 10, 190, -10), -360)}},
        {LL, TMapArea(-10, 10, 10, -10), {TMapArea(-10, 10, 10, -10)}},
        {LL, TMapArea(170, 10, 180, -10), {TMapArea(170, 10, 180, -10)}},
        {AM,
         TMapArea(-10, 10, 10, -10),
         {TMapArea(0, 10, 10, -10), Translated(TMapArea(-10, 10, 0, -10), 360)}},
        {AM, TMapArea(-20, 10, -10, -10), {Translated(TMapArea(-20, 10, -10, -10), 360)}},
        {AM, TMapArea(170, 10, 190, -10), {TMapArea(170, 10, 190, -10)}},
        {NZ, TMapArea(-10, 10, 400, -10), {TMapArea(-10, 10, 400, -10)}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.System->Identifier().toStdString() + " " + C.In.ToString().toStdString());
        // Translation is needed when the area is cut or when its single piece is shifted. Reading
        // Out[0] relies on every row listing at least one piece.
        EXPECT_EQ(C.System->IsTranslationRequired(C.In), C.Out.size() > 1 || C.Out[0].XTranslate != 0);
        const auto Pieces = C.System->TranslateArea(C.In);
        // Has to stop the test on a mismatch, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(Pieces.size(), C.Out.size());
        for (size_t I = 0; I < Pieces.size(); ++I)
            EXPECT_TRUE(SameArea(Pieces[I], C.Out[I])) << I;
    }

    // A piece's own translation pair is kept (Y) or replaced (X).
    TMapArea Shifted(170, 10, 190, -10);
    Shifted.YTranslate = 5;
    const auto Pieces = LL->TranslateArea(Shifted);
    ASSERT_EQ(Pieces.size(), 2u);
    EXPECT_EQ(Pieces[0].YTranslate, 5);
    EXPECT_EQ(Pieces[1].YTranslate, 5);
    EXPECT_EQ(Pieces[1].XTranslate, -360);
}

TEST(WorldSystemTest, WrappingPointsAndAreas)
{
    const auto LL = TLatLonWorldSystemFactory::GetObject();
    const auto AM = TLatLonAntimeridianWorldSystemFactory::GetObject();
    const auto NZ = TNZMGWorldSystemFactory::GetObject();
    // IsWorld is not the same question for all systems. For the degree systems it is true when the
    // point lies past the limit and gets moved, as with 190 becoming -170, and false for 180 or
    // -10. For the metre system it is true when the point lies inside the area, corners included.
    // In these rows ToLocalPoint gives the same point as ToWorldPoint.
    struct Case
    {
        IWorldSystemPtr System;
        TMapPoint In, World;
        bool IsWorld;
    } Cases[] = {
        {LL, {190, 5}, {-170, 5}, true},
        {LL, {180, 5}, {180, 5}, false},
        {LL, {-10, 5}, {-10, 5}, false},
        {AM, {-10, 5}, {350, 5}, true},
        {AM, {0, 5}, {0, 5}, false},
        {AM, {200, 5}, {200, 5}, false},
        {NZ, {2500000, 6000000}, {2500000, 6000000}, true},
        {NZ, {1900000, 5000000}, {1900000, 5000000}, true},
        {NZ, {100, 5}, {100, 5}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.System->Identifier().toStdString() + " " + C.In.ToString().toStdString());
        EXPECT_TRUE(C.System->ToWorldPoint(C.In).Equals(C.World));
        EXPECT_TRUE(C.System->ToLocalPoint(C.In).Equals(C.World));
        EXPECT_EQ(C.System->IsWorldPoint(C.In), C.IsWorld);
    }
    // True when the limit lies between the points: 179 is within the world and 181 beyond it. The
    // points -179 and 179 are far apart but both within, so nothing wraps.
    EXPECT_TRUE(LL->Wraps({179, 0}, {181, 0}));
    EXPECT_FALSE(LL->Wraps({-179, 0}, {179, 0}));
    EXPECT_TRUE(AM->Wraps({-1, 0}, {1, 0}));
    EXPECT_FALSE(NZ->Wraps({0, 0}, {2500000, 6000000}));

    // Each edge on its own.
    EXPECT_TRUE(SameArea(LL->ToWorldArea(TMapArea(170, 10, 190, -10)), TMapArea(170, 10, -170, -10)));
    // Both edges lie past 180 and move together, so Left stays below Right. Where a single edge
    // moves, as with 170 to 190 above or -10 to 10 below, the result has Left greater than Right.
    EXPECT_TRUE(SameArea(LL->ToWorldArea(TMapArea(185, 10, 190, -10)), TMapArea(-175, 10, -170, -10)));
    EXPECT_TRUE(SameArea(AM->ToWorldArea(TMapArea(-10, 10, 10, -10)), TMapArea(350, 10, 10, -10)));
    EXPECT_TRUE(SameArea(NZ->ToWorldArea(TMapArea(-10, 10, 10, -10)), TMapArea(-10, 10, 10, -10)));
}

// A place written either way round the globe, or whole turns further
// round, lies on either lat/lon world where that world measures it.
TEST(WorldSystemTest, APlaceLiesOnTheWorldWhicheverWayItsLongitudeIsWritten)
{
    const auto LL = TLatLonWorldSystemFactory::GetObject();
    const auto AM = TLatLonAntimeridianWorldSystemFactory::GetObject();
    const auto NZ = TNZMGWorldSystemFactory::GetObject();
    // Unlike ToWorldPoint, PlaceOnWorld takes off as many whole turns as needed: 543.44 - 720 =
    // -176.56 on the first system, but 543.44 - 360 = 183.44 on the second. A longitude already
    // within the limits is kept, so -180 and 180 both stay on the first system and 0 and 360 on
    // the second. The 2^32 row checks that large values stay exact: 2^32 leaves 256 after whole
    // turns, and 256 - 360 = -104.
    struct Case
    {
        IWorldSystemPtr System;
        TMapPoint Place;
        std::optional<TMapPoint> Expected;
    } Cases[] = {
        {LL, {-176.56L, -44}, TMapPoint(-176.56L, -44)},
        {LL, {183.44L, -44}, TMapPoint(183.44L - 360, -44)},
        {LL, {285.99L, 40.7L}, TMapPoint(285.99L - 360, 40.7L)},
        {LL, {359.99L, 51.5L}, TMapPoint(359.99L - 360, 51.5L)},
        {LL, {360, 0}, TMapPoint(0, 0)},
        {LL, {180, 0}, TMapPoint(180, 0)},
        {LL, {-180, -90}, TMapPoint(-180, -90)},
        {AM, {-176.56L, -44}, TMapPoint(-176.56L + 360, -44)},
        {AM, {-74.01L, 40.7L}, TMapPoint(-74.01L + 360, 40.7L)},
        {AM, {-0.01L, 51.5L}, TMapPoint(-0.01L + 360, 51.5L)},
        {AM, {-180, 0}, TMapPoint(180, 0)},
        {AM, {0, 90}, TMapPoint(0, 90)},
        {AM, {360, 0}, TMapPoint(360, 0)},
        {NZ, {2500000, 6000000}, TMapPoint(2500000, 6000000)},
        // Whole turns further round, exactly.
        {LL, {540, 0}, TMapPoint(180, 0)},
        {LL, {-180.01L, 0}, TMapPoint(-180.01L + 360, 0)},
        {LL, {543.44L, -44}, TMapPoint(543.44L - 720, -44)},
        {LL, {903.44L, -44}, TMapPoint(903.44L - 1080, -44)},
        {LL, {-536.56L, -44}, TMapPoint(-536.56L + 360, -44)},
        {LL, {-720, 5}, TMapPoint(0, 5)},
        {LL, {0x1p32L, 10}, TMapPoint(256 - 360, 10)},
        {AM, {360.01L, 0}, TMapPoint(360.01L - 360, 0)},
        {AM, {-539.75L, 0}, TMapPoint(-539.75L + 720, 0)},
        {AM, {543.44L, -44}, TMapPoint(543.44L - 360, -44)},
        {AM, {-896.56L, -44}, TMapPoint(-896.56L + 1080, -44)},
        {AM, {-540, 0}, TMapPoint(180, 0)},
        // No place: a longitude not finite or too far out to tell places
        // apart; off the poles; degrees on a plane world.
        {LL, {1e300L, 0}, std::nullopt},
        {AM, {-0x1p33L, 0}, std::nullopt},
        {LL, {std::numeric_limits<long double>::quiet_NaN(), 0}, std::nullopt},
        {AM, {-std::numeric_limits<long double>::infinity(), 0}, std::nullopt},
        {LL, {10, 90.5L}, std::nullopt},
        {AM, {10, -91}, std::nullopt},
        {NZ, {174.76L, -36.85L}, std::nullopt},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.System->Identifier().toStdString() + " " + C.Place.ToString().toStdString());
        const std::optional<TMapPoint> At = PlaceOnWorld(*C.System, C.Place);
        // Must come before the dereference below: once both sides agree, an empty At means that no
        // place was expected and the row is finished.
        ASSERT_EQ(At.has_value(), C.Expected.has_value());
        if (!At)
            continue;
        EXPECT_TRUE(At->Equals(*C.Expected)) << At->ToString().toStdString();
        EXPECT_TRUE(OnWorld(*C.System, *At));
    }
    // A point of the map past the world's edges is off it, where a place
    // written so is on it.
    EXPECT_FALSE(OnWorld(*AM, TMapPoint(-0.01L, 0)));
    EXPECT_FALSE(OnWorld(*LL, TMapPoint(180.01L, 0)));
}

TEST(WorldSystemTest, ConstrainRectClampsToTheWorld)
{
    TMapArea Wide(-500, 500, 500, -500);
    // A translation is not carried into the clamped area. SameArea would notice a leftover 7,
    // because the expected areas have none.
    Wide.XTranslate = 7;
    EXPECT_TRUE(
        SameArea(TLatLonWorldSystemFactory::GetObject()->ConstrainRect(Wide), TMapArea(-180, 90, 180, -90)));
    EXPECT_TRUE(SameArea(TLatLonAntimeridianWorldSystemFactory::GetObject()->ConstrainRect(Wide),
                         TMapArea(0, 90, 360, -90)));
    EXPECT_TRUE(SameArea(TNZMGWorldSystemFactory::GetObject()->ConstrainRect(TMapArea(0, 9e6L, 9e6L, 0)),
                         TMapArea(1900000, 7000000, 3100000, 5000000)));
    // An area that already fits comes back with its edges unchanged.
    const TMapArea Inside(10, 20, 30, -20);
    EXPECT_TRUE(SameArea(TLatLonWorldSystemFactory::GetObject()->ConstrainRect(Inside), Inside));
}

TEST(WorldSystemTest, WorldMapAreaFromAnIdrisiHeader)
{
    // For "latlon" the right edge picks the system: a Maxx of exactly 180 still fits the -180 to
    // 180 world, while 190 needs the 0 to 360 one. "plane" leads to the metre system. The header's
    // coordinates go into the area unshifted, with Maxy as Top and Miny as Bottom.
    struct Case
    {
        const char* RefSystem;
        float Minx, Maxx;
        IWorldSystemPtr Expected;
    } Cases[] = {
        {"latlon", 170, 190, TLatLonAntimeridianWorldSystemFactory::GetObject()},
        {"latlon", 170, 180, TLatLonWorldSystemFactory::GetObject()},
        {"latlon", 181, 185, TLatLonAntimeridianWorldSystemFactory::GetObject()},
        {"plane", 2000000, 2100000, TNZMGWorldSystemFactory::GetObject()},
    };
    for (const Case& C : Cases) {
        idl::TImageHeader H;
        H.SetRefSystem(C.RefSystem);
        H.Minx = C.Minx;
        H.Maxx = C.Maxx;
        // Both latitudes are exact in binary, so the float fields match the long double values
        // expected below.
        H.Miny = -50.5f;
        H.Maxy = -30.25f;
        const TWorldMapArea W(&H);
        EXPECT_EQ(W.WorldSystem, C.Expected) << C.Minx << " " << C.Maxx;
        EXPECT_TRUE(SameArea(W.Area, TMapArea(C.Minx, -30.25L, C.Maxx, -50.5L)));
    }
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EExArgumentNilException>([] { TWorldMapArea W(nullptr); },
                                                                         "IdrisiImageHeader"));
}

TEST(WorldSystemTest, WorldMapAreaNeedsASystemAndComparesItByIdentity)
{
    // Caught by hand because the type and method recorded in the exception are checked along with
    // its message. FAIL covers the case where the constructor returns normally.
    try {
        TWorldMapArea W(TMapArea(1, 2, 3, 4), nullptr);
        FAIL() << "a null world system was accepted";
    } catch (const trv::EExArgumentNilException& E) {
        EXPECT_EQ(E.Message(), "WorldSystemVal");
        EXPECT_EQ(E.TypeAndMethod(), "TWorldMapArea.Create");
    }
    // Equality needs the same edges and the same system object. Separate GetObject calls still
    // match because the factory hands out one shared object; the same edges on the other degree
    // system do not.
    const TWorldMapArea A(TMapArea(1, 2, 3, 4), TLatLonWorldSystemFactory::GetObject());
    EXPECT_TRUE(A.Equals(TWorldMapArea(TMapArea(1, 2, 3, 4), TLatLonWorldSystemFactory::GetObject())));
    EXPECT_FALSE(
        A.Equals(TWorldMapArea(TMapArea(1, 2, 3, 4), TLatLonAntimeridianWorldSystemFactory::GetObject())));
    EXPECT_FALSE(A.Equals(TWorldMapArea(TMapArea(1, 2, 3, 5), TLatLonWorldSystemFactory::GetObject())));
    EXPECT_FALSE(A.Equals(TWorldMapArea()));
}
