/*
 * Tests a NetCDF reader against files generated on the spot from CDL text. The fixture tests share
 * one sample layout: a reader opens the file, its header listing is compared with tables written
 * out by hand, and its values with those taken from a dump of the same file or worked out from the
 * CDL. Failing calls are checked by message text, and some by exception type as well. The open
 * tests build their own files, since the format or the damage is what varies there. The last tests
 * call text and name-matching helpers and need no file.
 */
#include "trvNetCDFReader.h"

#include "NcTestSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace trvnc;
using namespace nctest;

namespace {

// Every numeric type of the classic format, a record dimension, a text
// variable and attributes of the file and of variables.
const QByteArray SampleCdl = R"(netcdf sample {
dimensions:
    time = UNLIMITED ;
    lat = 4 ;
    lon = 5 ;
    row = 6 ;
    nchar = 6 ;
variables:
    byte vbyte(lat) ;
    char vchar(nchar) ;
    short vshort(lat, lon) ;
        vshort:missing_value = -32000s ;
    int vint(time, lat) ;
    float vfloat(time, lat, lon) ;
        vfloat:units = "degC" ;
        vfloat:scale = 1.5f, -2.25f ;
        vfloat:_FillValue = -9999.f ;
    double vdouble(lon) ;
        vdouble:long_name = "longitude" ;
    float grid(row, lon) ;
    int scalar ;
    :title = "hello" ;
    :version = 3 ;
    :coeffs = 0.5f, 1.25f, 1e-07f ;
data:
    vbyte = -128, -1, 0, 127 ;
    vchar = "abcdef" ;
    vshort = -32768, -2, 0, 2, 32767,
             1, 2, 3, 4, 5,
             10, 20, 30, 40, 50,
             -1, -2, -3, -4, -5 ;
    vint = -2147483648, 2147483647, 0, 7,
           1, 2, 3, 4,
           100, 200, 300, 400 ;
    vfloat = 0.1, 0.2, 0.3, 0.4, 0.5,
             1.1, 1.2, 1.3, 1.4, 1.5,
             2.1, 2.2, 2.3, 2.4, 2.5,
             3.1, 3.2, 3.3, 3.4, 3.5,
             10.5, 11.5, 12.5, 13.5, 14.5,
             15.5, 16.5, 17.5, 18.5, 19.5,
             20.5, 21.5, 22.5, 23.5, 24.5,
             25.5, 26.5, 27.5, 28.5, 29.5,
             -1e30, 3.4e38, 1e-38, -0.0, 1,
             2, 3, 4, 5, 6,
             7, 8, 9, 10, 11,
             12, 13, 14, 15, 16.25 ;
    vdouble = 160.25, 170.5, 180.75, 1e300, -1e-300 ;
    grid = 0, 1, 2, 3, 4,
           10, 11, 12, 13, 14,
           20, 21, 22, 23, 24,
           30, 31, 32, 33, 34,
           40, 41, 42, 43, 44,
           50, 51, 52, 53, 54 ;
    scalar = 42 ;
}
)";

// GoogleTest builds a new fixture object for each TEST_F, so each test gets its own directory,
// file and reader, and no test depends on what another one has read.
class NetCDFReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, which
        // would otherwise go through a null FReader.
        ASSERT_TRUE(FDir.isValid());
        FFile = MakeNetCDF(FDir.path(), QStringLiteral("sample"), SampleCdl);
        FReader = TNetCDFReaderFactory::GetObject(FFile);
    }

    // Looks a variable up by its exact name. ASSERT macros need a function returning void, so a
    // miss is only recorded here and the null is still handed back; a test that goes on to
    // dereference the result has to stop by itself.
    TNCVarItem* Var(const char* name) const
    {
        TNCVarItem* v = FReader->GetVarItem(QByteArray(name));
        EXPECT_NE(v, nullptr) << name;
        return v;
    }

    // Declared before FReader so that it is destroyed after it: members go in reverse order, and
    // the directory is deleted only once the fixture has let go of the reader.
    QTemporaryDir FDir;
    QString FFile;
    std::shared_ptr<INetCDFReader> FReader;
};

