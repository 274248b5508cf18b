/*
 * Tests three text formats: the "$ENVELOPE:type:content" strings put on the clipboard, the short
 * strings for font styles, anchors, sizes and rectangles, and the CSV files of named points. The
 * envelope is checked first as plain text and then through the real clipboard, which the tests
 * share, so each one sets the content it needs before reading. The point lists go through files in
 * a temporary folder, where the exact bytes written are compared before the file is loaded back.
 */
#include "trvClipboardEnvelope.h"
#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvControlStringConversion.h"
#include "trvNamedPoint.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

using namespace trv;
using coretest::MessageOf;
using coretest::WriteBytes;

namespace {

struct EnvelopeParseCase
{
    const char* Name;
    QString Text;
    QString Type;
    QString Content;
};

class EnvelopeParse : public ::testing::TestWithParam<EnvelopeParseCase>
{
};

} // namespace

TEST_P(EnvelopeParse, SplitsTypeAndContent)
{
    // Both start as "stale" so that a row expecting an empty string fails if ParseEnvelope leaves
    // an argument untouched.
    QString type = "stale", content = "stale";
    TClipboardEnvelope::ParseEnvelope(GetParam().Text, type, content);
    EXPECT_EQ(type, GetParam().Type);
    EXPECT_EQ(content, GetParam().Content);
    EXPECT_EQ(TClipboardEnvelope::GetEnvelopeTypeName(GetParam().Text), GetParam().Type);
    EXPECT_EQ(TClipboardEnvelope::GetEnvelopeText(GetParam().Text), GetParam().Content);
}

