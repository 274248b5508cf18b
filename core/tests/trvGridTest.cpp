/*
 * Checks the numeric containers: arrays of floats, integers and 3D points, two-dimensional grids
 * of numbers or objects, and a cube. The containers tested here start at index 1 by default, and
 * the tests move that base on several of them to show that it changes the addressing but not the
 * stored values. Failures are checked by their exact message text, so rewording an exception
 * breaks these tests.
 */
#include "trvGrid.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QTemporaryDir>

using namespace trv;

namespace {

using trvtest::MessageOf;

// Builds an array of the right length first and then replaces the buffer's contents with the same
// number of values, so count and buffer agree. An empty list would throw, as a float array needs
// at least one element.
TFloatArray Floats(std::initializer_list<float> values)
{
    TFloatArray a(static_cast<int32_t>(values.size()));
    a.Buffer.assign(values);
    return a;
}

TEST(FloatArray, CreationAndMovableBase)
{
    EXPECT_EQ(MessageOf([] { TFloatArray a(0); }), "Can't create a float array with a dimension less than 1");
    TFloatArray a = Floats({4, 5, 6});
    EXPECT_EQ(a.Base(), 1);
    EXPECT_EQ(a.Last(), 3);
    EXPECT_EQ(a.GraphInc(), 1);
    // Moving the base renames the positions without touching the data. Last is base + count - 1,
    // so it goes from 1 + 3 - 1 = 3 to 0 + 3 - 1 = 2, and index 3 is now out of bounds.
    a.SetBase(0);
    EXPECT_EQ(a.Last(), 2);
    EXPECT_EQ(a.GetFloat(0), 4);
    EXPECT_EQ(MessageOf([&] { a.GetFloat(3); }), "Index out of bounds in TFloatArray.GetFloat\rIndex = 3");
    EXPECT_EQ(MessageOf([&] { a.WriteFloat(-1, 0); }),
              "Index out of bounds in TFloatArray.WriteFloat\rIndex = -1");
    a.WriteFloat(2, 9);
    EXPECT_EQ(a.ToArray(), (TSingleArray{4, 5, 9}));
    EXPECT_EQ(a.GetRange(1, 2), (TSingleArray{5, 9}));
    // The second argument of GetValues is not an inclusive last index: 0 and 2 give the values at
    // 0 and 1.
    EXPECT_EQ(a.GetValues(0, 2), (TSingleArray{4, 5}));
}

TEST(FloatArray, SetSizeKeepsOrClears)
{
    TFloatArray a = Floats({1, 2, 3});
    // The arguments are the new base, the new count and whether to keep the values. Keeping pads
    // with zeros when growing and cuts the tail when shrinking, while not keeping zeroes
    // everything.
    a.SetSize(1, 5, true);
    EXPECT_EQ(a.ToArray(), (TSingleArray{1, 2, 3, 0, 0}));
    EXPECT_EQ(a.Last(), 5);
    a.SetSize(0, 2, true);
    EXPECT_EQ(a.ToArray(), (TSingleArray{1, 2}));
    EXPECT_EQ(a.Last(), 1);
    a.SetSize(1, 5, false);
    EXPECT_EQ(a.ToArray(), (TSingleArray(5, 0.0f)));
    // A count of 0 is accepted when nothing is to be kept. After that there are no values to carry
    // over, so a resize that asks to keep them throws.
    a.SetSize(1, 0, false);
    EXPECT_EQ(MessageOf([&] { a.SetSize(1, 3, true); }),
              "Can't resize and copy an uninitialised TFloatArray");
}

TEST(FloatArray, SortsAtEverySize)
{
    // 37 shares no factor with 50, 51 or 200, so the formula below yields each value once in
    // scrambled order. Subtracting n / 2 brings in negative numbers.
    for (int n : {50, 51, 200}) {
        TFloatArray a(n);
        for (int i = 0; i < n; ++i)
            a.Buffer[i] = static_cast<float>((i * 37) % n) - n / 2;
        a.Sort();
        EXPECT_TRUE(std::is_sorted(a.Buffer.begin(), a.Buffer.end())) << n;
        EXPECT_EQ(a.Count(), n);
    }
    TFloatArray b = Floats({30, 10, 20});
    // Sorts in place and returns where each value came from, counted from 1: 10 was second, 20
    // third and 30 first.
    const auto positions = b.IndexSort();
    EXPECT_EQ(b.ToArray(), (TSingleArray{10, 20, 30}));
    EXPECT_EQ(positions->ToArray(), (TSingleArray{2, 3, 1}));
    EXPECT_EQ(positions->Base(), 1);
}

TEST(FloatArray, CleanFilterReverseMinMax)
{
    const auto kept = Floats({5, -9999, 7}).Clean(-9999, -9990);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ToArray(), (TSingleArray{5, 7}));
    EXPECT_EQ(kept->Base(), 1);
    // The result's base records the position of the first value that was kept, here 2 because the
    // first one was dropped.
    const auto shifted = Floats({-9999, 5, 7}).Clean(-9999, -9990);
    EXPECT_EQ(shifted->Base(), 2);
    // When no value is left, the float version returns a null pointer, so callers must test the
    // result before using it.
    EXPECT_EQ(Floats({-9999}).Clean(-9999, -9990), nullptr);