// Compares read values with ncdump's, NaN standing for a fill value.
// ncdump prints floats with 9 significant digits and doubles with 17, enough
// to read each back exactly at its own width: values of a float variable are
// compared as floats.
template <typename T>
void ExpectSameValues(const std::vector<T>& read, const std::vector<double>& dumped, bool asFloat = false)
{
    // A length mismatch ends this helper before the loop can index past the shorter vector. It
    // does not end the calling test, which carries on after the recorded failure.
    ASSERT_EQ(read.size(), dumped.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // NaN never compares equal, even to itself, so these positions have to be skipped; what
        // was read there goes unchecked.
        if (std::isnan(dumped[i]))
            continue;
        // Both sides are narrowed. A float 0.1 widens to 0.10000000149..., while its dumped text
        // parses to a slightly different double; as floats the two are the same number again.
        if (asFloat)
            EXPECT_EQ(float(read[i]), float(dumped[i])) << "value " << i;
        else
            EXPECT_EQ(double(read[i]), dumped[i]) << "value " << i;
    }
}

// Checks the header listing only; no variable data is read. Ids are positions in declaration
// order, so the tables below must keep the order of the CDL.
TEST_F(NetCDFReaderTest, HeaderScanListsDimensionsVariablesAndAttributes)
{
    EXPECT_EQ(FReader->FileFormat(), NCFormatClassic);
    EXPECT_EQ(FReader->FileName(), FFile);
    EXPECT_EQ(FReader->NumDimms(), 5);
    EXPECT_EQ(FReader->NumVars(), 8);
    EXPECT_EQ(FReader->NumGlobalAttribs(), 3);
    // The id of the record dimension, not a count: time is declared first and so has id 0.
    EXPECT_EQ(FReader->UnlimitedDimID(), 0);

    struct Dim
    {
        const char* name;
        size_t len;
    };
    // The CDL gives time no length. It comes from the data: vint has 12 values at 4 per record and
    // vfloat 60 at 20 per record, which makes 3 records.
    const Dim dims[] = {{"time", 3}, {"lat", 4}, {"lon", 5}, {"row", 6}, {"nchar", 6}};
    ASSERT_EQ(FReader->DimmItems().size(), std::size(dims));
    for (size_t i = 0; i < std::size(dims); ++i) {
        const TNCDimmItem* d = FReader->GetDimmItem(int32_t(i));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->DimmID, int32_t(i));
        EXPECT_EQ(d->Name, dims[i].name);
        EXPECT_EQ(d->Len, dims[i].len) << dims[i].name;
    }
    // Five dimensions have the ids 0 to 4, so 5 is the first id out of range and yields null
    // instead of an exception.
    EXPECT_EQ(FReader->GetDimmItem(5), nullptr);

    struct VarRow
    {
        const char* name;
        int32_t type;
        const char* typeName;
        // Dimension ids, slowest varying first: vfloat(time, lat, lon) is {0, 1, 2} and grid(row,
        // lon) is {3, 2}. A scalar has none.
        std::vector<int32_t> dims;
        size_t attribs;
    };
    const VarRow vars[] = {
        {"vbyte", NCByte, "Byte", {1}, 0},          {"vchar", NCChar, "Char", {4}, 0},
        {"vshort", NCShort, "Short", {1, 2}, 1},    {"vint", NCInt, "Int", {0, 1}, 0},
        {"vfloat", NCFloat, "Float", {0, 1, 2}, 3}, {"vdouble", NCDouble, "Double", {2}, 1},
        {"grid", NCFloat, "Float", {3, 2}, 0},      {"scalar", NCInt, "Int", {}, 0},
    };
    ASSERT_EQ(FReader->VarItems().size(), std::size(vars));
    for (size_t i = 0; i < std::size(vars); ++i) {
        const TNCVarItem* v = FReader->VarItems()[i].get();
        EXPECT_EQ(v->VarID, int32_t(i));
        EXPECT_EQ(v->Name, vars[i].name);
        EXPECT_EQ(v->VarType, vars[i].type) << vars[i].name;
        EXPECT_EQ(GetNCDataTypeName(v->VarType), vars[i].typeName);
        EXPECT_EQ(v->DimmIDs, vars[i].dims) << vars[i].name;
        EXPECT_EQ(v->Attribs.size(), vars[i].attribs) << vars[i].name;
        // Compares pointers: the lookup by name has to give the very object held in the list, not
        // an equal copy.
        EXPECT_EQ(FReader->GetVarItem(v->Name), v);
    }

    const TNCVarItem* f = Var("vfloat");
    ASSERT_NE(f, nullptr);
    const TNCAttrib* scale = f->GetAttrib("scale");
    ASSERT_NE(scale, nullptr);
    // Attribute ids count from 0 within their own variable: units is 0, scale 1 and _FillValue 2.
    EXPECT_EQ(scale->AttribID, 1);
    EXPECT_EQ(scale->AttribType, NCFloat);
    EXPECT_EQ(scale->Len, 2u);
    EXPECT_TRUE(f->HasAttrib("units"));
    // With a type given, name and type must both match. Names are case sensitive, so "Units" and
    // "UNITS" find nothing.
    EXPECT_TRUE(f->HasAttrib("units", NCChar));
    EXPECT_FALSE(f->HasAttrib("units", NCFloat));
    EXPECT_FALSE(f->HasAttrib("Units"));
    EXPECT_EQ(f->GetAttrib("UNITS"), nullptr);

    EXPECT_EQ(FReader->GetVarItem(QByteArray("VFLOAT")), nullptr);
    EXPECT_FALSE(FReader->HasVarItem("VFLOAT"));
    EXPECT_TRUE(FReader->HasVarItem("grid"));
    EXPECT_EQ(FReader->GetVarItem(99), nullptr);

    const std::vector<TNCDimmItem*> fdims = FReader->GetDimmItems(f);
    ASSERT_EQ(fdims.size(), 3u);
    EXPECT_EQ(fdims[0]->Name, "time");
    EXPECT_EQ(fdims[2]->Name, "lon");
    // The default slab spans the whole variable. For the record dimension it carries the current
    // number of records, 3, so it can be passed straight to a read.
    const TNCHyperSlab slab = FReader->GetDefaultHyperSlab(f);
    EXPECT_EQ(slab.Start, (std::vector<size_t>{0, 0, 0}));
    EXPECT_EQ(slab.Count, (std::vector<size_t>{3, 4, 5}));
}

