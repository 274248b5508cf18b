/*
 * Pins the texts of the ref system enum, the year period, two enum ordinals, the exception classes
 * and the control character constants. The ref system rows feed one parameterized test, which
 * compares the value for a row that must read and the message for one that must fail. The other
 * tests stand alone and share no state.
 */
#include "trvType.h"
#include "trvAsciiCodes.h"
#include "trvExceptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace trv;

struct RefSystemRow
{
    QString Text;
    bool Ok;
    // Compared only when Ok is true. A row that must fail still has to fill it, so its rfsXY says
    // nothing about the result.
    TRefSystem Value;
};

class RefSystemText : public testing::TestWithParam<RefSystemRow>
{
};

TEST_P(RefSystemText, ReadsWithoutRegardToCase)
{
    const RefSystemRow& R = GetParam();
    if (R.Ok) {
        EXPECT_EQ(StringToRefSystem(R.Text), R.Value);
        return;
    }
    try {
        StringToRefSystem(R.Text);
        // FAIL records the failure and returns without raising an Exception, so the handler below
        // sees what StringToRefSystem raised.
        FAIL() << "no exception for " << R.Text.toStdString();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Unknown ref system type");
    }
}

// Case is ignored but blanks are not trimmed: "xY" reads as rfsXY, while " xy", "xy " and the
// empty text raise. "Plain" is a second spelling of rfsXY.
INSTANTIATE_TEST_SUITE_P(Table, RefSystemText,
                         testing::Values(RefSystemRow{"latlon", true, rfsLatLon},
                                         RefSystemRow{"LatLon", true, rfsLatLon},
                                         RefSystemRow{"XY", true, rfsXY}, RefSystemRow{"xY", true, rfsXY},
                                         RefSystemRow{"Plain", true, rfsXY}, RefSystemRow{"", false, rfsXY},
                                         RefSystemRow{" xy", false, rfsXY},
                                         RefSystemRow{"lat lon", false, rfsXY},
                                         RefSystemRow{"xy ", false, rfsXY}));

TEST(RefSystemText, WritesLatLonAndXyOnly)
{
    EXPECT_EQ(RefSystemToString(rfsLatLon), "latlon");
    // The second spelling is not kept: "plain" is read as rfsXY and written back as "xy".
    EXPECT_EQ(RefSystemToString(StringToRefSystem("plain")), "xy");
    try {
        // The cast gets a value to the writer that it has no text for; it raises the same message
        // as the reader.
        RefSystemToString(TRefSystem(7));
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Unknown ref system type");
    }
}

TEST(SharedTypes, PeriodKeepsYearsUnordered)
{
    // The start lies after the end on purpose. Create neither swaps nor refuses the years, so
    // users of a period cannot count on FStartYear <= FEndYear.
    const TPeriod P = TPeriod::Create(2020, 1990);
    EXPECT_EQ(P.FStartYear, 2020);
    EXPECT_EQ(P.FEndYear, 1990);
    EXPECT_EQ(std::tuple_size<TTenMinutesData>::value, 52560u);
    EXPECT_EQ(int(tsUpper), 2);
    EXPECT_EQ(int(SON), 3);
}

TEST(ExExceptions, MessageIsTheShortPart)
{
    // The middle argument comes back as both Message and ArgName, so a handler that shows Message
    // alone shows just "Width"; the full sentence has to be taken from Info.
    const EExArgumentException A("DoubleArrayCreateJagged", "Width", "Width must be >= 1");
    EXPECT_EQ(A.Message(), "Width");
    EXPECT_EQ(A.ArgName(), "Width");
    EXPECT_EQ(A.Info(), "Width must be >= 1");
    EXPECT_EQ(A.TypeAndMethod(), "DoubleArrayCreateJagged");

    // Message is built from the item's name, and the third argument does not show up in it.
    const EExObjectNotInitializedException N("TGrid.Load", "Grid", "whatever");
    EXPECT_EQ(N.Message(), "Item not initialized: Grid");
    EXPECT_EQ(N.ItemName(), "Grid");

    const EExException X("DoubleArray1DTo2DArray", "The specified array source is empty");
    EXPECT_EQ(X.Message(), "The specified array source is empty");

    const EExArgumentNilException Nil("XmlUtils.GetRootNode", "XmlDoc");
    EXPECT_EQ(Nil.Message(), "XmlDoc");
    EXPECT_EQ(Nil.TypeAndMethod(), "XmlUtils.GetRootNode");
}

TEST(ExExceptions, CaughtAsThePlatformClasses)
{
    // The same throw is caught as either class, so a handler for EArgumentException placed before
    // one for EArgumentNilException would take it.
    EXPECT_THROW(throw EExArgumentNilException("a", "b"), EArgumentNilException);
    EXPECT_THROW(throw EExArgumentNilException("a", "b"), EArgumentException);
    EXPECT_THROW(throw EExArgumentException("a", "b", "c"), EArgumentException);
    EXPECT_THROW(throw EExObjectNotInitializedException("a", "b", "c"), Exception);
}

TEST(AsciiCodes, Values)
{
    EXPECT_EQ(TAsciiCodes::LF.unicode(), 10);
    EXPECT_EQ(TAsciiCodes::CR.unicode(), 13);
    EXPECT_EQ(TAsciiCodes::Tab.unicode(), 9);
}