    TFloatArray a = Floats({1, -2, 3});
    a.SetBase(4);
    // The predicate names the values to remove, not those to keep. The base stays at 4 and just
    // the count shrinks.
    a.Filter([](float v, void*) { return v < 0; }, nullptr);
    EXPECT_EQ(a.ToArray(), (TSingleArray{1, 3}));
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Last(), a.Base() + 1);
    a.Reverse();
    EXPECT_EQ(a.ToArray(), (TSingleArray{3, 1}));
    float lo = 0, hi = 0;
    Floats({4, -1, 8, 2}).GetMinAndMax(lo, hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 8);
}

TEST(FloatArray, CopiesAndChecksBuffers)
{
    TFloatArray a = Floats({1, 2, 3});
    TFloatArray shorter(2);
    // A shorter target receives as many values as it has room for.
    a.Copy(shorter);
    EXPECT_EQ(shorter.ToArray(), (TSingleArray{1, 2}));
    float out[3] = {};
    a.CopyToArray(out);
    EXPECT_EQ(out[2], 3);

    const float source[] = {7, 8, 9};
    // The arguments after the source are source offset, target offset and count. Offsets are
    // counted from 0 even though the array's base is 1, and the third value stays untouched.
    a.CopyFrom(source, 1, 0, 2);
    EXPECT_EQ(a.ToArray(), (TSingleArray{8, 9, 3}));
    // Offset 2 plus count 2 reaches 4, beyond the three values. The next line makes the same
    // mistake on the target side.
    EXPECT_EQ(MessageOf([&] { a.CopyFrom(source, 2, 0, 2); }), "Size error in source buffer");
    EXPECT_EQ(MessageOf([&] { a.CopyFrom(source, 0, 2, 2); }), "Size error is destination buffer\r\n2/3");
}

