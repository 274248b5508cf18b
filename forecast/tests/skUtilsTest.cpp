/*
 * Checks the no-data test for grid values and the conversion of publication dates to and from day
 * numbers, in which the whole part is the day and the fraction the time.
 */
#include "skUtils.h"

#include "trvSysUtils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace sk;

namespace {

// Days are counted from 30 December 1899, so 1 January 1900 is day 2; earlier dates are negative.
double DateDays(int y, int m, int d)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

TEST(SkUtils, NoDataIsAtOrBelowTheFlagOrNaN)
{
    EXPECT_TRUE(IsNODATA(-9990.0f));
    EXPECT_TRUE(IsNODATA(-9999.0f));
    EXPECT_FALSE(IsNODATA(-9989.99f));
    EXPECT_FALSE(IsNODATA(0.0f));
    // NaN compares false with every number, so a comparison with the flag alone would miss it.
    EXPECT_TRUE(IsNODATA(std::numeric_limits<float>::quiet_NaN()));
}

TEST(SkUtils, PublicationDates)
{
    EXPECT_EQ(StrToPubDate(QStringLiteral("2013-05-01")), DateDays(2013, 5, 1));
    EXPECT_EQ(StrToPubDate(QStringLiteral("20130501")), DateDays(2013, 5, 1));
    const double now = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    const double got = StrToPubDate(QStringLiteral("NOW"));
    EXPECT_GE(got, now);
    // The upper bound leaves room for a time of day in the result.
    EXPECT_LT(got, now + 1.0 + 1e-6);
    for (const char* bad : {"2013/05/01", "2013-13-01", "201305", "2013050X", ""}) {
        try {
            StrToPubDate(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("PubDate string contains invalid characters")) << bad;
        }
    }
    // 0.75 is 18:00; the time is dropped, not rounded up to the next day.
    EXPECT_EQ(PubDateToStr(DateDays(2013, 5, 1) + 0.75), QStringLiteral("20130501"));
    EXPECT_EQ(PubDateToStr(DateDays(987, 12, 31)), QStringLiteral("09871231"));
}

} // namespace
