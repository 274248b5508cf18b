/*
 * Checks the date helpers in two groups. The first covers TDateTime values, where whole days count
 * from 30 December 1899 and the fraction is the time of day, along with their compact and
 * invariant text forms. The second covers calendar arithmetic on day, month and hour numbers that
 * start at 1, largely on a 365-day year. Cases that change the shared format settings take a guard
 * first, because parsing depends on them.
 */
#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvDateTime.h"
#include "trvDateUtils.h"

#include <gtest/gtest.h>

using namespace trv;
using coretest::MessageOf;

namespace {

// Builds a date field by field without checking it, so callers must pass a real day and month. The
// year is narrowed to 16 bits.
TDateType Date(int d, int m, int y)
{
    TDateType date;
    date.D = TDate(d);
    date.M = TMonth(m);
    date.Y = uint16_t(y);
    return date;
}

} // namespace

TEST(DateTime, EncodesDaysSinceTheEpoch)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 3, 15), 45366.0);
    // 2023 is not a leap year, so February ends on the 28th and encoding throws instead of rolling
    // over to 1 March.
    EXPECT_EQ(MessageOf<EConvertError>([] { EncodeDate(2023, 2, 29); }), "Invalid argument to date encode");
    int y = 0, m = 0, d = 0;
    // The fraction .75 is 18:00 and must not affect the decoded day.
    DecodeDate(45366.75, y, m, d);
    // Packs the three parts into one number, 2024 * 10000 + 3 * 100 + 15, so a single check covers
    // them all.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240315);
    EXPECT_EQ(DateTimeToQDateTime(45366.5), QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(2024, 3, 15), QTime(18, 0))), 45366.75);
}

TEST(DateTime, CompactDateTexts)
{
    const TDateTime march15 = EncodeDate(2024, 3, 15);
    EXPECT_EQ(YYYYMMDDToDate("20240315"), march15);
    EXPECT_EQ(YYYYMMDDToDate("2024-03-15"), march15);

    struct Bad
    {
        const char* Text;
        const char* Message;
    };
    // Each row fails at a different stage: the separators of a ten-character text, then the
    // length, then the calendar, then the digits. In 2024031x the day part is "1x", which is what
    // the message quotes.
    const Bad cases[] = {
        {"2024/03/15", "Invalid YYYY-MM-DD format"},       {"2024-03/15", "Invalid YYYY-MM-DD format"},
        {"240315", "Invalid YYYYMMDD string length"},      {"", "Invalid YYYYMMDD string length"},
        {"20240230", "Invalid argument to date encode"},   {"20241315", "Invalid argument to date encode"},
        {"2024031x", "'1x' is not a valid integer value"},
    };
    for (const Bad& c : cases) {
        EXPECT_EQ(MessageOf([&] { YYYYMMDDToDate(c.Text); }), c.Message) << c.Text;
        // A marker value: the Try variant returns false and must leave its output untouched.
        TDateTime date = 7;
        EXPECT_FALSE(TryYYYYMMDDToDate(c.Text, date)) << c.Text;
        EXPECT_EQ(date, 7);
    }
    TDateTime date = 0;
    EXPECT_TRUE(TryYYYYMMDDToDate("2024-03-15", date));
    EXPECT_EQ(date, march15);
}