// The first colon after the prefix ends the type and the rest is content, further colons included:
// "A:b:c" gives "A" and "b:c". Without that colon everything is type and the content is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnvelopeParse,
    ::testing::Values(EnvelopeParseCase{"EmptyContent", "$ENVELOPE:GRADIENT:", "GRADIENT", ""},
                      EnvelopeParseCase{"NoSecondColon", "$ENVELOPE:GRADIENT", "GRADIENT", ""},
                      EnvelopeParseCase{"ColonsInContent", "$ENVELOPE:A:b:c", "A", "b:c"},
                      EnvelopeParseCase{"EmptyType", "$ENVELOPE::x", "", "x"},
                      EnvelopeParseCase{"PrefixOnly", "$ENVELOPE:", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ClipboardEnvelope, TextHelpers)
{
    EXPECT_EQ(TClipboardEnvelope::FormatEenvelope("KEY", "1:2"), "$ENVELOPE:KEY:1:2");
    EXPECT_TRUE(TClipboardEnvelope::HasEnvelope("$ENVELOPE:"));
    // The prefix must match in case and stand at the very start, so lower case or one leading
    // space is enough to reject the text.
    EXPECT_FALSE(TClipboardEnvelope::HasEnvelope("$envelope:A:x"));
    EXPECT_FALSE(TClipboardEnvelope::HasEnvelope(" $ENVELOPE:A:x"));
    EXPECT_EQ(MessageOf([] { TClipboardEnvelope::GetEnvelopeText("$envelope:A:x"); }),
              "Data not in required format");
}

TEST(ClipboardEnvelope, RoundTripOverTheClipboard)
{
    // An empty content still writes the second colon, and Contains() must find the type although
    // there is nothing after it.
    TClipboardEnvelope::SetText("GRADIENT", "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "$ENVELOPE:GRADIENT:");
    EXPECT_TRUE(TClipboardEnvelope::Contains("GRADIENT"));
    EXPECT_FALSE(TClipboardEnvelope::Contains("gradient"));
    EXPECT_EQ(TClipboardEnvelope::GetText("GRADIENT"), "");

    TClipboardEnvelope::SetText("CLASSES", QString::fromUtf8("a:b\r\nÜ"));
    EXPECT_EQ(TClipboardEnvelope::GetText("CLASSES"), QString::fromUtf8("a:b\r\nÜ"));
    // The text is a valid envelope of another type, which gives a different message from text with
    // no envelope at all.
    EXPECT_EQ(MessageOf([] { TClipboardEnvelope::GetText("GRADIENT"); }),
              "Clipboard does not contain correct format");
}

TEST(ClipboardEnvelope, TypeNameWithColonDoesNotSurvive)
{
    // SetText does not escape the type, so "A:B" with "x" becomes "$ENVELOPE:A:B:x" and reads back
    // as type "A" with content "B:x". Type names must therefore be free of colons.
    TClipboardEnvelope::SetText("A:B", "x");
    EXPECT_FALSE(TClipboardEnvelope::Contains("A:B"));
    EXPECT_TRUE(TClipboardEnvelope::Contains("A"));
    EXPECT_EQ(TClipboardEnvelope::GetText("A"), "B:x");
}

TEST(ClipboardEnvelope, ForeignClipboardContent)
{
    // Plain text without the exact prefix counts as badly formatted, while an image, which carries
    // no text, counts as the wrong clipboard format.
    QGuiApplication::clipboard()->setText("$envelope:A:x");
    EXPECT_FALSE(TClipboardEnvelope::Contains("A"));
    EXPECT_EQ(MessageOf([] { TClipboardEnvelope::GetText("A"); }), "Data not in required format");

    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_FALSE(TClipboardEnvelope::Contains("A"));
    EXPECT_EQ(MessageOf([] { TClipboardEnvelope::GetText("A"); }),
              "Clipboard does not contain correct format");

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(TClipboardEnvelope::Contains("A"));
}

TEST(ControlStrings, FontStylesAndAnchors)
{
    EXPECT_EQ(FontStylesToString({}), "");
    // The letters come out in the fixed order B, I, U, S, however the flags were combined.
    EXPECT_EQ(FontStylesToString(fsUnderline | fsBold), "BU");
    EXPECT_EQ(FontStylesToString(fsStrikeOut | fsItalic | fsUnderline | fsBold), "BIUS");
    EXPECT_EQ(StringToFontStyles(""), TFontStyles());
    // Reading takes the letters in any order and skips those it does not know, lower case
    // included; "SBx" gives bold and strikeout.
    EXPECT_EQ(StringToFontStyles("SBx"), fsBold | fsStrikeOut);
    EXPECT_EQ(StringToFontStyles("biu"), TFontStyles());
    EXPECT_EQ(AnchorsToString(akTop | akLeft), "LT");
    EXPECT_EQ(StringToAnchors("b"), TAnchors());
    EXPECT_EQ(StringToAnchors("BRTL"), akLeft | akTop | akRight | akBottom);
    EXPECT_EQ(StringToAnchors("LLxT"), akLeft | akTop);
}

TEST(ControlStrings, SizesAndRectangles)
{
    EXPECT_EQ(SizeToString(QSize(640, 480)), "640,480");
    EXPECT_EQ(StringToSize("640,480"), QSize(640, 480));
    EXPECT_EQ(StringToSize("-3,0"), QSize(-3, 0));
    // Too many numbers give a message of their own, while a missing or non-numeric one raises
    // EConvertError.
    EXPECT_EQ(MessageOf([] { StringToSize("1,2,3"); }), "String is not a valid Size string");
    EXPECT_THROW(StringToSize("1"), EConvertError);
    EXPECT_THROW(StringToSize("1,x"), EConvertError);

    // The four numbers are the corners, not a position and a size. QRect counts the right and
    // bottom edges as inside, so right() must be 5 exactly, with no one taken off.
    const QRect rect = StringToRect("-5,0,5,10");
    EXPECT_EQ(rect.left(), -5);
    EXPECT_EQ(rect.top(), 0);
    EXPECT_EQ(rect.right(), 5);
    EXPECT_EQ(rect.bottom(), 10);
    EXPECT_EQ(RectToString(QRect(QPoint(10, 20), QPoint(110, 70))), "10,20,110,70");
    EXPECT_EQ(RectToString(StringToRect("10,20,110,70")), "10,20,110,70");
    EXPECT_THROW(StringToRect("1,2,3"), EConvertError);
    EXPECT_THROW(StringToRect("1,2,3,4.5"), EConvertError);
}

TEST(NamedPoints, SaveWritesQuotedFieldsWithFourDecimals)
{
    QTemporaryDir dir;
    TNamedPointList list;
    list.append(TNamedPoint(QString::fromUtf8("Öhringen"), 174.76667f, -41.28333f));
    list.append(TNamedPoint("Zero", 0, 0.5f));
    const QString path = dir.filePath("out.csv");
    list.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every field is quoted, numbers too, lines end in CR LF and the name is UTF-8.
    EXPECT_EQ(file.readAll(), QByteArray("\"NAME\",\"LON\",\"LAT\"\r\n"
                                         "\"\xC3\x96hringen\",\"174.7667\",\"-41.2833\"\r\n"
                                         "\"Zero\",\"0.0000\",\"0.5000\"\r\n"));

    TNamedPointList back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Name, QString::fromUtf8("Öhringen"));
    // The file keeps four decimals, so 174.76667 comes back as 174.7667.
    EXPECT_FLOAT_EQ(back[0].X, 174.7667f);
    EXPECT_FLOAT_EQ(back[0].Y, -41.2833f);
}

TEST(NamedPoints, ProcessDecimalSeparatorIsUsed)
{
    // The format settings are shared by the process; the guard keeps the comma from reaching other
    // tests.
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    QTemporaryDir dir;
    TNamedPointList list("Site", "X", "Y");
    list.append(TNamedPoint("A", 1.25f, 2));
    const QString path = dir.filePath("out.csv");
    list.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The quotes keep a decimal comma apart from the comma between fields, so "1,2500" loads as
    // one number.
    EXPECT_EQ(file.readAll(), QByteArray("\"Site\",\"X\",\"Y\"\r\n\"A\",\"1,2500\",\"2,0000\"\r\n"));
    TNamedPointList back("SITE", "x", "y");
    back.LoadFromFile(path);
    ASSERT_EQ(back.size(), 1);
    EXPECT_FLOAT_EQ(back[0].X, 1.25f);
}

TEST(NamedPoints, ColumnsFoundByNameInAnyOrderAndCase)
{
    QTemporaryDir dir;
    TNamedPointList list;
    // This point must be gone after loading, since LoadFromFile replaces the contents of the list.
    list.append(TNamedPoint("old", 9, 9));
    list.LoadFromFile(WriteBytes(dir, "points.csv", "name,lat,lon\nA,-41.5,174.25\n\"B, the second\",1,2\n"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Name, "A");
    // X comes from the "lon" column although "lat" stands first in the file.
    EXPECT_FLOAT_EQ(list[0].X, 174.25f);
    EXPECT_FLOAT_EQ(list[0].Y, -41.5f);
    EXPECT_EQ(list[1].Name, "B, the second");
}

TEST(NamedPoints, LoadFailures)
{
    QTemporaryDir dir;
    TNamedPointList list;
    EXPECT_EQ(
        MessageOf([&] { list.LoadFromFile(WriteBytes(dir, "points.csv", "NAME,LON,LAT,ALT\nA,1,2,3\n")); }),
        "Line 0 does not have the expected number of values.");
    EXPECT_EQ(
        MessageOf([&] { list.LoadFromFile(WriteBytes(dir, "points.csv", "NAME,LON,HEIGHT\nA,1,2\n")); }),
        "Unable to find expected column \"LAT\"");
    EXPECT_THROW(list.LoadFromFile(dir.filePath("missing.csv")), EFOpenError);

    // Points before a bad number stay in the list.
    EXPECT_THROW(list.LoadFromFile(WriteBytes(dir, "points.csv", "NAME,LON,LAT\nA,1,2\nB,x,2\n")),
                 EConvertError);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Name, "A");
}

TEST(NamedPoints, SaveToUncreatableFileFails)
{
    QTemporaryDir dir;
    TNamedPointList list;
    // The parent folders do not exist, and saving does not create them.
    EXPECT_THROW(list.SaveToFile(dir.filePath("no/folder/out.csv")), EFCreateError);
}