TEST(FloatArray, SavesTextFiles)
{
    QTemporaryDir dir;
    TFloatArray a = Floats({1.5f, 2});
    a.SaveToFile(dir.filePath("a.txt"));
    a.SaveToCSVFile(dir.filePath("a.csv"));
    QFile txt(dir.filePath("a.txt"));
    // Opened without text mode, so that the CR LF line ends are compared as they were written.
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), "1 1.50\r\n2 2.00\r\n");
    QFile csv(dir.filePath("a.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "Index,Value\r\n1,1.50\r\n2,2.00\r\n");

    TFormatSettingsGuard guard;
    // The decimal separator is taken from the current format settings when saving, so text files
    // written under different settings differ.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    a.SaveToFile(dir.filePath("b.txt"));
    QFile comma(dir.filePath("b.txt"));
    ASSERT_TRUE(comma.open(QIODevice::ReadOnly));
    EXPECT_EQ(comma.readAll(), "1 1,50\r\n2 2,00\r\n");
}

TEST(IntArray, BasicsSortAndClean)
{
    // Unlike a float array, an integer array may be created empty.
    TIntArray empty(0);
    EXPECT_EQ(empty.Count(), 0);
    TIntArray a(3);
    a.Buffer = {9, -4, 2};
    EXPECT_EQ(a.GetInt(2), -4);
    EXPECT_EQ(MessageOf([&] { a.GetInt(4); }), "Index out of bounds in TIntArray.GetInt\rIndex = 4");
    EXPECT_EQ(MessageOf([&] { a.WriteInt(0, 1); }), "Index out of bounds in TIntArray.WriteInt\rIndex = 0");
    TIntArray sorted(3);
    // Writes the sorted values to the array passed in and leaves the source alone, unless both are
    // the same array, which sorts in place.
    a.Sort(sorted);
    EXPECT_EQ(sorted.Buffer, (TIntBuffer{-4, 2, 9}));
    EXPECT_EQ(a.Buffer, (TIntBuffer{9, -4, 2}));
    a.Sort(a);
    EXPECT_EQ(a.Buffer, (TIntBuffer{-4, 2, 9}));
    int32_t lo = 0, hi = 0;
    a.GetMinAndMax(lo, hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 9);

    TIntArray large(70000);
    for (int i = 0; i < 70000; ++i)
        large.Buffer[i] = i % 3 == 0 ? -9999 : i;
    const auto kept = large.Clean(-9999, -9990);
    // Multiples of 3 from 0 to 69999 number 23333 + 1 = 23334, and these are dropped. The first
    // value kept is the second one, hence base 2.
    EXPECT_EQ(kept->Count(), 70000 - 23334);
    EXPECT_EQ(kept->Base(), 2);
    TIntArray all(2);
    all.Buffer = {-9999, -9995};
    // Here the integer version differs from the float one: it returns an empty array with base 0,
    // not a null pointer.
    const auto none = all.Clean(-9999, -9990);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->Base(), 0);
    EXPECT_EQ(MessageOf([&] {
                  TIntArray e(0);
                  e.SetSize(1, 2, true);
              }),
              "Can't resize and copy an uninitialised TIntArray");
}

TEST(FloatGrid, CreationBoundsAndFlips)
{
    EXPECT_EQ(MessageOf([] { TFloatGrid g(3, 0); }), "Can't create a grid with a dimension less than 1");
    TFloatGrid g(3, 2);
    // Fills row by row, so row 1 holds 1, 2, 3 and row 2 holds 4, 5, 6. Each flip can then be
    // recognised from its values.
    float v = 1;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            g.Put(x, y, v++);
    g.FlipVert();
    EXPECT_EQ(g.RowToFloatArray(1)->ToArray(), (TSingleArray{4, 5, 6}));
    EXPECT_EQ(g.RowToFloatArray(2)->ToArray(), (TSingleArray{1, 2, 3}));
    g.FlipVert();
    g.FlipHoriz();
    EXPECT_EQ(g.RowToFloatArray(1)->ToArray(), (TSingleArray{3, 2, 1}));
    EXPECT_EQ(g.RowToFloatArray(2)->ToArray(), (TSingleArray{6, 5, 4}));
    EXPECT_EQ(g.ColToFloatArray(3)->ToArray(), (TSingleArray{1, 4}));

    // With bases 0 and -1 the last cell is 2,0. Its place in the buffer is (2 - 0) + (0 + 1) * 3 =
    // 5, since cells are stored row by row.
    g.SetBaseX(0);
    g.SetBaseY(-1);
    EXPECT_EQ(g.LastX(), 2);
    EXPECT_EQ(g.LastY(), 0);
    EXPECT_EQ(g.Get(0, -1), 3);
    EXPECT_EQ(g.Index(2, 0), 5);
    EXPECT_EQ(MessageOf([&] { g.CheckBounds(3, 0); }),
              "Index out of bounds in TAbstractGrid.CheckBounds\rX = 3");
    EXPECT_EQ(MessageOf([&] { g.CheckBounds(0, 1); }),
              "Index out of bounds in TAbstractGrid.CheckBounds\rY = 1");
    EXPECT_THROW(g.Put(0, 5, 1), EGridException); // never writes outside the cells

    TFloatGrid copy(3, 2);
    g.Copy(&copy);
    // Copying transfers the cells but not the bases: the value at 0,-1 in the source is at 1,1 in
    // the copy.
    EXPECT_EQ(copy.Get(1, 1), 3);
    g.Initialise(7);
    EXPECT_EQ(g.Get(2, 0), 7);
    EXPECT_EQ(g.MemReq, 0);
    EXPECT_NE(g.Buffer, nullptr);
}

