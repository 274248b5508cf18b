/*
 * Checks how an image header is written to documentation text, read from it and copied. Many tests
 * start from one sample header, save it and compare the text with the golden document or load it
 * back through a memory buffer. Others feed hand-written text to the reader to pin its defaults,
 * its tolerance of letter case and its errors. The file tests use a temporary folder to check name
 * lookup and to compare reader and writer with the sample data generator's output.
 */
#include "idlbIdrisiImageHeader.h"
#include "IdrisiImageTestSupport.h"
#include "TestTools.h"
#include "idHeaderUtils.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

#include <gtest/gtest.h>

using namespace idl;
using namespace idltest;

namespace {

// The grid is 3 by 2 cells over X 0 to 3 and Y 0 to 2, so both resolutions come to 1. The colon in
// category "b:c" lets the read-back tests notice a value cut at its own colons. A change here must
// be matched in the golden text.
TImageHeader SampleHeader()
{
    TImageHeader h = MakeHeader(3, 2, 0, 3, 0, 2);
    h.FileTitle = "Test";
    h.RefUnits = "deg";
    h.MinValue = 0.5f;
    h.MaxValue = 2;
    h.ValueUnits = "mm";
    h.Flag = true;
    h.FlagValue = -9999;
    h.Categories = QStringList{"a", "b:c"};
    h.Comment = "c1";
    h.Lineage = "l1";
    h.Completeness = "full";
    h.Consistency = "ok";
    return h;
}

QString SavedText(const TImageHeader& h)
{
    return QString::fromUtf8(StreamBytes(h));
}

TImageHeader Loaded(const QByteArray& text, QChar separator = QChar())
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    TImageHeader h;
    // A null separator leaves the header following the process format. It has to be set before the
    // load, which converts the numbers.
    h.DecimalSeparator = separator;
    h.LoadFromStream(buffer);
    return h;
}

// Spacing counts, because the saved text is compared whole: some values follow the colon after two
// spaces, others after one, and the category index is padded. Numbers carry 14 decimals and a
// three-digit exponent, so 0.5 becomes 5.00000000000000E-001.
const char* const kGoldenDoc = "file title  :  Test\r\n"
                               "data type   :  real\r\n"
                               "file type   : binary\r\n"
                               "columns     :  3\r\n"
                               "rows        :  2\r\n"
                               "ref. system :  latlon\r\n"
                               "ref. units  :  deg\r\n"
                               "unit dist.  :  1.00000000000000E+000\r\n"
                               "min. X      :  0.00000000000000E+000\r\n"
                               "max. X      :  3.00000000000000E+000\r\n"
                               "min. Y      :  0.00000000000000E+000\r\n"
                               "max. Y      :  2.00000000000000E+000\r\n"
                               "pos'n error : unknown\r\n"
                               "resolution  :  1.00000000000000E+000\r\n"
                               "min. value  :  5.00000000000000E-001\r\n"
                               "max. value  :  2.00000000000000E+000\r\n"
                               "value units :  mm\r\n"
                               "value error : unknown\r\n"
                               "flag value  :  -9.99900000000000E+003\r\n"
                               "flag def'n  :  Missing data\r\n"
                               "legend cats :  2\r\n"
                               "category   0  : a\r\n"
                               "category   1  : b:c\r\n"
                               "Comment     :  c1\r\n"
                               "Lineage     :  l1\r\n"
                               "Completeness:  full\r\n"
                               "Consistency :  ok\r\n";

TEST(ImageHeaderTest, NewHeaderHasTheDocumentedDefaults)
{
    TImageHeader h;
    EXPECT_EQ(h.RefUnits, "Unspecified");
    EXPECT_EQ(h.ValueUnits, "Unspecified");
    EXPECT_EQ(h.FlagDef, "Missing data");
    EXPECT_EQ(h.DataType, trm::TReal);
    EXPECT_EQ(h.FileType, trm::Ascii);
    EXPECT_EQ(h.UnitDistance, 1.0f);
    EXPECT_FALSE(h.Flag);
    EXPECT_FALSE(h.IsLatLon());
    EXPECT_TRUE(h.Categories.isEmpty());
}

TEST(ImageHeaderTest, WritesTheDocumentationLinesInOrder)
{
    EXPECT_EQ(SavedText(SampleHeader()), kGoldenDoc);
}

