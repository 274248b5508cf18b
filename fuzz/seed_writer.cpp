// Writes the seed corpus of every fuzz target into <folder>/<target>/: the
// small files the tests build, made with the tests' fixture builders and the
// libraries' own writers. The packages and base-data archives come from the
// sample-data generator instead (see tools/run-fuzzers.sh).
#include "ShpFixture.h"
#include "idVectorFile.h"
#include "idlbIdiriPalFile.h"
#include "idlbIdrisiImageHeader.h"
#include "trvColor.h"
#include "trvCompress.h"
#include "trvConfig.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

const QByteArray Separator("\n--part--\n");

QString Out;
QTemporaryDir* Work = nullptr;

void Seed(const QString& Target, const QString& Name, const QByteArray& Bytes)
{
    QDir().mkpath(Out + "/" + Target);
    QFile File(Out + "/" + Target + "/" + Name);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(File.fileName()));
        std::exit(1);
    }
}

QByteArray Joined(const QList<QByteArray>& Parts)
{
    return Parts.join(Separator);
}

QByteArray ReadBack(const QString& Name)
{
    QFile File(Work->filePath(Name));
    if (!File.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(File.fileName()));
        std::exit(1);
    }
    return File.readAll();
}

void PutBig(QByteArray& Bytes, int At, int32_t V)
{
    const auto be = qToBigEndian(V);
    std::memcpy(Bytes.data() + At, &be, 4);
}

// A main file and its index from the fixture's record contents.
std::pair<QByteArray, QByteArray> ShapeFiles(int32_t ShapeType,
                                             const std::vector<shpfixture::Content>& Records)
{
    shpfixture::ShpFile Main(ShapeType);
    Main.Box(-1, -2, 3, 4);
    QByteArray Index;
    int32_t Offset = 50;
    for (const auto& C : Records) {
        Main.Add(C);
        QByteArray Entry(8, '\0');
        PutBig(Entry, 0, Offset);
        PutBig(Entry, 4, int32_t(C.Bytes().size() / 2));
        Index += Entry;
        Offset += 4 + int32_t(C.Bytes().size() / 2);
    }
    // The index has the main file's header with its own length.
    QByteArray IndexFile = Main.Bytes().left(100);
    PutBig(IndexFile, 24, int32_t((100 + Index.size()) / 2));
    return {Main.Bytes(), IndexFile + Index};
}

// A table of one character, one number and one date field.
QByteArray DbfTable(const QList<QList<QByteArray>>& Rows)
{
    struct F
    {
        const char* Name;
        char Type;
        int Length;
    };
    const F Fields[] = {{"NAME", 'C', 10}, {"VALUE", 'N', 8}, {"DAY", 'D', 8}};
    const int RecordLength = 1 + 10 + 8 + 8;
    QByteArray Out(32, '\0');
    Out[0] = 0x03;
    Out[1] = 124;
    Out[2] = 1;
    Out[3] = 1;
    qToLittleEndian<uint32_t>(uint32_t(Rows.size()), Out.data() + 4);
    qToLittleEndian<uint16_t>(uint16_t(32 + 32 * 3 + 1), Out.data() + 8);
    qToLittleEndian<uint16_t>(uint16_t(RecordLength), Out.data() + 10);
    for (const F& f : Fields) {
        QByteArray D(32, '\0');
        std::memcpy(D.data(), f.Name, std::strlen(f.Name));
        D[11] = f.Type;
        D[16] = char(f.Length);
        Out += D;
    }
    Out += '\r';
    for (const auto& Row : Rows) {
        Out += ' ';
        for (int i = 0; i < 3; ++i)
            Out += Row.value(i).leftJustified(Fields[i].Length, ' ', true);
    }
    Out += char(0x1A);
    return Out;
}

QByteArray HeaderBytes(const idl::TImageHeader& Header)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Header.SaveToStream(Buffer);
    return Buffer.data();
}

idl::TImageHeader ImageHeader(int Width, int Height, trm::TDataType Type, trm::TFileType FileType)
{
    idl::TImageHeader h;
    h.Width = Width;
    h.Height = Height;
    h.Minx = 0;
    h.Maxx = float(Width);
    h.Miny = 0;
    h.Maxy = float(Height);
    h.ResolutionX = 1;
    h.ResolutionY = 1;
    h.DataType = Type;
    h.FileType = FileType;
    h.SetRefSystem("latlon");
    h.Flag = true;
    h.FlagValue = -9999;
    h.Categories = QStringList{"a", "b:c"};
    return h;
}