// Reads each numeric variable through the calls that accept its type and compares the results with
// the dump, a second route to the same file. vchar is left out because text does not convert to
// numbers.
TEST_F(NetCDFReaderTest, EveryNumericTypeReadsBackAsNcdumpShowsIt)
{
    for (const char* name : {"vbyte", "vshort", "vint", "vfloat", "vdouble", "grid", "scalar"}) {
        SCOPED_TRACE(name);
        const TNCVarItem* v = Var(name);
        ASSERT_NE(v, nullptr);
        const std::vector<double> dumped = DumpValues(FFile, QString::fromLatin1(name));
        const TNCHyperSlab all = FReader->GetDefaultHyperSlab(v);
        const bool isFloat = v->VarType == NCFloat;
        const TDoubleArray doubles = FReader->ReadDouble(v->VarID, all);
        ExpectSameValues(doubles, dumped, isFloat);
        // Filled with -1 so that elements the read leaves untouched do not pass for data. The
        // pointer form takes no length, so the caller has to size the buffer to the product of the
        // counts, here the number of dumped values.
        std::vector<double> viaPointer(dumped.size(), -1);
        FReader->ReadDouble(v->VarID, all, viaPointer.data());
        EXPECT_EQ(viaPointer, doubles);
        if (v->VarType != NCFloat && v->VarType != NCDouble) {
            std::vector<int32_t> ints(dumped.size(), -1);
            FReader->ReadInt(v->VarID, all, ints.data());
            ExpectSameValues(ints, dumped);
        }
        if (isFloat)
            ExpectSameValues(FReader->ReadFloat(v->VarID, all), dumped, true);
        // Type codes rise from Byte 1 through Short 3 and Int 4 to Double 6. ReadAsDouble takes
        // Int, Float and Double only, so the byte and short variables are kept away from it;
        // ReadDouble above has no such limit.
        if (v->VarType >= NCInt) {
            EXPECT_EQ(FReader->ReadAsDouble(v, all), doubles);
        }
    }
    EXPECT_EQ(FReader->ReadAsDouble1D("vdouble"), DumpValues(FFile, "vdouble"));
    // A float widens without rounding: 0.1f is not 0.1.
    EXPECT_EQ(FReader->ReadAsDouble("vfloat", FReader->GetDefaultHyperSlab(Var("vfloat")))[0], double(0.1f));
}

