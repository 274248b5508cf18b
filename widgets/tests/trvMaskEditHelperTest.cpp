/*
 * Drives a date helper bound to a QLineEdit and checks what it reads from and writes to the
 * field's text. The text is interpreted through the global format settings, so the fixture first
 * sets day/month/year order and a slash. One test replaces those settings for each case and binds
 * a helper to a field of its own.
 */
#include "trvMaskEditHelper.h"

#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using namespace trw;

namespace {

struct MaskEditFixture : public ::testing::Test
{
    void SetUp() override
    {
        trv::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        trv::FormatSettings().DateSeparator = '/';
        Edit.setInputMask("99/99/9999;_");
    }
    // Built before SetUp runs, so it exists before the global format settings are changed.
    trv::TFormatSettingsGuard Guard;
    QLineEdit Edit;
    TMaskEditDateHelper Helper{Edit};
};

} // namespace

TEST_F(MaskEditFixture, TypedDatesReadThroughTheMask)
{
    QTest::keyClicks(&Edit, "05032013");
    EXPECT_EQ(Edit.text(), "05/03/2013");
    EXPECT_TRUE(Helper.IsValidDateString());
    EXPECT_EQ(Helper.GetDate(), trv::EncodeDate(2013, 3, 5));
    const TDecodedDate D = Helper.GetDecodedDate();
    EXPECT_EQ(D.Year, 2013);
    EXPECT_EQ(D.Month, 3);
    EXPECT_EQ(D.Day, 5);
    // January and February give 31 + 28 days, plus 5 in March.
    EXPECT_EQ(Helper.GetJulian(), 64);
}

TEST_F(MaskEditFixture, AnIncompleteMaskIsNoDate)
{
    QTest::keyClicks(&Edit, "0503");
    EXPECT_FALSE(Helper.IsValidDateString());
    try {
        Helper.GetDate();
        ADD_FAILURE() << "no exception";
    } catch (const trv::Exception& E) {
        EXPECT_EQ(E.Message(), "\"" + Edit.text() + "\" is not a valid date string");
        EXPECT_TRUE(E.Message().startsWith('"'));
    }
}

TEST_F(MaskEditFixture, ImpossibleDatesLeaveTheTextAlone)
{
    Helper.SetDate(2012, 6, 1);
    // June 1 went in first so that a partial write of either refused date would show.
    EXPECT_THROW(Helper.SetDate(2013, 2, 30), trv::EConvertError);
    EXPECT_EQ(Edit.text(), "01/06/2012");
    EXPECT_THROW(Helper.SetDate(QStringLiteral("31/04/2012")), trv::Exception);
    EXPECT_EQ(Edit.text(), "01/06/2012");
}

TEST_F(MaskEditFixture, YearShortcutsAndFormats)
{
    // The slash in Format stands for Separator: yyyy/mm/dd with '-' writes 2012-12-31. A single d
    // or m drops the leading zero, hence 1.1.1999.
    struct Case
    {
        QString Format;
        QChar Separator;
        QString Mask;
        QString Last2012;
        QString First1999;
    } Cases[] = {
        {"dd/mm/yyyy", '/', "99/99/9999;_", "31/12/2012", "01/01/1999"},
        {"mm/dd/yyyy", '/', "99/99/9999;_", "12/31/2012", "01/01/1999"},
        {"yyyy/mm/dd", '-', "9999-99-99;_", "2012-12-31", "1999-01-01"},
        {"d/m/yyyy", '.', "", "31.12.2012", "1.1.1999"},
    };
    for (const Case& C : Cases) {
        trv::FormatSettings().ShortDateFormat = C.Format;
        trv::FormatSettings().DateSeparator = C.Separator;
        QLineEdit Masked;
        Masked.setInputMask(C.Mask);
        TMaskEditDateHelper H(Masked);
        H.SetLastDayOfTheYear(2012);
        EXPECT_EQ(Masked.text(), C.Last2012) << C.Format.toStdString();
        EXPECT_EQ(H.GetDate(), trv::EncodeDate(2012, 12, 31));
        H.SetFirstDayOfTheYear(1999);
        EXPECT_EQ(Masked.text(), C.First1999) << C.Format.toStdString();
        // A text in the format is rewritten in it.
        H.SetDate(C.Last2012);
        EXPECT_EQ(Masked.text(), C.Last2012);
    }
}

TEST_F(MaskEditFixture, DayOfTheYearIgnoresLeapDays)
{
    // 2012 and 2000 are leap years, 2011 and 1900 are not, yet March 1 is 31 + 28 + 1 = 60 in all
    // four.
    for (const int Year : {2011, 2012, 2000, 1900}) {
        Helper.SetDate(Year, 3, 1);
        EXPECT_EQ(Helper.GetJulian(), 60) << Year;
    }
    Helper.SetDate(2012, 2, 29);
    // February 29 has no number in this count, so asking for one throws.
    EXPECT_THROW(Helper.GetJulian(), trv::Exception);
    Helper.SetDate(2012, 12, 31);
    EXPECT_EQ(Helper.GetJulian(), 365);
}