TEST(DoubleGrid, CellsAndColumns)
{
    TDoubleGrid g(2, 3);
    g.Put(2, 3, 1.25);
    EXPECT_EQ(g.Get(2, 3), 1.25);
    // Columns of doubles are returned as floats. 1.25 is exact in both types, so it can be
    // compared without a tolerance.
    EXPECT_EQ(g.ColToFloatArray(2)->ToArray(), (TSingleArray{0, 0, 1.25f}));
    g.Initialise();
    EXPECT_EQ(g.Get(2, 3), 0);
}

// Counts its own destruction in an outside counter, which must outlive the object.
class Tracked : public QObject
{
public:
    explicit Tracked(int* Counter) : FCounter(Counter) {}
    ~Tracked() override { ++*FCounter; }

private:
    int* FCounter;
};

TEST(ObjectGrid, OwnsItsObjects)
{
    int destroyed = 0;
    {
        // Initialise drops objects without freeing them: the test owns those.
        auto first = std::make_unique<Tracked>(&destroyed);
        auto last = std::make_unique<Tracked>(&destroyed);
        {
            TObjectGrid g(300, 300);
            g.Put(1, 1, first.get());
            g.Put(300, 300, last.get());
            // This object lives on the stack, so it must be out of the grid before the scope ends,
            // or the grid would free it a second time.
            Tracked kept(&destroyed);
            g.Put(5, 5, &kept);
            g.Initialise(); // empties all 90000 cells without freeing
            EXPECT_EQ(g.Get(5, 5), nullptr);
            EXPECT_EQ(g.Get(300, 300), nullptr);
            EXPECT_EQ(destroyed, 0);
            // Nothing else holds this object, so the grid's destructor has to free it.
            g.Put(2, 2, new Tracked(&destroyed));
        }
        EXPECT_EQ(destroyed, 2); // the one object still held, and "kept" at scope end
    }
    EXPECT_EQ(destroyed, 4);
}

TEST(Cube, DepthAndBounds)
{
    TCube c(2, 2, 4);
    c.SetBaseZ(0);
    EXPECT_EQ(c.BaseZ(), 0);
    EXPECT_EQ(c.LastZ(), 3);
    c.Put(2, 1, 3, 5);
    EXPECT_EQ(c.Get(2, 1, 3), 5);
    // Layers follow one another in the buffer: (2 - 1) + (1 - 1) * 2 + 3 * 4 = 13 for a layer of 2
    // by 2 cells.
    EXPECT_EQ(c.Index(2, 1, 3), 1 + 3 * 4);
    EXPECT_EQ(MessageOf([&] { c.CheckBounds(1, 1, 4); }), "Index out of bounds in TCube.CheckBounds\rZ = 4");
    TCube copy(2, 2, 4);
    // Gives the copy the same depth base, so that depth 3 means the same layer in both cubes.
    copy.SetBaseZ(0);
    c.Copy(&copy);
    EXPECT_EQ(copy.Get(2, 1, 3), 5);
    c.Initialise();
    EXPECT_EQ(c.Get(2, 1, 3), 0);
}

TEST(Point3DArray, FirstIndexIsOne)
{
    TPoint3DArray points(2);
    points.WritePoint(2, TPoint3D{1, 2, 3});
    EXPECT_EQ(points.GetPoint(2).Z, 3);
    // A point that was never written reads as zero.
    EXPECT_EQ(points.GetPoint(1).X, 0);
    EXPECT_EQ(points.MemReq, 0);
}

} // namespace