TEST_F(NetCDFReaderTest, HyperslabsSelectTheirBlock)
{
    const TNCVarItem* grid = Var("grid");
    ASSERT_NE(grid, nullptr);
    // Rows 2 to 4, columns 0 to 3 of a 6 x 5 grid whose cell (r, c) holds 10r + c.
    const TSingleArray block = FReader->ReadFloat(grid->VarID, TNCHyperSlab::Create({2, 0}, {3, 4}));
    EXPECT_EQ(block, (TSingleArray{20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43}));

    // The last two rows and columns, ending exactly on the grid's edge: rows 4 and 5 with columns
    // 3 and 4 give 43, 44, 53, 54.
    TSingleArray corner(4, -1);
    FReader->ReadFloat(grid->VarID, TNCHyperSlab::Create({4, 3}, {2, 2}), corner.data());
    EXPECT_EQ(corner, (TSingleArray{43, 44, 53, 54}));

    // The middle record of a record variable, one latitude, three longitudes.
    const TNCVarItem* f = Var("vfloat");
    const std::vector<double> dumped = DumpValues(FFile, "vfloat");
    const TDoubleArray part = FReader->ReadAsDouble(f, TNCHyperSlab::Create({1, 2, 1}, {1, 1, 3}));
    // A record holds 4 x 5 = 20 values and a latitude 5, so start {1, 2, 1} is flat index 1 * 20 +
    // 2 * 5 + 1 = 31. The three values are 21.5, 22.5 and 23.5.
    ExpectSameValues(part, {dumped[20 + 10 + 1], dumped[20 + 10 + 2], dumped[20 + 10 + 3]}, true);

    // The same kind of slab built step by step instead of through Create. Start {5, 4} with counts
    // of 1 is the last cell, 10 * 5 + 4 = 54.
    TNCHyperSlab slab;
    slab.SetNum(2);
    slab.SetStart({5, 4});
    slab.SetCount({1, 1});
    EXPECT_EQ(slab.Num(), 2u);
    EXPECT_EQ(FReader->ReadFloat(grid->VarID, slab), TSingleArray{54});
}

TEST_F(NetCDFReaderTest, IndexedSliceIsOneRecordWithTheLastDimensionFastest)
{
    const std::vector<double> dumped = DumpValues(FFile, "vfloat");
    for (size_t index = 0; index < 3; ++index) {
        const TDoubleArray slice = FReader->ReadAsDoubleIndexed2D("vfloat", index);
        // Slice i is the flat range from 20 * i up to 20 * (i + 1), so index 2 covers 40 to 59 and
        // ends with 16.25, the last value in the data.
        ExpectSameValues(
            slice, std::vector<double>(dumped.begin() + 20 * index, dumped.begin() + 20 * (index + 1)), true);
    }
    EXPECT_EQ(FReader->ReadAsDoubleIndexed2D(Var("vfloat")->VarID, 2).back(), 16.25);
    // Past the last record: the library's own error.
    try {
        FReader->ReadAsDoubleIndexed2D("vfloat", 3);
        // Reached only if nothing was thrown. Without it the test would pass silently when the
        // read past the end succeeds.
        ADD_FAILURE() << "read past the last record";
    } catch (const ENetCDFError& e) {
        EXPECT_STREQ(e.what(), "NetCDF: Index exceeds dimension bound");
        // what() holds the bare library text; which variable was being read is told only by the
        // context.
        EXPECT_TRUE(e.Context().contains("vfloat")) << e.Context().toStdString();
    }
}