void ShapeSeeds()
{
    using namespace shpfixture;
    const std::vector<XY> Square{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const std::vector<XY> Hole{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    std::vector<XY> Both = Square;
    Both.insert(Both.end(), Hole.begin(), Hole.end());
    const QByteArray Table = DbfTable({{"north", "1.5", "20240131"}, {"south", "*****", "00000000"}});
    const struct
    {
        const char* Name;
        int32_t Type;
        std::vector<Content> Records;
    } Files[] = {
        {"points", 1, {PointContent(0.5, 0.5), PointContent(2, 3)}},
        {"polygon", 5, {MultiPart(5, {0}, Square), MultiPart(5, {0, 5}, Both)}},
        {"polyline", 3, {MultiPart(3, {0}, Square)}},
        {"multipoint", 8, {MultiPointBody(8, Square)}},
        {"null", 5, {Content(0), MultiPart(5, {0}, Square)}},
    };
    for (const auto& f : Files) {
        const auto [Main, Index] = ShapeFiles(f.Type, f.Records);
        Seed("shapefile", f.Name, Joined({Main, Index}));
        Seed("polygon", f.Name, Joined({Main, Index, Table}));
    }
    Seed("dbf", "table", Table);
    Seed("dbf", "empty", DbfTable({}));
}

void IdrisiSeeds()
{
    const idl::TImageHeader Real = ImageHeader(3, 2, trm::TReal, trm::Binary);
    Seed("idrisi_doc", "real", HeaderBytes(Real));
    QByteArray Cells;
    for (float v : {1.5f, -9999.0f, 2.0f, 0.25f, 3.0f, 4.0f}) {
        const auto le = qToLittleEndian(v);
        Cells.append(reinterpret_cast<const char*>(&le), 4);
    }
    Seed("idrisi_image", "real", "I" + Joined({HeaderBytes(Real), Cells}));
    Seed("idrisi_image", "byte",
         "I" + Joined(
                   {HeaderBytes(ImageHeader(3, 2, trm::TByte, trm::Binary)), QByteArray("\1\2\3\4\5\6", 6)}));
    Seed("idrisi_image", "integer",
         "I" + Joined({HeaderBytes(ImageHeader(2, 2, trm::TInteger, trm::Binary)),
                       QByteArray("\1\0\2\0\xF1\xD8\4\0", 8)}));
    const idl::TImageHeader Text = ImageHeader(3, 1, trm::TReal, trm::Ascii);
    Seed("idrisi_doc", "text", HeaderBytes(Text));
    Seed("idrisi_image", "text", "I" + Joined({HeaderBytes(Text), "1\n2.5\n-9999\n"}));
    Seed("idrisi_image", "arcgrid",
         "Ancols        2\r\nnrows        1\r\nxllcorner    0.0000\r\nyllcorner    0.0000\r\n"
         "cellsize     1.0000\r\nNODATA_value -9999\r\n1.5000 -9999\r\n");

    idl::TIdrisiPalFile Palette;
    Palette.SetCount(4);
    Palette.SetColor(0, trv::clBlack);
    Palette.SetColor(1, trv::ColorFromRGB(255, 0, 0));
    Palette.SetColor(3, trv::ColorFromRGB(1, 2, 3));
    Palette.SaveToFile(Work->filePath("p.smp"));
    Seed("idrisi_palette", "four", ReadBack("p.smp"));

    for (const auto& [Name, Type] : {std::pair{"points", trm::ltPoint}, std::pair{"lines", trm::ltLine},
                                     std::pair{"polygons", trm::ltPoly}}) {
        idl::TVector Vector;
        auto Header = std::make_unique<idl::TVectorHeader>();
        Header->SetLayerType(Type);
        Header->SetRefSystem("latlon");
        Header->SetFileType("ASCII");
        Vector.SetHeader(std::move(Header));
        auto Feature = std::make_unique<idl::TFeature>(7.0f);
        Feature->AddPoint(174.5f, -41.25f);
        if (Type != trm::ltPoint) {
            Feature->AddPoint(175, -41);
            Feature->AddPoint(175, -42);
            Feature->AddPoint(174.5f, -41.25f);
        }
        Vector.AddFeature(std::move(Feature));
        Vector.SaveToFile(Work->filePath(QString("%1.vec").arg(Name)));
        Seed("idrisi_vector", Name,
             Joined({ReadBack(QString("%1.vec").arg(Name)), ReadBack(QString("%1.dvc").arg(Name))}));
    }
}

void CoreSeeds()
{
    // The archive format, with and without subfolders.
    QDir().mkpath(Work->filePath("src/sub"));
    for (const auto& [Name, Text] :
         {std::pair{"src/a.txt", "alpha\n"}, std::pair{"src/sub/b.txt", "beta beta"}}) {
        QFile File(Work->filePath(Name));
        File.open(QIODevice::WriteOnly);
        File.write(Text);
    }
    {
        trv::TTrevCompressor Flat;
        Flat.AddFile(Work->filePath("src/a.txt"));
        Flat.SaveToFile(Work->filePath("flat.trz"));
        Seed("archive", "flat", ReadBack("flat.trz"));
        trv::TTrevCompressor Folders(Work->filePath("src"), true, true);
        Folders.AddFile(Work->filePath("src/a.txt"));
        Folders.AddFile(Work->filePath("src/sub/b.txt"));
        Folders.SaveToFile(Work->filePath("folders.trz"));
        Seed("archive", "folders", ReadBack("folders.trz"));
    }
    // The settings file, as the program writes it.
    {
        trv::TTrevConfig Config(Work->filePath("a.TrvConfig"));
        Config.WriteString("Window.Title", "Forecast <&>");
        Config.WriteInteger("Window.Left", 42);
        Config.WriteBoolean("Window.Max", true);
        Config.WriteFloat("Map.Zoom", 1.5);
        Config.Save();
        Seed("settings", "window",
             "Window.Title Window.Left Window.Max Map.Zoom Window\n" + ReadBack("a.TrvConfig"));
    }
    Seed("csv", "comma", ",name,lat,lon\r\nWellington,-41.29,174.78\r\n\"Auckland, CBD\",-36.85,174.76\r\n");
    Seed("csv", "semicolon", ";a=1;b=two;c=\"3;4\"\n");
    Seed("csv", "tabs", "\tx\ty\n1\t2\n\n");
    Seed("text", "utf8", "first line\r\nsecond\rthird\nlast");
    Seed("text", "bom8", "\xEF\xBB\xBFmit \xC3\xA4\r\n");
    Seed("text", "utf16le", QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10));
    Seed("text", "latin1", "caf\xE9\n");
    for (const auto& [Name, Text] :
         {std::pair{"arith", "1 + 2 * 3 - 4 / 5"}, std::pair{"brackets", "((1.5 + 2) * -(3 ^ 2))"},
          std::pair{"functions", "max(1, min(2, 3)) + sqrt(16) + abs(-2)"},
          std::pair{"compare", "(1 < 2) and (3 >= 3) or not (4 = 5)"}, std::pair{"exp", "1e3 * 2.5E-2"}})
        Seed("calc", Name, Text);
}

void ForecastSeeds()
{
    Seed("var_types", "types",
         R"(<anything>
  <type id="precip" name="Rainfall" forecastName="Rain fc" historicalName="Rain hist"
        forecastUnits="%" historicalUnits="mm" refNames="precip rain" forecastLegend="pl"
        historicalLegend="ph" historicalType="t2m" chartBgSplitColors="#11223344,#AABBCCDD"/>
  <comment>skipped</comment>
  <Type id="upper" refNames="upper"/>
  <type id="t2m" name="Temperature" refNames="t2m temp rain" historicalType="nothing"/>
  <type id="byid" name="Only by id" refNames="other"/>
</anything>)");
    Seed("layer_info", "legend", R"(<a title="1" source="2"><legend type="3">4</legend></a>)");
    Seed("layer_info", "title", R"(<b title="5"/>)");
    // The first byte picks the reply: 0 sign-in, 1 listing, 2 download address, 3 base-data description.
    Seed("service_replies", "login",
         QByteArray(1, '\0') + R"(<?xml version="1.0"?><info status="OK"><name>Ana Ruiz</name>)"
                               R"(<email>ana@example.org</email><token>t0k</token><level>2</level></info>)");
    Seed("service_replies", "listing",
         QByteArray(1, '\1') +
             R"(<listing status="OK"><country name="New Zealand" code="NZ">)"
             R"(<forecast id="2024-01" level="1" pubDate="2024-01-05T00:00:00"/></country></listing>)");
    Seed("service_replies", "url",
         QByteArray(1, '\2') + R"(<url status="OK">http://127.0.0.1/p.skpkg</url>)");
    Seed("service_replies", "basedata",
         QByteArray(1, '\3') + R"(<info status="OK"><version>12</version><code>NZ</code></info>)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    Out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir Dir;
    Work = &Dir;
    CoreSeeds();
    ShapeSeeds();
    IdrisiSeeds();
    ForecastSeeds();
    return 0;
}
