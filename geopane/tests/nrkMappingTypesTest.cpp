/*
 * Pins down the arithmetic of map points and areas: text forms, rounding, edge order, translation
 * and the choice of meridian. An area keeps its four edges in whatever order they were given, plus
 * a translation pair that is stored apart from the edges, and many cases check that the two do not
 * leak into one another. Points and areas are taken through text, pixels or edge changes and
 * compared exactly, or through Equals where a tiny difference is allowed. Bad input is expected to
 * raise an exception with a fixed message, except in rounding, which has to give a number for
 * anything.
 */
#include "nrkMappingTypes.h"
#include "TestSupport.h"
#include "idVectorFile.h"
#include "nrkMeridian.h"
#include "trvSysUtils.h"

#include <limits>

using namespace gpn;

namespace {

// Compares exactly, without the tolerance of Equals. The translation defaults to zero, so a call
// that leaves it out still asserts that there is none.
void ExpectArea(const TMapArea& A, long double L, long double T, long double R, long double B,
                long double XT = 0, long double YT = 0)
{
    EXPECT_EQ(A.Left, L);
    EXPECT_EQ(A.Top, T);
    EXPECT_EQ(A.Right, R);
    EXPECT_EQ(A.Bottom, B);
    EXPECT_EQ(A.XTranslate, XT);
    EXPECT_EQ(A.YTranslate, YT);
}

} // namespace

TEST(MapCoordinatesTest, GetOrderRaisesOnEqualValues)
{
    EXPECT_EQ(GetOrder(1, 2), doAsc);
    EXPECT_EQ(GetOrder(2, 1), doDesc);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [] { GetOrder(5, 5); }, "Unable to get order, two location values canot be equal"));
    // Left and Right are both 1, so the X order is undefined, and even asking to change it raises
    // instead of leaving the area alone.
    TMapArea Flat(1, 5, 1, 2);
    EXPECT_THROW(Flat.GetXOrder(), trv::EInvalidOperation);
    EXPECT_THROW(Flat.ChangeXOrder(doAsc), trv::EInvalidOperation);
}

TEST(MapCoordinatesTest, PointTextForms)
{
    EXPECT_EQ(TMapPoint(1, 2).ToString(), "1.000, 2.000");
    EXPECT_EQ(TMapPoint(1, 2).ToString(false), "1.000,2.000");
    // Three decimals, rounded and not cut: 174.0626 becomes 174.063.
    EXPECT_EQ(TMapPoint(-1.25L, 174.0626L).ToString(), "-1.250, 174.063");

    const TMapPoint P(QStringLiteral(" 172.125 , -41.5 "));
    EXPECT_EQ(P.X, 172.125L);
    EXPECT_EQ(P.Y, -41.5L);

    for (const char* Bad : {"1.5,x", "1.5", "1,2,3", "", ",", "1.5,"})
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
            [&] { TMapPoint(QString::fromLatin1(Bad)); }, "Invalid MapPoint string"))
            << Bad;
}

TEST(MapCoordinatesTest, AreaTextForms)
{
    ExpectArea(TMapArea(QStringLiteral("1,2,3,4")), 1, 2, 3, 4);
    ExpectArea(TMapArea(QStringLiteral(" 1 , 2 , 3 , 4 ")), 1, 2, 3, 4);
    for (const char* Bad : {"1,2,3", "1,2,3,4,5", "1,2,,4", "a,2,3,4"})
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
            [&] { TMapArea(QString::fromLatin1(Bad)); }, "Invalid MapArea string"))
            << Bad;

    TMapArea A(170.5L, -10.25L, 190.125L, -40.75L);
    A.XTranslate = -360;
    EXPECT_EQ(A.ToString(), "170.500000,-10.250000,190.125000,-40.750000");
    // The translation pair is not written, so it reads back as zero.
    ExpectArea(TMapArea(A.ToString()), 170.5L, -10.25L, 190.125L, -40.75L);
}