TEST_F(NetCDFReaderTest, AttributesReadAsTextAndFloats)
{
    const TNCAttrib* title = nullptr;
    for (const auto& a : FReader->GlobalAttribs())
        if (a->Name == "title")
            title = a.get();
    ASSERT_NE(title, nullptr);
    // Five characters and no terminator: the length is the one stored in the file, so the text has
    // to be built from Len rather than up to a zero byte.
    EXPECT_EQ(title->Len, 5u);
    EXPECT_EQ(FReader->ReadAttribString(NCGlobal, title), "hello");
    EXPECT_EQ(FReader->ReadAttribFloat(NCGlobal, FReader->GlobalAttribs()[2].get()),
              (TSingleArray{0.5f, 1.25f, 1e-07f}));

    const TNCVarItem* f = Var("vfloat");
    EXPECT_EQ(FReader->ReadAttribString(f->VarID, f->GetAttrib("units")), "degC");
    EXPECT_EQ(FReader->ReadAttribFloat(f->VarID, f->GetAttrib("scale")), (TSingleArray{1.5f, -2.25f}));
    EXPECT_EQ(FReader->ReadAttribFloat(f->VarID, f->GetAttrib("_FillValue")), TSingleArray{-9999.f});
    const TNCVarItem* d = Var("vdouble");
    EXPECT_EQ(FReader->ReadAttribString(d->VarID, d->GetAttrib("long_name")), "longitude");
}