TEST(ImageHeaderTest, WritesNumbersWithTheProcessDecimalSeparator)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = ',';
    const QString text = SavedText(SampleHeader());
    EXPECT_TRUE(text.contains("min. value  :  5,00000000000000E-001\r\n")) << text.toStdString();
    // The load runs under the same comma format that wrote the text, which is what lets the number
    // be read as 0.5 again.
    const TImageHeader back = Loaded(text.toUtf8());
    EXPECT_EQ(back.MinValue, 0.5f);
}

// A header told its separator writes and reads with it whatever the process
// format; told none, it follows the process format.
TEST(ImageHeaderTest, ItsOwnDecimalSeparatorOverridesTheProcessFormat)
{
    for (const TSeparatorCase& c : SeparatorCases) {
        SCOPED_TRACE(c.Name());
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = c.Process;
        TImageHeader h = SampleHeader();
        // 3.25 is exact in a float, so it prints with nothing but zeros after it and compares
        // equal after the round trip.
        h.Maxx = 3.25f;
        h.DecimalSeparator = c.Option;
        const QString text = SavedText(h);
        EXPECT_TRUE(text.contains(QString("min. value  :  5%1").arg(c.Written) + "00000000000000E-001\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString("max. X      :  3%1").arg(c.Written) + "25000000000000E+000\r\n"))
            << text.toStdString();
        // A digit is required on both sides because labels such as "min. value" contain points
        // that are not decimal separators.
        EXPECT_FALSE(
            text.contains(QRegularExpression("\\d" + QRegularExpression::escape(QString(c.Other())) + "\\d")))
            << text.toStdString();
        EXPECT_EQ(trv::FormatSettings().DecimalSeparator, c.Process);

        const TImageHeader back = Loaded(text.toUtf8(), c.Option);
        EXPECT_EQ(back.MinValue, 0.5f);
        EXPECT_EQ(back.Maxx, 3.25f);
        EXPECT_TRUE(back.Flag);
        EXPECT_EQ(back.FlagValue, -9999.0f);
        // Read with the other separator, the numbers are not numbers.
        EXPECT_THROW(Loaded(text.toUtf8(), c.Other()), trv::EConvertError);
    }
}

TEST(ImageHeaderTest, HeaderWithoutFlagWritesNoneAndTheBareDefinitionLabel)
{
    TImageHeader h = SampleHeader();
    h.Flag = false;
    const QString text = SavedText(h);
    EXPECT_TRUE(text.contains("\r\nflag value  :  none\r\nflag def'n  : \r\n")) << text.toStdString();
    // The sample's definition "Missing data" is not written while Flag is false, so it comes back
    // empty, and the flag value falls back to -999.
    const TImageHeader back = Loaded(text.toUtf8());
    EXPECT_FALSE(back.Flag);
    EXPECT_EQ(back.FlagValue, -999.0f);
    EXPECT_EQ(back.FlagDef, "");
}

TEST(ImageHeaderTest, ReadsBackEveryWrittenField)
{
    const TImageHeader h = SampleHeader();
    const TImageHeader back = Loaded(SavedText(h).toUtf8());
    EXPECT_EQ(back.FileTitle, h.FileTitle);
    EXPECT_EQ(back.DataType, trm::TReal);
    EXPECT_EQ(back.FileType, trm::Binary);
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.RefSystem(), "latlon");
    EXPECT_TRUE(back.IsLatLon());
    EXPECT_EQ(back.RefUnits, "deg");
    EXPECT_EQ(back.UnitDistance, 1.0f);
    EXPECT_TRUE(back.CompareDimensions(h));
    EXPECT_EQ(back.MinValue, 0.5f);
    EXPECT_EQ(back.MaxValue, 2.0f);
    EXPECT_EQ(back.ValueUnits, "mm");
    EXPECT_TRUE(back.Flag);
    EXPECT_EQ(back.FlagValue, -9999.0f);
    EXPECT_EQ(back.FlagDef, "Missing data");
    EXPECT_EQ(back.Categories, (QStringList{"a", "b:c"}));
    EXPECT_EQ(back.Comment, "c1");
    EXPECT_EQ(back.Lineage, "l1");
    EXPECT_EQ(back.Completeness, "full");
    EXPECT_EQ(back.Consistency, "ok");
    EXPECT_EQ(back.ResolutionX, 1.0f);
    EXPECT_EQ(back.ResolutionY, 1.0f);
}

TEST(ImageHeaderTest, KeysAndWordsMatchInAnyCase)
{
    // Lines end in a bare line feed here, unlike the writer's. The text has no resolution line, so
    // the resolutions must follow from bounds and counts: 5 / 10 and 2 / 4.
    const TImageHeader h = Loaded("COLUMNS : 10\nRows: 4\nfile type : Binary\nDATA TYPE : Byte\n"
                                  "MIN. x : 0\nmax. X : 5\nmin. y : 0\nmax. y : 2\n");
    EXPECT_EQ(h.Width, 10);
    EXPECT_EQ(h.Height, 4);
    EXPECT_EQ(h.FileType, trm::Binary);
    EXPECT_EQ(h.DataType, trm::TByte);
    EXPECT_EQ(h.ResolutionX, 0.5f);
    EXPECT_EQ(h.ResolutionY, 0.5f);
}

// One malformed document and the exact message it must raise. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct BadDocCase
{
    const char* name;
    const char* text;
    const char* message;
};

class BadDocTest : public ::testing::TestWithParam<BadDocCase>
{
};

TEST_P(BadDocTest, FailsWithItsMessage)
{
    // The lambda needs no capture because GetParam is static.
    EXPECT_EQ(MessageOf([] { Loaded(GetParam().text); }), GetParam().message);
}

// A zero count and a missing one must fail alike. The data type case has no counts either, yet it
// must report the type, so that error has to come before the counts are checked.
INSTANTIATE_TEST_SUITE_P(
    ImageHeaderTest, BadDocTest,
    ::testing::Values(
        BadDocCase{"ZeroColumns", "columns : 0\nrows : 3\nfile type : binary\n",
                   "Header doesn't contain required Width or Height value"},
        BadDocCase{"NoRows", "columns : 4\n", "Header doesn't contain required Width or Height value"},
        BadDocCase{"FileType", "file type : packed\ncolumns : 1\nrows : 1\n", "Unknown file type: packed"},
        BadDocCase{"DataType", "data type : double\n", "Unknown data type: double"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageHeaderTest, NonNumericCountRaisesAConversionError)
{
    // A count that is present but not a number fails in its conversion, not with the message for a
    // missing count.
    EXPECT_THROW(Loaded("columns : many\nrows : 2\n"), trv::EConvertError);
}

TEST(ImageHeaderTest, LegendCountBeyondTheTextStopsAtItsEnd)
{
    // A hostile count must not make the reader invent categories.
    const TImageHeader h = Loaded("columns : 2\nrows : 2\nlegend cats : 2000000000\ncategory 0 : sea\n");
    EXPECT_EQ(h.Categories, QStringList{"sea"});
}

TEST(ImageHeaderTest, UnreadableFlagValueMeansNoFlag)
{
    // A bad flag value is tolerated, unlike a bad column count: the header still loads, with Flag
    // off and the default -999.
    const TImageHeader h = Loaded("columns : 2\nrows : 2\nflag value : n/a\n");
    EXPECT_FALSE(h.Flag);
    EXPECT_EQ(h.FlagValue, -999.0f);
}

TEST(ImageHeaderTest, TextJoinsLabelsAndGeneralNumbers)
{
    TImageHeader h = SampleHeader();
    // One unit over 3 columns gives 0.333333, which shows that the resolution line follows the
    // current bounds and is rounded to six digits.
    h.Maxx = 1;
    const QString text = h.Text();
    EXPECT_TRUE(text.startsWith("file title  : Test\r\ndata type   : real\r\nfile type   : binary\r\n"
                                "columns     : 3\r\nrows        : 2\r\n"));
    EXPECT_TRUE(text.contains("\r\nresolution  : 0.333333\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nmin. value  : 0.5\r\n"));
    // Text spaces its lines differently from the saved document: one space after the colon and no
    // padding round the category index.
    EXPECT_TRUE(text.contains("\r\nflag value  : -9999\r\nflag def'n  : Missing data\r\nlegend cats : 2\r\n"
                              "category 0 : a\r\ncategory 1 : b:c\r\nComment     : c1\r\n"));
    h.Flag = false;
    EXPECT_TRUE(h.Text().contains("\r\nflag value  : none\r\nflag def'n  : \r\n"));
}

TEST(ImageHeaderTest, SplitterKeepsColonsAfterTheFirst)
{
    QString key, value;
    // Only the first colon splits, and both sides are trimmed. Without a colon the whole line
    // becomes the key and the value is emptied, so the "a:b" of the first call must not survive
    // the second.
    IdrisiHeaderProcessLine("  category 3 : a:b ", key, value);
    EXPECT_EQ(key, "category 3");
    EXPECT_EQ(value, "a:b");
    IdrisiHeaderProcessLine(" no colon here ", key, value);
    EXPECT_EQ(key, "no colon here");
    EXPECT_EQ(value, "");
}

TEST(ImageHeaderTest, RefSystemIsTrimmedAndTested)
{
    TImageHeader h;
    h.SetRefSystem("  latlon ");
    EXPECT_EQ(h.RefSystem(), "latlon");
    EXPECT_TRUE(h.IsLatLon());
    // The whole word is compared, so a longer name that merely begins with latlon does not count.
    h.SetRefSystem("latlong");
    EXPECT_FALSE(h.IsLatLon());
    h.SetRefSystem("PLANE");
    EXPECT_TRUE(h.IsPlane());
    h.SetRefSystem("latlon");
    // 181 is past the 180 degrees east at which longitudes wrap.
    h.Maxx = 181;
    EXPECT_TRUE(h.RequiresLongitudeTranslation());
}

TEST(ImageHeaderTest, CopyKeepsTheTargetsFileNameAndSeparator)
{
    const TImageHeader source = SampleHeader();
    TImageHeader target;
    target.FileName = "mine.doc";
    // The old entry shows that the list is replaced, not appended to.
    target.Categories = QStringList{"old"};
    source.Copy(target);
    EXPECT_EQ(target.FileName, "mine.doc");
    EXPECT_EQ(target.Categories, source.Categories);
    EXPECT_EQ(SavedText(target), SavedText(source));

    // A source told to write "," leaves the target writing in its own format.
    TImageHeader commaSource = SampleHeader();
    commaSource.DecimalSeparator = ',';
    commaSource.Copy(target);
    EXPECT_EQ(SavedText(target), SavedText(source));
}

TEST(ImageHeaderTest, PointWithinIncludesTheEdges)
{
    const TImageHeader h = SampleHeader();
    EXPECT_TRUE(h.PointWithin(h.Maxx, h.Maxy));
    EXPECT_TRUE(h.PointWithin(h.Minx, h.Miny));
    // The next float above the edge is already outside, so no tolerance is applied.
    EXPECT_FALSE(h.PointWithin(std::nextafter(h.Maxx, 10.0f), 1));
}

TEST(ImageHeaderTest, EqualsBoundsToleratesSmallDifferences)
{
    const TImageHeader a = SampleHeader();
    TImageHeader b = a;
    // A shift of 0.00005 on the edge at 3 passes the tolerant comparison but not
    // CompareDimensions; a further 0.01 is too much for EqualsBounds as well.
    b.Maxx += 0.00005f;
    EXPECT_TRUE(a.EqualsBounds(b));
    EXPECT_FALSE(a.CompareDimensions(b));
    b.Maxx += 0.01f;
    EXPECT_FALSE(a.EqualsBounds(b));
}

TEST(ImageHeaderTest, UnitConversions)
{
    TImageHeader h;
    h.ValueUnits = "km";
    EXPECT_EQ(ValueUnitsM(h), 1000);
    h.ValueUnits = "m/s";
    EXPECT_EQ(MessageOf([&] { ValueUnitsM(h); }), "Can't convert value units in .doc file to metres");

    h.RefUnits = "Ft";
    h.UnitDistance = 10;
    EXPECT_DOUBLE_EQ(UnitDistanceM(h), 3.3);
    h.RefUnits = "deg";
    h.UnitDistance = 1;
    // Both Y bounds go to 0 because the length of a degree of longitude depends on latitude. The
    // expected figure is about 111198 m.
    h.Miny = h.Maxy = 0;
    // One degree along the equator of a 6371.2 km sphere.
    EXPECT_NEAR(UnitDistanceM(h), 6371200 * M_PI / 180, 1);
    h.RefUnits = "yards";
    EXPECT_EQ(MessageOf([&] { UnitDistanceM(h); }), "Unknown units in .doc file, can't convert to metres");
    EXPECT_EQ(LatLonDistance(10, 20, 10, 20), 0);
}

class ImageHeaderFileTest : public TempDirTest
{
};

TEST_F(ImageHeaderFileTest, DocumentationIsFoundWhateverTheCaseOfItsExtension)
{
    WriteFile(Path("grid.DOC"), "columns : 4\nrows : 2\n");
    const auto h = TImageHeader::Open(Path("grid.img"));
    EXPECT_EQ(h->Width, 4);
    // The header reports the spelling found on disk, not the one asked for.
    EXPECT_EQ(h->FileName, Path("grid.DOC"));
    // Names copied from another system may differ in the case of the stem too.
    WriteFile(Path("RAIN.DOC"), "columns : 3\nrows : 1\n");
    const auto upper = TImageHeader::Open(Path("rain.img"));
    EXPECT_EQ(upper->Width, 3);
    EXPECT_EQ(upper->FileName, Path("RAIN.DOC"));
    EXPECT_THROW(TImageHeader::Open(Path("none.img")), trv::EFOpenError);
}

TEST_F(ImageHeaderFileTest, SaveToFileWritesTheGivenName)
{
    TImageHeader h = SampleHeader();
    h.SaveToFile(Path("copy.doc"));
    EXPECT_EQ(ReadText(Path("copy.doc")), kGoldenDoc);
    // The file gets the name as given, while the header remembers it with the extension in
    // capitals.
    EXPECT_EQ(h.FileName, Path("copy.DOC"));
}

// The sample data generator writes its elevation layer's documentation with
// its own copy of the labels: the reader must take every value from it, and
// its lines must start as this library's writer starts them.
TEST_F(ImageHeaderFileTest, ReadsTheSampleDataGeneratorsDocumentation)
{
    ASSERT_TRUE(trvtest::WriteSampleData(Path("sample")));
    const QJsonObject size = QJsonDocument::fromJson(ReadFile(Path("sample/manifest.json")))
                                 .object()["base"]
                                 .toObject()["elevation"]
                                 .toObject();
    const QString doc = Path("sample/base/NZ/layers/elevation.doc");

    TImageHeader h;
    h.LoadFromFile(doc);
    EXPECT_EQ(h.FileTitle, "Elevation");
    EXPECT_EQ(h.DataType, trm::TReal);
    EXPECT_EQ(h.FileType, trm::Binary);
    // The fallback of -1 makes an entry missing from the manifest fail the comparison, as a loaded
    // header cannot have a negative width.
    EXPECT_EQ(h.Width, size["width"].toInt(-1));
    EXPECT_EQ(h.Height, size["height"].toInt(-1));
    EXPECT_TRUE(h.IsLatLon());
    EXPECT_EQ(h.RefUnits, "deg");
    EXPECT_EQ(h.UnitDistance, 1.0f);
    EXPECT_EQ(h.Minx, 166.0f);
    EXPECT_EQ(h.Maxx, 179.0f);
    EXPECT_EQ(h.Miny, -47.5f);
    EXPECT_EQ(h.Maxy, -34.0f);
    EXPECT_EQ(h.ValueUnits, "m");
    EXPECT_TRUE(h.Flag);
    EXPECT_EQ(h.FlagValue, -9999.0f);
    EXPECT_EQ(h.FlagDef, "no data");
    EXPECT_TRUE(h.Categories.isEmpty());
    EXPECT_EQ(h.Comment, "");
    EXPECT_EQ(h.Lineage, "sample data");

    // The value range is that of the image's cells other than the flag.
    const QByteArray cells = ReadFile(Path("sample/base/NZ/layers/elevation.img"));
    // Four bytes per cell. The assertion protects the loop below, which reads four bytes at each
    // step without a check of its own.
    ASSERT_EQ(cells.size(), qsizetype(h.Width) * h.Height * 4);
    // The ends start reversed and far beyond the elevations, so the first valid cell sets both.
    float low = 1e30f, high = -1e30f;
    for (qsizetype i = 0; i < cells.size(); i += 4) {
        const float v = qFromLittleEndian<float>(cells.constData() + i);
        if (v != h.FlagValue) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    EXPECT_EQ(h.MinValue, low);
    EXPECT_EQ(h.MaxValue, high);

    const QStringList generated = ReadText(doc).split('\n', Qt::SkipEmptyParts);
    const QStringList written = SavedText(h).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(generated.size(), written.size()) << ReadText(doc).toStdString();
    // Fourteen characters cover the padded label, the colon and one space, as in "file title  : ".
    // The values may be formatted differently and are left out.
    for (int i = 0; i < written.size(); ++i)
        EXPECT_EQ(generated[i].left(14), written[i].left(14)) << "line " << i + 1;
}

} // namespace