// Written with "." whatever the user's separator; read with "." first and the
// user's separator second.
TEST(MapCoordinatesTest, TextFormsIgnoreTheUsersDecimalSeparator)
{
    trv::TFormatSettingsGuard Guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(';');
    const TMapPoint P(1.5L, -2.25L);
    EXPECT_EQ(P.ToString(), "1.500, -2.250");
    EXPECT_TRUE(TMapPoint(P.ToString()).Equals(P));
    EXPECT_TRUE(TMapPoint(P.ToString(false)).Equals(P));
    const TMapArea A(-180, 90, 180, -90.5L);
    EXPECT_TRUE(TMapArea(A.ToString()).Equals(A));
    // A text from a machine whose separator is the user's still reads.
    const TMapPoint Q(QStringLiteral("1;5, 2;75"));
    // The comma still parts the two coordinates. "1;5" does not read with "." and is then tried
    // with the user's ";", giving 1.5.
    EXPECT_EQ(Q.X, 1.5L);
    EXPECT_EQ(Q.Y, 2.75L);
}

TEST(MapCoordinatesTest, PointConstructorsAndOffset)
{
    const TMapPoint FromPixel(QPoint(3, -4));
    EXPECT_EQ(FromPixel.X, 3);
    EXPECT_EQ(FromPixel.Y, -4);
    const TMapPoint FromGeo(idl::TGeoPoint(1.5f, 0.1f));
    EXPECT_EQ(FromGeo.X, 1.5L);
    // The float is widened as it is, so the result is the value of 0.1f and not the closer 0.1L.
    EXPECT_EQ(FromGeo.Y, static_cast<long double>(0.1f));
    TMapPoint P(1, 2);
    P.Offset(0.5L, -3);
    EXPECT_EQ(P.X, 1.5L);
    EXPECT_EQ(P.Y, -1);
    // Where long double has 80 bits, 1 + 1e-18 differs from 1 by several steps, so Equals needs a
    // tolerance to accept it; a millionth must still count as different.
    EXPECT_TRUE(TMapPoint(1, 2).Equals(TMapPoint(1 + 1e-18L, 2)));
    EXPECT_FALSE(TMapPoint(1, 2).Equals(TMapPoint(1.000001L, 2)));
}