// Each row is a call that must throw, with the exact message expected. Where a message comes from
// the reader instead of the library, it also shows that the reader's own check came first.
TEST_F(NetCDFReaderTest, ReadsThatCannotBeDoneFailWithTheirMessage)
{
    const TNCVarItem* grid = Var("grid");
    const TNCVarItem* f = Var("vfloat");
    const TNCAttrib* version = FReader->GlobalAttribs()[1].get();
    struct Row
    {
        const char* what;
        std::function<void()> call;
        QString message;
    };
    const std::vector<Row> rows = {
        {"short as double",
         [&] { FReader->ReadAsDouble("vshort", FReader->GetDefaultHyperSlab(Var("vshort"))); },
         "Can only read INT, FLOAT or DOUBLE data"},
        {"byte as 1-D double", [&] { FReader->ReadAsDouble1D("vbyte"); },
         "Can only read INT, FLOAT or DOUBLE data"},
        {"2-D as 1-D", [&] { FReader->ReadAsDouble1D(grid->VarID); },
         "The specified VarItem must have only one dimmension"},
        {"unknown name 1-D", [&] { FReader->ReadAsDouble1D("nothing"); }, "VarItem"},
        {"unknown name", [&] { FReader->ReadAsDouble("nothing", TNCHyperSlab::Create({0}, {1})); },
         "VarItem"},
        {"unknown id 2-D", [&] { FReader->ReadAsDoubleIndexed2D(77, 0); }, "VarItem"},
        {"2-D as indexed", [&] { FReader->ReadAsDoubleIndexed2D("grid", 0); },
         "The specified VarItem must have three dimensions, \"grid\" has 2"},
        {"empty slab",
         [&] {
             // A zero among the counts makes the product 0 * 5 = 0, which is refused instead of
             // giving back an empty array.
             FReader->ReadAsDouble(grid, TNCHyperSlab::Create({0, 0}, {0, 5}));
         },
         "Invalid Buffer Size Calculated"},
        {"float from int",
         [&] {
             FReader->ReadFloat(Var("vint")->VarID, TNCHyperSlab::Create({0, 0}, {1, 1}));
         },
         "Invalid data type"},
        {"float of unknown id", [&] { FReader->ReadFloat(55, TNCHyperSlab::Create({0}, {1})); },
         "No variable has the id 55"},
        {"double of unknown id", [&] { FReader->ReadDouble(-3, TNCHyperSlab::Create({0}, {1})); },
         "No variable has the id -3"},
        {"short slab",
         [&] {
             float cell;
             // Two starts and counts for a three-dimensional variable. The lengths have to be
             // checked before the library is called, since it takes bare pointers and would read a
             // third entry beyond the end of both arrays.
             FReader->ReadFloat(f->VarID, TNCHyperSlab::Create({0, 0}, {1, 1}), &cell);
         },
         "The hyperslab has 2 starts and 2 counts, but variable \"vfloat\" has 3 dimensions"},
        {"uneven slab",
         [&] {
             // Filled in field by field because Create already refuses lists of different length,
             // as a later row shows; the read has to make its own check.
             TNCHyperSlab s;
             s.Start = {0, 0};
             s.Count = {1};
             FReader->ReadDouble(grid->VarID, s);
         },
         "The hyperslab has 2 starts and 1 counts, but variable \"grid\" has 2 dimensions"},
        {"slab beyond the grid",
         [&] {
             FReader->ReadFloat(grid->VarID, TNCHyperSlab::Create({5, 0}, {2, 5}));
         },
         "NetCDF: Start+count exceeds dimension bound"},
        // Counts no file could hold fail as the library fails them, before a
        // buffer of that size is asked for.
        {"double array of a count beyond the grid",
         [&] {
             // 2^36 * 5 doubles would take about 2.5 TiB. If the buffer were allocated before the
             // range check, this would end in an allocation failure instead of the library's
             // message.
             FReader->ReadAsDouble(grid, TNCHyperSlab::Create({0, 0}, {size_t(1) << 36, 5}));
         },
         "NetCDF: Start+count exceeds dimension bound"},
        {"double array of a count beyond the records",
         [&] {
             FReader->ReadDouble(f->VarID, TNCHyperSlab::Create({0, 0, 0}, {size_t(1) << 40, 4, 5}));
         },
         "NetCDF: Start+count exceeds dimension bound"},
        {"float array of a count beyond the grid",
         [&] {
             FReader->ReadFloat(f->VarID, TNCHyperSlab::Create({0, 0, 0}, {1, 4, size_t(1) << 40}));
         },
         "NetCDF: Start+count exceeds dimension bound"},
        {"text of a number", [&] { FReader->ReadAttribString(NCGlobal, version); }, "Type not NC_CHAR"},
        {"floats of text", [&] { FReader->ReadAttribFloat(f->VarID, f->GetAttrib("units")); },
         "Type not NC_FLOAT"},
        {"no attribute", [&] { FReader->ReadAttribString(f->VarID, nullptr); }, "Attrib"},
        {"chars as ints",
         [&] { FReader->ReadInt(Var("vchar")->VarID, TNCHyperSlab::Create({0}, {1}), nullptr); },
         "NetCDF: Attempt to convert between text & numbers"},
        {"counts differ",
         [] {
             TNCHyperSlab::Create({0, 0}, {1, 1, 1});
         },
         "Start and Count must be the same length"},
        {"no starts", [] { TNCHyperSlab::Create({}, {}); }, "Start must not be 0"},
    };
    // The calls run here, not when the table is built. The lambdas capture locals by reference, so
    // the table must not outlive this test.
    for (const Row& r : rows)
        EXPECT_EQ(MessageOf(r.call), r.message) << r.what;

    // The table compares text only; these lines pin the exception classes that callers can catch:
    // a name that is not found, an empty slab and an error reported by the library.
    EXPECT_THROW(FReader->ReadAsDouble1D("nothing"), trv::EArgumentNilException);
    EXPECT_THROW(FReader->ReadAsDouble(grid, TNCHyperSlab::Create({0, 0}, {0, 5})), trv::EInvalidOperation);
    EXPECT_THROW(FReader->ReadAsDoubleIndexed2D("vfloat", 9), ENetCDFError);
}

// Open file descriptors of this process.
int OpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