TEST(DateTime, InvariantFormatReadsMonthFirst)
{
    TFormatSettingsGuard guard;
    // Set to differ from the invariant separators. The date separator is overridden, but the
    // decimal comma carries through to the result.
    FormatSettings().DateSeparator = QLatin1Char('.');
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const TFormatSettings invariant = TDateTimeHelper::GetInvariantFormatSettings();
    EXPECT_EQ(invariant.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(invariant.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(invariant.ShortDateFormat, "MM/DD/YYYY");
    EXPECT_EQ(invariant.LongTimeFormat, "HH:MM:SS");
    EXPECT_EQ(invariant.DecimalSeparator, QLatin1Char(','));

    EXPECT_EQ(TDateTimeHelper::ParseInvariant("03/15/2024"), EncodeDate(2024, 3, 15));
    // 18:00 is 18/24 = 0.75 of a day; likewise 06:00 below adds 0.25.
    EXPECT_EQ(TDateTimeHelper::ParseInvariant("3/15/2024 18:00:00"), EncodeDate(2024, 3, 15) + 0.75);
    EXPECT_EQ(TDateTimeHelper::ParseInvariant("12/1/2023 06:00"), EncodeDate(2023, 12, 1) + 0.25);
    // Month comes first, so 15 is read as the month and refused rather than swapped with the day.
    EXPECT_THROW(TDateTimeHelper::ParseInvariant("15/03/2024"), EConvertError);
    EXPECT_EQ(MessageOf([] { TDateTimeHelper::ParseInvariant("yesterday"); }),
              "'yesterday' is not a valid date and time");
}

TEST(DateUtils, DaysAndHoursOfTheYear)
{
    EXPECT_EQ(CalcDay(1, 1), 1);
    EXPECT_EQ(CalcDay(31, 12), 365);
    // 31 + 28 + 1 = 60, so the count assumes a year without 29 February.
    EXPECT_EQ(CalcDay(1, 3), 60);
    EXPECT_EQ(CalcHour(1, 1, 1), 1);
    // Hours run from 1 to 24 within a day: 364 * 24 + 24 = 8760.
    EXPECT_EQ(CalcHour(31, 12, 24), 8760);
    const TDateType day60 = DayToDate(60);
    EXPECT_EQ(day60.D, 1);
    EXPECT_EQ(day60.M, 3);
    EXPECT_EQ(day60.Y, 1);
    // Gives the day of the month for a day of the year: day 365 is the 31st, and day 32 is 1
    // February.
    EXPECT_EQ(CalcDate(365), 31);
    EXPECT_EQ(CalcDate(32), 1);
}

TEST(DateUtils, MonthOfADay)
{
    struct Case
    {
        bool Leap;
        int Day;
        int Month;
    };
    // Days past the year's end wrap round, so 366 is January in a common year but December in a
    // leap year, and 730 is December again. Zero and negative days give January.
    const Case cases[] = {{false, 59, 2},   {false, 60, 3},   {false, 365, 12}, {false, 366, 1},
                          {false, 0, 1},    {false, -5, 1},   {false, 1, 1},    {false, 31, 1},
                          {false, 32, 2},   {false, 730, 12}, {true, 60, 2},    {true, 61, 3},
                          {true, 366, 12},  {true, 367, 1},   {true, 335, 11},  {true, 336, 12},
                          {false, 334, 11}, {false, 335, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(CalcMonth(c.Leap, c.Day), c.Month) << "leap " << c.Leap << " day " << c.Day;
}

TEST(DateUtils, MonthOfAnHourStepOrWeek)
{
    // Hour 744 is 31 * 24, the last of January, so 745 opens February.
    EXPECT_EQ(CalcMonthFromHour(false, 744), 1);
    EXPECT_EQ(CalcMonthFromHour(false, 745), 2);
    EXPECT_EQ(CalcMonthFromHour(false, 8760), 12);
    EXPECT_EQ(CalcMonthFromHour(false, 8761), 1);
    EXPECT_EQ(CalcMonthFromHour(true, 8784), 12);
    EXPECT_EQ(CalcMonthFromHour(true, 1440), 2); // day 60 of a leap year
    // Six steps to the hour: 744 * 6 = 4464 closes January. Step 52561 is one past 8760 * 6 and
    // wraps to January.
    EXPECT_EQ(CalcMonthFromTenMinutes(false, 4464), 1);
    EXPECT_EQ(CalcMonthFromTenMinutes(false, 4465), 2);
    EXPECT_EQ(CalcMonthFromTenMinutes(false, 52561), 1);
    EXPECT_EQ(CalcMonthFromTenMinutes(true, 52704), 12);
    EXPECT_EQ(CalcMonthFromWeek(1), 1);
    EXPECT_EQ(CalcMonthFromWeek(52), 12);
    // Week 53 wraps to January, as days past the end do.
    EXPECT_EQ(CalcMonthFromWeek(53), 1);
}

TEST(DateUtils, DaysBetweenInEitherOrder)
{
    struct Case
    {
        TDateType A;
        TDateType B;
        int Days;
    };
    // Years count 365 days even across a leap year: 15 January 2020 to 15 January 2022 gives 730.
    // The last row adds the rest of November, December, a whole year, January and 20 days of
    // February.
    const Case cases[] = {
        {Date(31, 12, 2020), Date(1, 1, 2021), 1},
        {Date(1, 3, 2021), Date(28, 2, 2021), 1},
        {Date(5, 6, 2021), Date(5, 6, 2021), 0},
        {Date(5, 6, 2021), Date(20, 6, 2021), 15},
        {Date(1, 1, 2021), Date(31, 12, 2021), 364},
        {Date(15, 1, 2020), Date(15, 1, 2022), 730},
        {Date(10, 11, 2019), Date(20, 2, 2021), 20 + 31 + 365 + 31 + 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysBetween(c.A, c.B), c.Days)
            << DateToStr(c.A).toStdString() << " " << DateToStr(c.B).toStdString();
        // Swapping the dates must give the same count, never a negative one.
        EXPECT_EQ(DaysBetween(c.B, c.A), c.Days);
    }
}

TEST(DateUtils, DateTextAndTypedDates)
{
    EXPECT_EQ(DateToStr(Date(5, 3, 2024)), "5/3/2024");
    TFormatSettingsGuard guard;
    // The text is read in the order ShortDateFormat sets, so 01/03 is 1 March here.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    FormatSettings().DateSeparator = QLatin1Char('/');
    EXPECT_EQ(MaskEditToJulian("01/03/2023"), 60);
    EXPECT_EQ(MaskEditToJulian("01/03/2024"), 60); // the year plays no part
    EXPECT_EQ(MaskEditToJulian("31/12/1999"), 365);
    // A valid date, yet refused with its own message, since a 365-day numbering has no place for
    // it. 31 February is reported as an invalid date instead.
    EXPECT_EQ(MessageOf([] { MaskEditToJulian("29/02/2024"); }),
              "February 29 is not supported by this function");
    EXPECT_EQ(MessageOf([] { MaskEditToJulian("31/02/2023"); }), "\"31/02/2023\" is not a valid date string");
    EXPECT_EQ(MessageOf([] { MaskEditToJulian("  /  /    "); }), "\"  /  /    \" is not a valid date string");

    // With the month first, 3/1/2023 is again 1 March and gives the same day number, 60.
    FormatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    EXPECT_EQ(MaskEditToJulian("3/1/2023"), 60);
}