TEST(MapCoordinatesTest, RoundingTakesTheEvenNeighbourAtHalves)
{
    struct Case
    {
        long double In;
        int Out;
    } Cases[] = {{0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {2.4999L, 2}, {2.5001L, 3}};
    for (const Case& C : Cases) {
        EXPECT_EQ(TMapPoint(C.In, -C.In).ToPoint(), QPoint(C.Out, -C.Out)) << double(C.In);
    }
    const trv::TRect R = TMapArea(0.5L, 1.5L, 1.5L, 2.5L).ToRect();
    // The edges 0.5, 1.5, 1.5, 2.5 round one by one to 0, 2, 2, 2, so an area one unit high can
    // turn into a rectangle of no height.
    EXPECT_EQ(R, (trv::TRect{0, 2, 2, 2}));
    // Far beyond the pixel range: saturated, never an undefined conversion.
    EXPECT_EQ(TMapPoint(1e12L, -1e12L).ToPoint(),
              QPoint(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(RoundToInt(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(MapCoordinatesTest, AreaGeometryWhateverTheEdgeOrder)
{
    const TMapArea NorthUp(170, 10, 190, -10);
    const TMapArea PixelRect(10, 20, 30, 60);
    EXPECT_EQ(NorthUp.GetWidth(), 20);
    EXPECT_EQ(NorthUp.GetHeight(), 20);
    EXPECT_TRUE(NorthUp.GetCenter().Equals(TMapPoint(180, 0)));
    EXPECT_TRUE(TMapArea(30, 60, 10, 20).GetCenter().Equals(TMapPoint(20, 40)));
    for (const TMapArea& A : {NorthUp, PixelRect}) {
        // Edges belong to the area, so all four corners count as inside, whichever of Top and
        // Bottom is larger.
        for (const TMapPoint& Corner :
             {A.GetTopLeft(), A.GetBottomRight(), TMapPoint(A.Left, A.Bottom), TMapPoint(A.Right, A.Top)})
            EXPECT_TRUE(A.Contains(Corner));
        EXPECT_FALSE(A.Contains(TMapPoint(A.Left - 0.001L, A.GetCenter().Y)));
        EXPECT_FALSE(A.Contains(TMapPoint(A.GetCenter().X, std::max(A.Top, A.Bottom) + 0.001L)));
    }

    TMapArea S(5, 8, 1, 2);
    S.ChangeXOrder(doAsc);
    S.ChangeYOrder(doDesc);
    ExpectArea(S, 1, 8, 5, 2);
    S.ChangeXOrder(doAsc);
    ExpectArea(S, 1, 8, 5, 2);
    // Left and Top stay put and the opposite edge moves by a signed amount: Right = 1 + 10 = 11
    // and Bottom = 8 - 3 = 5. The height that GetHeight reports is unsigned, as NorthUp shows.
    S.SetWidth(10);
    S.SetHeight(-3);
    ExpectArea(S, 1, 8, 11, 5);

    TMapArea T(1, 2, 3, 4);
    T.XTranslate = -360;
    T.YTranslate = 1;
    EXPECT_TRUE(T.GetTranslatedTopLeft().Equals(TMapPoint(-359, 3)));
    EXPECT_TRUE(T.GetTranslatedBottomRight().Equals(TMapPoint(-357, 5)));
    // Offset moves the edges and leaves the translation pair alone, which is why Equals then fails
    // against the same edges without a translation.
    T.Offset(QPoint(1, -1));
    ExpectArea(T, 2, 1, 4, 3, -360, 1);
    EXPECT_FALSE(T.Equals(TMapArea(2, 1, 4, 3)));
    EXPECT_TRUE(TMapArea().IsZero());
    EXPECT_FALSE(T.IsZero());
}

TEST(MapCoordinatesTest, FloorAndCeilWidensOutward)
{
    // The larger edge of a pair is rounded up and the smaller one down, wherever it sits: 9.5 as
    // Top goes to 10 and -1.5 as Bottom to -2. For equal edges Y goes the other way from X: 2.5
    // and 2.5 give Top 2 and Bottom 3.
    ExpectArea(TMapArea(0.5L, 9.5L, 2.5L, -1.5L).FloorAndCeil(), 0, 10, 3, -2);
    ExpectArea(TMapArea(2.5L, 1.5L, 0.5L, 3.5L).FloorAndCeil(), 3, 1, 0, 4);
    // Equal non-whole X edges take the descending branch: Left ends one above Right.
    ExpectArea(TMapArea(1.5L, 2.5L, 1.5L, 2.5L).FloorAndCeil(), 2, 2, 1, 3);
    TMapArea Moved(0.5L, 0.5L, 1.5L, 1.5L);
    Moved.XTranslate = 360;
    EXPECT_EQ(Moved.FloorAndCeil().XTranslate, 0);
}

TEST(MapCoordinatesTest, Meridians)
{
    const TMeridian Prime{mrPrime}, Anti{mrAnti}, Either{mrPrime, mrAnti}, None;
    EXPECT_EQ(GetMeridian(-0.1L), Prime);
    EXPECT_EQ(GetMeridian(0), Either);
    EXPECT_EQ(GetMeridian(180), Either);
    EXPECT_EQ(GetMeridian(180.1L), Anti);
    // Alone, -10 calls for Prime and 200 for Anti; in a range holding both, the negative end
    // decides.
    EXPECT_EQ(GetMeridian(-10, 200), Prime);
    EXPECT_EQ(GetMeridian(10, 200), Anti);
    EXPECT_EQ(GetMeridian(10, 170), Either);
    EXPECT_EQ(MeridianToStr(Prime), "Prime Meridian");
    EXPECT_EQ(MeridianToStr(Anti), "Anti Meridian");
    EXPECT_EQ(MeridianToStr(Either), "Either");
    EXPECT_EQ(MeridianToStr(None), "N/A");

    // Anti adds 360 to values below 0 and Prime takes 360 from values above 180, so -190 becomes
    // 170 and 200 becomes -160. The limits 0 and 180 suit both and stay. Either and the empty set
    // change nothing.
    struct Case
    {
        long double Value;
        TMeridian Target;
        long double Out;
    } Cases[] = {{-190, Anti, 170},  {190, Prime, -170}, {90, Either, 90},
                 {200, Prime, -160}, {-20, Anti, 340},   {0, Prime, 0},
                 {180, Anti, 180},   {-20, Prime, -20},  {-20, None, -20}};
    for (const Case& C : Cases)
        EXPECT_EQ(TranslateValue(C.Value, C.Target), C.Out) << double(C.Value);
}