TEST(NetCDFOpenTest, OnlyClassicFilesOpen)
{
    QTemporaryDir dir;
    const QByteArray cdl = "netcdf k { dimensions: x = 2 ; variables: float v(x) ; data: v = 1, 2 ; }\n";
    struct Row
    {
        const char* kind;
        QString message;
    };
    const Row rows[] = {
        {"classic", "<no exception>"},
        {"nc4", "Only NetCDF Classic is currently supported"},
        {"nc7", "Only NetCDF Classic is currently supported"},
        {"64-bit offset", "Only NetCDF Classic is currently supported"},
    };
    for (const Row& r : rows) {
        // The kind serves both as the format to generate and, with its space replaced, as the file
        // name, so the four files do not overwrite one another.
        const QString file =
            MakeNetCDF(dir.path(), QString::fromLatin1(r.kind).replace(' ', '_'), cdl, r.kind);
        // Counted after the file has been generated, so that only what the open attempt leaves
        // behind can change the number.
        const int before = OpenDescriptors();
        std::shared_ptr<INetCDFReader> reader;
        EXPECT_EQ(MessageOf([&] { reader = TNetCDFReaderFactory::GetObject(file); }), r.message) << r.kind;
        if (r.message != "<no exception>") {
            // Nothing of the refused file stays open.
            EXPECT_EQ(OpenDescriptors(), before) << r.kind;
            // The exception leaves the lambda before the assignment happens, so the pointer keeps
            // its initial null.
            EXPECT_EQ(reader, nullptr);
        } else {
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->ReadAsDouble1D("v"), (TDoubleArray{1, 2}));
        }
    }
}

