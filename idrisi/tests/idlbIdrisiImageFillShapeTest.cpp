/*
 * Checks that a real image can be filled from a polygon shapefile: covered cells take the value
 * supplied for their shape, and the rest keep their initial -9990. The helpers build the .shp and
 * .shx byte by byte: the scalar writers append to a byte array, the header writer adds the
 * 100-byte preamble, and the record writer assembles bodies and index in one pass. Each test
 * writes its shapes into the temporary folder first and then calls FillShape on an image without a
 * file name.
 */
#include "IdrisiImageTestSupport.h"
#include "idlbIdrisiImages.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace idl;
using namespace idltest;

namespace {

using Ring = std::vector<std::pair<double, double>>;

// Little builders for a polygon shapefile (".shp" and ".shx").
void PutBE(QByteArray& out, int32_t v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void PutLE(QByteArray& out, int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void PutDouble(QByteArray& out, double v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

QByteArray FileHeader(int32_t lengthBytes)
{
    QByteArray h;
    PutBE(h, 9994);
    for (int i = 0; i < 5; ++i)
        PutBE(h, 0);
    // The length field counts 16-bit words, not bytes, hence the halving.
    PutBE(h, lengthBytes / 2);
    PutLE(h, 1000);
    PutLE(h, 5);
    // The box is fixed at 0 to 10 rather than computed, so it is true only of shapes that stay
    // inside it.
    for (double v : {0.0, 0.0, 10.0, 10.0, 0.0, 0.0, 0.0, 0.0})
        PutDouble(h, v);
    return h;
}

void WritePolygonShapefile(const QString& stem, const std::vector<std::vector<Ring>>& records)
{
    QByteArray body, index;
    int32_t offset = 100;
    int number = 1;
    for (const auto& parts : records) {
        QByteArray content;
        PutLE(content, 5);
        for (double v : {0.0, 0.0, 10.0, 10.0})
            PutDouble(content, v);
        int points = 0;
        for (const Ring& r : parts)
            points += int(r.size());
        PutLE(content, int32_t(parts.size()));
        PutLE(content, points);
        int start = 0;
        for (const Ring& r : parts) {
            // Parts are located by the index of their first point: two rings of 5 points give 0
            // and 5.
            PutLE(content, start);
            start += int(r.size());
        }
        for (const Ring& r : parts)
            for (auto [x, y] : r) {
                PutDouble(content, x);
                PutDouble(content, y);
            }
        PutBE(index, offset / 2);
        PutBE(index, int32_t(content.size() / 2));
        PutBE(body, number++);
        PutBE(body, int32_t(content.size() / 2));
        body += content;
        // The 8 bytes are the record header, which the content length leaves out. A square of 5
        // points has 128 bytes of content, so the next record starts at 100 + 8 + 128 = 236,
        // stored in the index as 118 words.
        offset += 8 + int32_t(content.size());
    }
    WriteFile(stem + ".shp", FileHeader(100 + int32_t(body.size())) + body);
    WriteFile(stem + ".shx", FileHeader(100 + int32_t(index.size())) + index);
}

class FillShapeTest : public TempDirTest
{
};

TEST_F(FillShapeTest, CellsTakeTheValueOfTheShapeHoldingTheirCorner)
{
    // Record 1: a square; record 2: a square with a hole, as two parts.
    WritePolygonShapefile(Path("areas"), {{{{0.5, 0.5}, {0.5, 2.5}, {2.5, 2.5}, {2.5, 0.5}, {0.5, 0.5}}},
                                          {{{2.5, 2.5}, {2.5, 4.5}, {4, 4.5}, {4, 2.5}, {2.5, 2.5}},
                                           {{2.9, 3.9}, {3.1, 3.9}, {3.1, 4.1}, {2.9, 4.1}, {2.9, 3.9}}}});
    const TImageHeader h = MakeHeader(4, 4, 0, 4, 0, 4);
    TRealImage image(QString(), &h);
    // The third value has no shape; a surplus is accepted, unlike the shortage tested below.
    const trv::TSingleArray values{10, 20, 30};
    image.FillShape(Path("areas.shp"), &values);

    // Corners at x = c, y = 4 - r for the 0-based cell (c, r).
    const float expected[4][4] = {{-9990, -9990, -9990, -9990}, // (3, 4) lies in the hole
                                  {-9990, -9990, -9990, 20},
                                  {-9990, 10, 10, -9990},
                                  {-9990, 10, 10, -9990}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(image.ReadCR(c + 1, r + 1), expected[r][c]) << c << "," << r;
    EXPECT_TRUE(image.MemOnly);
    EXPECT_TRUE(image.FileHeader()->Flag);
    EXPECT_EQ(image.FileHeader()->FlagValue, -9999.0f);
    EXPECT_EQ(image.FileHeader()->FlagDef, "Missing Data");
}

TEST_F(FillShapeTest, TooFewValuesForTheShapesAreRefused)
{
    WritePolygonShapefile(Path("one"), {{{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}});
    const TImageHeader h = MakeHeader(2, 2, 0, 2, 0, 2);
    TRealImage image(QString(), &h);
    const trv::TSingleArray none;
    EXPECT_THROW(image.FillShape(Path("one.shp"), &none), trv::EArgumentOutOfRangeException);
}

} // namespace
