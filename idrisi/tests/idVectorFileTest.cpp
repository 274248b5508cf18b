/*
 * Pins down how vectors and their headers are read, written and searched. Most tests stay in
 * memory: VectorOf makes an empty vector, Read feeds it text or bytes from Record, and StreamBytes
 * returns what it writes for an exact comparison. Feature and SquareWithHole supply shapes for the
 * search, area and point-in-polygon tests. The last tests use a temporary folder, where a .vec
 * data file has a .dvc header file beside it.
 */
#include "idVectorFile.h"
#include "IdrisiImageTestSupport.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace idl;
using namespace idltest;

namespace {

// The header must be set before data is read: the vector takes its layer type from it, and the
// file type, in upper or lower case, picks the text or binary form.
std::unique_ptr<TVector> VectorOf(trm::TLayerType type, const QString& refSystem = "plane",
                                  const QString& fileType = "ASCII")
{
    auto vector = std::make_unique<TVector>();
    auto header = std::make_unique<TVectorHeader>();
    header->SetLayerType(type);
    header->SetRefSystem(refSystem);
    header->SetFileType(fileType);
    vector->SetHeader(std::move(header));
    return vector;
}

void Read(TVector& vector, const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    vector.LoadFromStream(buffer);
}

// Builds one binary record: id and point count as 32-bit little-endian integers, then the
// coordinates as floats. The count is not checked against xy, so a test can promise more points
// than it supplies.
QByteArray Record(int32_t id, int32_t count, const std::vector<float>& xy)
{
    QByteArray out(8, 0);
    qToLittleEndian(id, out.data());
    qToLittleEndian(count, out.data() + 4);
    for (float v : xy) {
        char le[4];
        qToLittleEndian(v, le);
        out.append(le, 4);
    }
    return out;
}

std::unique_ptr<TFeature> Feature(float id, const std::vector<std::pair<float, float>>& points)
{
    auto f = std::make_unique<TFeature>(id);
    for (auto [x, y] : points)
        f->AddPoint(x, y);
    return f;
}

TEST(VectorFileTest, AsciiDataGivesOneFeaturePerHeaderLine)
{
    auto v = VectorOf(trm::ltLine);
    // A line with id and point count opens each feature, and 0 0 ends the data. The extents span
    // both features: the smallest x comes from the first, the largest y from the second.
    Read(*v, "1 3\n0.5 1\n2 3\n4 5\n2 1\n7 8\n0 0\n");
    ASSERT_EQ(v->Count(), 2);
    EXPECT_EQ(v->GetFeature(0)->Id, 1.0f);
    EXPECT_EQ(v->GetFeature(0)->Count(), 3);
    EXPECT_EQ(v->GetFeature(1)->Id, 2.0f);
    EXPECT_EQ(v->GetFeature(1)->Count(), 1);
    EXPECT_EQ(v->GetFeature(0)->GetPoint(0).X(), 0.5f);
    EXPECT_EQ(v->MinX, 0.5f);
    EXPECT_EQ(v->MaxY, 8.0f);
    EXPECT_TRUE(v->WrittenTo);
    EXPECT_EQ(v->LayerType, trm::ltLine);
}

struct BadAsciiCase
{
    const char* name;
    QByteArray data;
};

class BadAsciiTest : public ::testing::TestWithParam<BadAsciiCase>
{
};

TEST_P(BadAsciiTest, RaisesAConversionError)
{
    auto v = VectorOf(trm::ltPoint);
    EXPECT_THROW(Read(*v, GetParam().data), trv::EConvertError);
}

// The point count is binding: 60000 points with one line behind them is an error, not a short
// feature. The 0 0 line is required, and even an empty line after it is refused.
INSTANTIATE_TEST_SUITE_P(VectorFileTest, BadAsciiTest,
                         ::testing::Values(BadAsciiCase{"BlankAfterEnd", "1 1\n2 3\n0 0\n\n"},
                                           BadAsciiCase{"NoEndLine", "1 1\n2 3\n"},
                                           BadAsciiCase{"HugeCountFewLines", "1 60000\n2 3\n"},
                                           BadAsciiCase{"Words", "one 1\n2 3\n0 0\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VectorFileTest, BinaryRecordsWithoutPointsAreSkipped)
{
    auto v = VectorOf(trm::ltPoint, "plane", "binary");
    // Records 99 and 12 hold no points, so reading must resume right after their 8-byte heads.
    // Otherwise feature 13 would be lost.
    Read(*v, Record(11, 1, {1, 2}) + Record(99, 0, {}) + Record(12, -3, {}) + Record(13, 2, {3, 4, 5, 6}));
    ASSERT_EQ(v->Count(), 2);
    EXPECT_EQ(v->GetFeature(0)->Id, 11.0f);
    EXPECT_EQ(v->GetFeature(1)->Id, 13.0f);
    EXPECT_EQ(v->GetFeature(1)->GetPoint(1).Y(), 6.0f);
}

TEST(VectorFileTest, DamagedBinaryDataFailsClearlyAndKeepsEarlierFeatures)
{
    auto head = VectorOf(trm::ltPoint, "plane", "BINARY");
    // The first record takes 8 + 8 = 16 bytes, so the second head starts at byte 16 and has 5 of
    // its 8 bytes.
    EXPECT_EQ(MessageOf([&] {
                  Read(*head, Record(1, 1, {1, 2}) + QByteArray(5, 0));
              }),
              "Vector file is damaged: it ends inside the record head at byte 16");
    EXPECT_EQ(head->Count(), 1);

    // A count of 65535 points with two points of data behind it.
    auto points = VectorOf(trm::ltPoint, "plane", "BINARY");
    // 65535 points need 524280 bytes and 16 are left. The feature is dropped whole, not kept with
    // its two readable points.
    EXPECT_EQ(MessageOf([&] {
                  Read(*points, Record(5, 65535, {1, 2, 3, 4}));
              }),
              "Vector file is damaged: the 65535 points of feature 5 run past the end of the data");
    EXPECT_EQ(points->Count(), 0);
}

TEST(VectorFileTest, LatLongWestLongitudesAreShiftedEast)
{
    auto v = VectorOf(trm::ltPoint, "LatLong");
    Read(*v, "1 2\n-170 5\n10 5\n0 0\n");
    // -170 + 360 = 190, while 10 stays, so a shape crossing the 180 degree meridian keeps its x
    // values together.
    EXPECT_EQ(v->GetFeature(0)->GetPoint(0).X(), 190.0f);
    EXPECT_EQ(v->GetFeature(0)->GetPoint(1).X(), 10.0f);
}

TEST(VectorFileTest, UnknownObjectTypeCannotBeRead)
{
    TVector v;
    v.FileName = "x.vec";
    EXPECT_EQ(MessageOf([&] { Read(v, "0 0\n"); }), "Can't determine feature type of x.vec");
}

TEST(VectorFileTest, WritesTheAsciiForm)
{
    trv::TFormatSettingsGuard guard;
    // The header asks for BINARY, yet text is written, and the header is changed to ASCII so that
    // it matches the data.
    auto v = VectorOf(trm::ltPoint, "plane", "BINARY");
    v->AddFeature(Feature(7, {{1.25f, 2}}));
    EXPECT_EQ(StreamBytes(*v), "7.00 1\r\n1.25 2.00\r\n0 0\r\n");
    EXPECT_EQ(v->Header()->FileType(), "ASCII");

    // Values that need more digits keep them, in the user's format.
    trv::FormatSettings().DecimalSeparator = ',';
    auto fine = VectorOf(trm::ltPoint);
    // Two decimals are the minimum. 174.123456f gets five, because floats near 174 lie about
    // 0.000015 apart and fewer digits would not give the same value back.
    fine->AddFeature(Feature(3, {{174.123456f, -41.5f}}));
    const QByteArray out = StreamBytes(*fine);
    EXPECT_EQ(out, "3,00 1\r\n174,12346 -41,50\r\n0 0\r\n");
    auto back = VectorOf(trm::ltPoint);
    Read(*back, out);
    EXPECT_EQ(back->GetFeature(0)->GetPoint(0).X(), 174.123456f);
}

// The vector and its header, told their separator, write and read with it
// whatever the process format; told none, they follow the process format.
TEST(VectorFileTest, ItsOwnDecimalSeparatorOverridesTheProcessFormat)
{
    for (const TSeparatorCase& c : SeparatorCases) {
        SCOPED_TRACE(c.Name());
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = c.Process;
        auto v = VectorOf(trm::ltPoint);
        v->DecimalSeparator = c.Option;
        v->AddFeature(Feature(3, {{174.123456f, -41.5f}}));
        const QByteArray data = StreamBytes(*v);
        EXPECT_EQ(data, QString("3.00 1\r\n174.12346 -41.50\r\n0 0\r\n").replace('.', c.Written).toUtf8());
        auto back = VectorOf(trm::ltPoint);
        back->DecimalSeparator = c.Option;
        Read(*back, data);
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->GetFeature(0)->GetPoint(0).X(), 174.123456f);
        EXPECT_EQ(back->GetFeature(0)->GetPoint(0).Y(), -41.5f);
        // A reader set to the other separator must fail rather than misread: with a comma set,
        // 3.00 is not a number.
        auto wrong = VectorOf(trm::ltPoint);
        wrong->DecimalSeparator = c.Other();
        EXPECT_THROW(Read(*wrong, data), trv::EConvertError);

        TVectorHeader h;
        h.SetDecimalSeparator(c.Option);
        h.SetMinX(165.5f);
        h.SetMaxY(-34.25f);
        const QByteArray text = StreamBytes(h);
        // The decimals are appended after arg because QString takes up to two digits after a
        // percent sign: %15000 would be read as place marker 15.
        EXPECT_TRUE(text.contains((QString("min. X      : 165%1").arg(c.Written) + "5000\r\n").toUtf8()))
            << text.data();
        EXPECT_TRUE(text.contains((QString("max. Y      : -34%1").arg(c.Written) + "2500\r\n").toUtf8()))
            << text.data();
        QBuffer in;
        in.setData(text);
        in.open(QIODevice::ReadOnly);
        TVectorHeader headerBack;
        headerBack.SetDecimalSeparator(c.Option);
        headerBack.LoadFromStream(in);
        EXPECT_EQ(headerBack.MinX(), 165.5f);
        EXPECT_EQ(headerBack.MaxY(), -34.25f);
        EXPECT_EQ(headerBack.DecimalSeparator(), c.Option); // reading keeps the option
        EXPECT_EQ(trv::FormatSettings().DecimalSeparator, c.Process);
    }
}

TEST(VectorFileTest, FeaturesWithoutPointsAreRefused)
{
    TVector v(trm::ltPoint);
    // The feature is refused before anything is stored, so the vector does not count as changed.
    EXPECT_EQ(MessageOf([&] { v.AddFeature(std::make_unique<TFeature>(1)); }),
              "Can't add a feature with zero points");
    EXPECT_EQ(v.Count(), 0);
    EXPECT_FALSE(v.WrittenTo);
}

TEST(VectorFileTest, HeaderWritesLabelsAndReadsThemInAnyOrderAndCase)
{
    TVectorHeader h;
    h.SetTitle("Coast");
    h.SetIDType("integer");
    h.SetFileType("ASCII");
    h.SetLayerType(trm::ltPoly);
    h.SetRefSystem("latlong");
    h.SetRefUnits("deg");
    h.SetUnitDist(1);
    h.SetMinX(165.5f);
    h.SetMaxX(179);
    h.SetMinY(-47.25f);
    h.SetMaxY(-34);
    h.SetPosNError("unknown");
    h.SetResolution("unknown");
    // Labels are padded to 12 characters before the colon, and header numbers get four decimals.
    EXPECT_EQ(StreamBytes(h), "file title  : Coast\r\nid type     : integer\r\nfile type   : ASCII\r\n"
                              "object type : POLYGON\r\nref. system : latlong\r\nref. units  : deg\r\n"
                              "unit dist.  : 1.0000\r\nmin. X      : 165.5000\r\nmax. X      : 179.0000\r\n"
                              "min. Y      : -47.2500\r\nmax. Y      : -34.0000\r\npos'n error : unknown\r\n"
                              "resolution  : unknown\r\n");

    QBuffer in;
    // A line without a colon is passed over, bare line feeds are accepted, and lat/long still
    // counts as a lat/lon system.
    in.setData("MAX. y : 3\nObject Type : line\nstray line\nref. system : lat/long\n");
    in.open(QIODevice::ReadOnly);
    // Starting from a filled copy tests the reset: without it the title and minimum x of h would
    // survive, since the text names neither.
    TVectorHeader back = h;
    back.LoadFromStream(in);
    EXPECT_EQ(back.MaxY(), 3.0f);
    EXPECT_EQ(back.MinX(), 0.0f); // emptied first
    EXPECT_EQ(back.Title(), "");
    EXPECT_EQ(back.LayerType(), trm::ltLine);
    EXPECT_TRUE(back.IsLatLon());
}

TEST(VectorFileTest, FindNearestByLayerType)
{
    TVector empty(trm::ltPoint);
    EXPECT_EQ(empty.FindNearest(0, 0), -1);

    TVector lines(trm::ltLine);
    lines.AddFeature(Feature(1, {{0, 0}, {1, 1}}));
    lines.AddFeature(Feature(2, {{50, 50}, {51, 51}}));
    EXPECT_EQ(lines.FindNearest(50, 50), 0);

    TVector points(trm::ltPoint);
    points.AddFeature(Feature(1, {{0, 0}}));
    points.AddFeature(Feature(2, {{10, 10}, {5, 5}}));
    points.AddFeature(Feature(3, {{5, 5}}));
    // A feature's later points count too: the second feature wins through (5, 5), at squared
    // distance 2, although its first point is at 32.
    EXPECT_EQ(points.FindNearest(6, 6), 1); // the first of two equal distances
    EXPECT_EQ(points.SelectNearest(1, 0), 0);
    EXPECT_TRUE(points.GetFeature(0)->Selected());
    EXPECT_EQ(MessageOf([&] { points.SelectFeature(3); }), "Feature index out of range");
}

// A 10 x 10 square with a 2 x 2 hole in its middle.
std::unique_ptr<TVector> SquareWithHole()
{
    auto v = std::make_unique<TVector>(trm::ltPoly);
    // Both rings share one list: five points for the closed square, the pair 0, 0 as separator,
    // then five for the closed hole, 11 in all. No ring corner is itself 0, 0.
    auto f = Feature(1, {{0.5f, 0.5f},
                         {0.5f, 10.5f},
                         {10.5f, 10.5f},
                         {10.5f, 0.5f},
                         {0.5f, 0.5f},
                         {0, 0},
                         {4, 4},
                         {4, 6},
                         {6, 6},
                         {6, 4},
                         {4, 4}});
    f->NumOfHoles = 1;
    v->AddFeature(std::move(f));
    v->AddFeature(Feature(2, {{20, 20}, {20, 30}, {30, 30}, {30, 20}, {20, 20}}));
    return v;
}

TEST(VectorFileTest, PointInPolygonHonoursHoles)
{
    auto v = SquareWithHole();
    EXPECT_FALSE(v->PointInPoly(5, 5, 0));   // in the hole
    EXPECT_FALSE(v->PointInPoly(4, 5, 0));   // on the hole's edge
    EXPECT_TRUE(v->PointInPoly(2, 2, 0));    // between ring and hole
    EXPECT_TRUE(v->PointInPoly(0.5f, 3, 0)); // on the outer boundary
    EXPECT_FALSE(v->PointInPoly(15, 15, 0)); // outside
    EXPECT_TRUE(v->PointInPoly(25, 25, 1));
    EXPECT_EQ(v->FindNearest(25, 25), 1);
    // A point in the hole still finds the square as nearest, although PointInPoly rejects it.
    EXPECT_EQ(v->FindNearest(5, 5), 0);

    TVector lines(trm::ltLine);
    lines.AddFeature(Feature(1, {{0, 0}, {1, 1}}));
    EXPECT_EQ(MessageOf([&] { lines.PointInPoly(0, 0, 0); }),
              "Layer type must be polygon for point in polygon test");
}

TEST(VectorFileTest, AreaAndCentroid)
{
    TVector v(trm::ltPoly);
    const auto square = Feature(1, {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
    EXPECT_DOUBLE_EQ(v.CalcArea(*square), 1.0);
    const trv::TFloatPoint c = v.CalcCentroid(*square);
    EXPECT_FLOAT_EQ(c.X, 1.5f);
    EXPECT_FLOAT_EQ(c.Y, 1.5f);
    auto holed = SquareWithHole();
    // Both rings run the same way round, so adding their signed areas would give 104. The hole
    // must be recognised and subtracted.
    EXPECT_DOUBLE_EQ(v.CalcArea(*holed->GetFeature(0)), 100.0 - 4.0);
    // The first and last points differ, so the line encloses no area.
    const auto line = Feature(1, {{1, 1}, {2, 2}});
    EXPECT_EQ(MessageOf([&] { v.CalcArea(*line); }),
              "Area can not be calculated. Check file to make sure it includes a closed area.");
    EXPECT_EQ(MessageOf([&] { v.CalcCentroid(*line); }),
              "The Centroid can not be calculated. make sure the file includes a closed area.");
}

// GoogleTest does not let one suite mix TEST and TEST_F, so the tests that need files have their
// own.
class VectorFilesTest : public TempDirTest
{
};

TEST_F(VectorFilesTest, SaveWritesBothFilesOnlyWhenChanged)
{
    TVector v(trm::ltPoly);
    v.SaveAs(Path("none.vec"));
    EXPECT_FALSE(QFile::exists(Path("none.vec")));

    auto poly = SquareWithHole();
    EXPECT_EQ(MessageOf([&] { poly->Save(); }), "A filename must be specified to save the vector file");
    poly->SaveAs(Path("shapes.vec"));
    ASSERT_TRUE(QFile::exists(Path("shapes.vec")));
    ASSERT_TRUE(QFile::exists(Path("shapes.dvc")));

    // The header file must also be found with an upper-case extension, which matters where file
    // names are case-sensitive.
    QFile::rename(Path("shapes.dvc"), Path("shapes.DVC"));
    auto back = TVector::Open(Path("shapes.vec"));
    EXPECT_EQ(back->LayerType, trm::ltPoly);
    ASSERT_EQ(back->Count(), 2);
    // A feature's head line holds just id and count, so the hole count must be recovered from the
    // points. The separator stays as one of the 11.
    EXPECT_EQ(back->GetFeature(0)->NumOfHoles, 1);
    EXPECT_EQ(back->GetFeature(0)->Count(), 11);
    EXPECT_EQ(back->Header()->MaxX(), 30.0f);
    EXPECT_FALSE(back->PointInPoly(5, 5, 0));
}

TEST_F(VectorFilesTest, MissingFilesAreNamed)
{
    TVector v;
    EXPECT_EQ(MessageOf([&] { v.LoadFromFile(Path("no.vec")); }),
              "Vector file (" + Path("no.vec") + ") does not exist");
    // 0 0 alone is a complete, empty data file, so the header file is what gets reported.
    WriteFile(Path("lonely.vec"), "0 0\n");
    EXPECT_EQ(MessageOf([&] { v.LoadFromFile(Path("lonely.vec")); }), Path("lonely.dvc") + " does not exist");
}

} // namespace