TEST(NetCDFOpenTest, MissingOrForeignFilesRaiseTheLibrarysErrorDamagedOnesTheirFault)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.nc");
    QString ncdumpError;
    // Nothing is created at this path. ncdump is run on it just to collect its error output, which
    // has to contain the same library text as the exception.
    RunTool(QStringLiteral("ncdump"), {QStringLiteral("-h"), missing}, &ncdumpError);
    try {
        TNetCDFReaderFactory::GetObject(missing);
        ADD_FAILURE() << "a missing file opened";
    } catch (const ENetCDFError& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
        // ncdump reports the same library text.
        EXPECT_TRUE(ncdumpError.contains(QString::fromUtf8(e.what()))) << ncdumpError.toStdString();
        EXPECT_TRUE(e.Context().contains(missing));
    }

    // A file of another kind gets the library's text; a classic header that
    // does not hold together is refused with its fault before the library
    // reads it.
    QFile text(dir.filePath("text.nc"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("netcdf text { }");
    // QFile buffers its writes; closing puts the bytes on disk before the reader opens the file by
    // name.
    text.close();
    try {
        TNetCDFReaderFactory::GetObject(text.fileName());
        ADD_FAILURE() << "a text file opened";
    } catch (const ENetCDFError& e) {
        EXPECT_STREQ(e.what(), "NetCDF: Unknown file format");
        EXPECT_TRUE(e.Context().contains(text.fileName()));
    }
    QFile junk(dir.filePath("junk.nc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The first four bytes are a valid classic signature, so the header does get parsed. The next
    // four, " thi", stand where the record count belongs, and "s is" where the dimension tag does:
    // 0x73206973 is 1931503987, the number in the message.
    junk.write("CDF\x01 this is not a netCDF header at all");
    junk.close();
    EXPECT_EQ(
        MessageOf([&] { TNetCDFReaderFactory::GetObject(junk.fileName()); }),
        junk.fileName() +
            " is not a sound NetCDF classic file: the dimension list of the file has the tag 1931503987, "
            "not 10");
}

// A reader made without a file answers lookups with null and lists with nothing, while a read
// still throws because the id is unknown.
TEST(NetCDFOpenTest, ReaderWithoutFileIsEmpty)
{
    const std::shared_ptr<INetCDFReader> reader = TNetCDFReaderFactory::GetObject();
    EXPECT_EQ(reader->NumVars(), 0);
    EXPECT_TRUE(reader->VarItems().empty());
    EXPECT_TRUE(reader->DimmItems().empty());
    EXPECT_EQ(reader->GetVarItem(0), nullptr);
    EXPECT_EQ(MessageOf([&] { reader->ReadFloat(0, TNCHyperSlab::Create({0}, {1})); }),
              "No variable has the id 0");
}

TEST(NetCDFOpenTest, IndexedSliceOfTwelveMonths)
{
    // (time, lat, lon) of 12 x 90 x 180 whose value is the flat index.
    QByteArray cdl = "netcdf months { dimensions: time = 12 ; lat = 90 ; lon = 180 ;\n"
                     "variables: float t(time, lat, lon) ;\ndata: t = ";
    // 194400 values, all below 2^24 = 16777216, so a float holds each index exactly and the
    // comparison further down needs no tolerance.
    const int n = 12 * 90 * 180;
    for (int i = 0; i < n; ++i) {
        cdl += QByteArray::number(i);
        // Breaks the line after each 20 values. The last value gets the closing semicolon and
        // brace instead of a comma.
        cdl += i + 1 < n ? (i % 20 == 19 ? ",\n" : ", ") : " ;\n}\n";
    }
    QTemporaryDir dir;
    const std::shared_ptr<INetCDFReader> reader =
        TNetCDFReaderFactory::GetObject(MakeNetCDF(dir.path(), "months", cdl));
    // Index 11 is the twelfth month. A month has 90 * 180 = 16200 values, so the slice runs from
    // 11 * 16200 = 178200 to 194399.
    const TDoubleArray slice = reader->ReadAsDoubleIndexed2D("t", 11);
    ASSERT_EQ(slice.size(), 16200u);
    for (size_t i = 0; i < slice.size(); ++i)
        ASSERT_EQ(slice[i], double(11 * 16200 + i)) << i;
}

TEST(NetCDFHelpersTest, TextForms)
{
    EXPECT_EQ(IntArrayToStr({}), "[]");
    EXPECT_EQ(IntArrayToStr({-1, 0, 2147483647}), "[-1, 0, 2147483647]");
    EXPECT_EQ(FloatArrayToStr({}), "[]");
    EXPECT_EQ(FloatArrayToStr({1.0f, 2.5f}), "[1.000, 2.500]");
    {
        // The block limits the guard's lifetime to the one check made with a decimal comma. List
        // items are still parted by a comma and a space, so only the space tells the two commas
        // apart.
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
        EXPECT_EQ(FloatArrayToStr({1.0f, -0.25f}), "[1,000, -0,250]");
    }
    // Codes 7 to 12 have names although a classic file holds only types 1 to 6. The codes just
    // outside the range, 0 and 13, and a negative one check that the lookup stays within its
    // bounds.
    const std::pair<int32_t, const char*> names[] = {
        {0, "Unknown"}, {1, "Byte"},    {2, "Char"},    {3, "Short"},    {4, "Int"},
        {5, "Float"},   {6, "Double"},  {7, "UByte"},   {8, "UShort"},   {9, "UInt"},
        {10, "Int64"},  {11, "UInt64"}, {12, "String"}, {13, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(GetNCDataTypeName(type), name) << type;
}

// One matching name in the list is enough, and an empty list matches nothing. Unlike the lookups
// of variables and attributes, case is ignored here, but for ASCII letters only.
TEST(NetCDFHelpersTest, DimensionNamesMatchFoldingOnlyAToZ)
{
    TNCDimmItem d;
    // Bytes 0xE9 and 0xC9 are a lower and upper case pair in Latin-1 and differ by 0x20, just as
    // ASCII letters do. Folding by that bit or by locale would wrongly match the row with 0xC9.
    d.Name = "Lat\xe9";
    const std::pair<QList<QByteArray>, bool> rows[] = {
        {{"LAT\xe9"}, true},  {{"lat\xe9"}, true}, {{"lon", "LAt\xe9"}, true},
        {{"LAT\xc9"}, false}, {{"Lat"}, false},    {{}, false},
    };
    for (const auto& [names, matches] : rows)
        EXPECT_EQ(d.NameMatches(names), matches) << names.join('|').toStdString();
}

} // namespace
