// Writes the seed corpus of every fuzz target into <folder>/<target>/: the
// small files the tests build, made with the tests' fixture builders and the
// libraries' own writers. The packages, base-data archives, place names and
// NetCDF files come from the sample-data generator and the netCDF tools
// instead (see fuzz/sample-seeds.sh).
#include "FuzzMapControl.h"
#include "ShpFixture.h"
#include "TestPrjFixtures.h"
#include "TestXmlDocs.h"
#include "TestZipFiles.h"
#include "gpnArcInfoAsciiGridRasterFrame.h"
#include "gpnColorClassList.h"
#include "gpnColorKey.h"
#include "gpnColorPalette.h"
#include "gpnCompassRoseObject.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientData.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnLegendObject.h"
#include "gpnMapDoc.h"
#include "gpnObjectMapLayer.h"
#include "gpnObjectMapLayerPersist.h"
#include "gpnRectangleObject.h"
#include "gpnRulersMapLayer.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"
#include "gpnVectorFileLayer.h"
#include "idVectorFile.h"
#include "idlbIdiriPalFile.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trvColor.h"
#include "trvCompress.h"
#include "trvConfig.h"
#include "trvGR32Utils.h"
#include "trvGradient.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>

#include <zip.h>

namespace {

// Builds small inputs for the fuzz targets, well-formed ones and ones meant to be refused, and
// stores each as a file in its target's folder. main sets the output and scratch folders, then
// runs the groups of seeds in turn. A group makes its bytes by hand, or lets a library writer save
// into the scratch folder and reads the file back, and passes them to Seed. An input of several
// files is one byte string with Separator between its parts, and some targets take a leading byte
// or line ahead of the data.
const QByteArray Separator("\n--part--\n");

// The folder that receives the seeds, one subfolder for each target. main sets it before the first
// call of Seed.
QString Out;
// The scratch folder, owned by main and only borrowed here. It is null until main points it at its
// own local, so no seed function may run before that.
QTemporaryDir* Work = nullptr;

// Writes one seed, creating the target's folder on first use. Opening for writing truncates, so a
// second seed with the same target and name replaces the first.
void Seed(const QString& Target, const QString& Name, const QByteArray& Bytes)
{
    QDir().mkpath(Out + "/" + Target);
    QFile File(Out + "/" + Target + "/" + Name);
    // A short write counts as a failure like a file that does not open: a truncated seed would
    // otherwise pass unnoticed.
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(File.fileName()));
        std::exit(1);
    }
}

// The separator stands between parts only: three parts get two, a single part none. An empty part
// still keeps its place, which matters because the targets tell parts apart by position.
QByteArray Joined(const QList<QByteArray>& Parts)
{
    return Parts.join(Separator);
}

// Takes a name relative to the scratch folder and returns the whole file. A missing file ends the
// program, since it means the writer called just before saved nothing under that name.
QByteArray ReadBack(const QString& Name)
{
    QFile File(Work->filePath(Name));
    if (!File.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(File.fileName()));
        std::exit(1);
    }
    return File.readAll();
}

// Overwrites the four bytes from At on with V in big-endian order and does not grow the array, so
// the caller must have made At + 4 bytes already. The copy goes through memcpy because At need not
// be aligned for an int32_t.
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
    // Offsets and lengths in a shapefile count 16-bit words: the first record starts after the
    // 100-byte header, at word 50.
    int32_t Offset = 50;
    for (const auto& C : Records) {
        Main.Add(C);
        // An index entry is eight bytes: the record's offset, then the length of its content
        // without the record header.
        QByteArray Entry(8, '\0');
        PutBig(Entry, 0, Offset);
        PutBig(Entry, 4, int32_t(C.Bytes().size() / 2));
        Index += Entry;
        // The 4 is the record's own eight-byte header in words. A point's content of 20 bytes is
        // 10 words, so the record after a first point starts at 50 + 4 + 10 = 64.
        Offset += 4 + int32_t(C.Bytes().size() / 2);
    }
    // The index has the main file's header with its own length.
    QByteArray IndexFile = Main.Bytes().left(100);
    // Byte 24 of the header holds the file length in words. With two records the index is 100 + 16
    // bytes long, so 58 is stored. Only this copy of the header is changed; the main file keeps
    // its own length.
    PutBig(IndexFile, 24, int32_t((100 + Index.size()) / 2));
    return {Main.Bytes(), IndexFile + Index};
}

// A table of one character, one number and one date field.
QByteArray DbfTable(const QList<QList<QByteArray>>& Rows)
{
    // Describes one column; the same list drives the field descriptors and the padding of the
    // rows, so the two cannot disagree on a width.
    struct F
    {
        const char* Name;
        char Type;
        int Length;
    };
    const F Fields[] = {{"NAME", 'C', 10}, {"VALUE", 'N', 8}, {"DAY", 'D', 8}};
    // The leading 1 is the deletion mark in front of each record. The sum, 27, must follow any
    // change to the widths in Fields.
    const int RecordLength = 1 + 10 + 8 + 8;
    // This local hides the output folder of the same name for the rest of the function.
    QByteArray Out(32, '\0');
    Out[0] = 0x03;
    // The date of last change, with the year counted from 1900: 124, 1, 1 is 1 January 2024. It is
    // fixed, so repeated runs give the same bytes.
    Out[1] = 124;
    Out[2] = 1;
    Out[3] = 1;
    qToLittleEndian<uint32_t>(uint32_t(Rows.size()), Out.data() + 4);
    // The header's size is also where the first record starts: 32 bytes, three descriptors of 32
    // and the closing carriage return make 129.
    qToLittleEndian<uint16_t>(uint16_t(32 + 32 * 3 + 1), Out.data() + 8);
    qToLittleEndian<uint16_t>(uint16_t(RecordLength), Out.data() + 10);
    for (const F& f : Fields) {
        // The zero fill ends and pads the name, which has the first 11 bytes of the descriptor;
        // the type follows at 11 and the width at 16.
        QByteArray D(32, '\0');
        std::memcpy(D.data(), f.Name, std::strlen(f.Name));
        D[11] = f.Type;
        D[16] = char(f.Length);
        Out += D;
    }
    Out += '\r';
    for (const auto& Row : Rows) {
        // A blank marks the record as not deleted.
        Out += ' ';
        for (int i = 0; i < 3; ++i)
            Out += Row.value(i).leftJustified(Fields[i].Length, ' ', true);
    }
    // The end-of-file mark. It is written for a table without rows too, which is then 129 + 1 =
    // 130 bytes long.
    Out += char(0x1A);
    return Out;
}

// Saves through a memory buffer, so a header can be seeded without a scratch file.
QByteArray HeaderBytes(const idl::TImageHeader& Header)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Header.SaveToStream(Buffer);
    return Buffer.data();
}

// The extent runs from 0 to the number of columns and rows, which makes each cell 1 by 1 and
// agrees with the resolution set below. MapSeeds replaces the extent with its own.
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
    // Marks cells without a value; the image seeds put -9999 among their cells so that the flag is
    // met.
    h.FlagValue = -9999;
    // The colon inside the second name tests a reader that splits header lines at colons.
    h.Categories = QStringList{"a", "b:c"};
    return h;
}

void ShapeSeeds()
{
    using namespace shpfixture;
    // Rings repeat their first point as the last. This one runs clockwise, as an outer ring must
    // in a shapefile, and Hole runs the other way.
    const std::vector<XY> Square{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const std::vector<XY> Hole{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    // The points of both rings lie in one list. Square has five, so the part starts {0, 5} given
    // below make the hole begin at index 5; adding a point to Square would shift that start.
    std::vector<XY> Both = Square;
    Both.insert(Both.end(), Hole.begin(), Hole.end());
    // The second row holds a number field of asterisks and a date of zeros, which are text of the
    // right width but neither a number nor a day.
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
        // The same pair of files feeds two targets, the second with the table added. The table has
        // two rows throughout, so the polyline and multipoint seeds have more rows than shapes.
        const auto [Main, Index] = ShapeFiles(f.Type, f.Records);
        Seed("shapefile", f.Name, Joined({Main, Index}));
        Seed("polygon", f.Name, Joined({Main, Index, Table}));
    }
    Seed("dbf", "table", Table);
    // Header, descriptors and end mark with no record between them.
    Seed("dbf", "empty", DbfTable({}));
}

void IdrisiSeeds()
{
    const idl::TImageHeader Real = ImageHeader(3, 2, trm::TReal, trm::Binary);
    Seed("idrisi_doc", "real", HeaderBytes(Real));
    QByteArray Cells;
    for (float v : {1.5f, -9999.0f, 2.0f, 0.25f, 3.0f, 4.0f}) {
        // The cells are stored as little-endian 4-byte floats whatever the machine's own order.
        // Six of them fill the 3 by 2 image.
        const auto le = qToLittleEndian(v);
        Cells.append(reinterpret_cast<const char*>(&le), 4);
    }
    // Image seeds begin with a letter: \"I\" goes before a header with its cells, \"A\" before an
    // ASCII grid, which carries its header in its own text.
    Seed("idrisi_image", "real", "I" + Joined({HeaderBytes(Real), Cells}));
    Seed("idrisi_image", "byte",
         "I" + Joined(
                   {HeaderBytes(ImageHeader(3, 2, trm::TByte, trm::Binary)), QByteArray("\1\2\3\4\5\6", 6)}));
    // The length is given explicitly because the cells contain zero bytes, at the first of which a
    // plain literal would end. Four cells of two bytes make 8.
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
    // Four entries are made but entry 2 gets no colour of its own, so the file also has one left
    // as SetCount made it.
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
        // A point feature keeps its single point. Lines and polygons get three more, the last
        // equal to the first, so the polygon's ring is closed.
        if (Type != trm::ltPoint) {
            Feature->AddPoint(175, -41);
            Feature->AddPoint(175, -42);
            Feature->AddPoint(174.5f, -41.25f);
        }
        Vector.AddFeature(std::move(Feature));
        // Saving the ".vec" also has to leave the ".dvc" header beside it: both are read back
        // below, and ReadBack ends the program if either is missing.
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
        // The file closes at the end of each pass, so its text is on disk before the compressor
        // opens it.
        QFile File(Work->filePath(Name));
        File.open(QIODevice::WriteOnly);
        File.write(Text);
    }
    {
        trv::TTrevCompressor Flat;
        Flat.AddFile(Work->filePath("src/a.txt"));
        Flat.SaveToFile(Work->filePath("flat.trz"));
        Seed("archive", "flat", ReadBack("flat.trz"));
        // Unlike the flat archive, this one is given the source folder, and one of its files lies
        // in a subfolder.
        trv::TTrevCompressor Folders(Work->filePath("src"), true, true);
        Folders.AddFile(Work->filePath("src/a.txt"));
        Folders.AddFile(Work->filePath("src/sub/b.txt"));
        Folders.SaveToFile(Work->filePath("folders.trz"));
        Seed("archive", "folders", ReadBack("folders.trz"));
    }
    // The settings file, as the program writes it.
    {
        trv::TTrevConfig Config(Work->filePath("a.TrvConfig"));
        // The title holds characters that XML must escape.
        Config.WriteString("Window.Title", "Forecast <&>");
        Config.WriteInteger("Window.Left", 42);
        Config.WriteBoolean("Window.Max", true);
        Config.WriteFloat("Map.Zoom", 1.5);
        Config.Save();
        // The target takes the first line as blank-separated paths and the rest as the file, and
        // reads each path as every type. \"Window\" names a group instead of a value.
        Seed("settings", "window",
             "Window.Title Window.Left Window.Max Map.Zoom Window\n" + ReadBack("a.TrvConfig"));
    }
    // Each of these texts starts with its own separator character, ahead of the data. The quoted
    // city holds a comma that must not split the field.
    Seed("csv", "comma", ",name,lat,lon\r\nWellington,-41.29,174.78\r\n\"Auckland, CBD\",-36.85,174.76\r\n");
    Seed("csv", "semicolon", ";a=1;b=two;c=\"3;4\"\n");
    Seed("csv", "tabs", "\tx\ty\n1\t2\n\n");
    Seed("text", "utf8", "first line\r\nsecond\rthird\nlast");
    Seed("text", "bom8", "\xEF\xBB\xBFmit \xC3\xA4\r\n");
    // The explicit length keeps the zero bytes: a two-byte mark and four characters of two bytes
    // make 10.
    Seed("text", "utf16le", QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10));
    // A lone byte above 0x7F that is not valid UTF-8, with no mark to tell the encoding.
    Seed("text", "latin1", "caf\xE9\n");
    for (const auto& [Name, Text] :
         {std::pair{"arith", "1 + 2 * 3 - 4 / 5"}, std::pair{"brackets", "((1.5 + 2) * -(3 ^ 2))"},
          std::pair{"functions", "max(1, min(2, 3)) + sqrt(16) + abs(-2)"},
          std::pair{"compare", "(1 < 2) and (3 >= 3) or not (4 = 5)"}, std::pair{"exp", "1e3 * 2.5E-2"}})
        Seed("calc", Name, Text);
}

void ForecastSeeds()
{
    // The types stress the look-ups: \"rain\" is a reference name of two of them, \"precip\"
    // points to a historical type that comes later in the text, \"t2m\" to one that does not
    // exist, and \"byid\" does not list its own id. The element names differ in case, and a
    // foreign element stands between them.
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

void ColourSeeds()
{
    using trv::Color32;
    // The first byte tells the kind of text: 0 classes, 1 key, 2 gradient, 3 palette. Zero needs
    // the QByteArray constructor, because the literal \"\\0\" would count as an empty string and
    // add nothing. The two classes meet at 4.5, and the second has no name and a half-transparent
    // colour.
    Seed("colour_text", "classes",
         QByteArray(1, '\0') +
             gpn::SerializeColorClasses(gpn::TColorClassArray{{"Low", -5, 4.5f, Color32(90, 0, 90)},
                                                              {"", 4.5f, 1e6f, Color32(0, 90, 90, 128)}})
                 .toUtf8());
    // The quotes inside the name make the writer escape them.
    Seed("colour_text", "key",
         "\1" + gpn::TColorKeyFactory::GetObject(
                    gpn::TColorKeyItems{{"dry \"north\"", Color32(200, 100, 0)}, {"wet", Color32(0, 0, 255)}})
                    ->Serialize()
                    .toUtf8());
    auto Gradient = gpn::TGradientDataFactory::GetObject();
    // Two groups that meet at 0.5 and reach from the lowest to the highest value, added in rising
    // order.
    for (const auto& [From, To] : {std::pair{"min", "0.5000"}, std::pair{"0.5000", "max"}}) {
        auto Group = std::make_unique<gpn::TGradientGroup>();
        Group->SetStartAt(gpn::TStartEndAt::FromString(From));
        Group->SetEndAt(gpn::TStartEndAt::FromString(To));
        Group->Colors() = {Color32(0, 0, 255), Color32(255, 255, 0, 200)};
        Gradient->GetGroups().push_back(std::move(Group));
    }
    QString GradientText;
    Gradient->SaveToText(GradientText);
    Seed("colour_text", "gradient", "\2" + GradientText.toUtf8());
    gpn::TColorPalette Palette;
    Palette.assign({Color32(0, 0, 0), Color32(255, 0, 0), Color32(1, 2, 3, 4)});
    Palette.Save(Work->filePath("p.pal"));
    Seed("colour_text", "palette", "\3" + ReadBack("p.pal"));
}

void ArcInfoSeeds()
{
    // Each value is put in front of a saved grid as its first byte; only 1 goes with a frame of
    // whole numbers.
    const char Kinds[] = {'\0', '\1', '\2', '\3'};
    int n = 0;
    for (const char Kind : Kinds) {
        gpn::TArcInfoAsciiGridRasterFrame Frame(gpn::TMapArea(170, -40, 173, -42), 3, 2,
                                                Kind == '\1' ? gpn::dkInt : gpn::dkFloat);
        // Fills row by row: cell 4 is row 1, column 1 and gets -9999, while cell 5 gets 7.5.
        for (int Cell = 0; Cell < 6; ++Cell)
            Frame.WriteCell(Cell / 3, Cell % 3, Cell == 4 ? -9999 : Cell * 1.5);
        Frame.Save(Work->filePath("g.asc"));
        // The grid is read back before the next pass saves under the same scratch name.
        Seed("arcinfo_grid", QString("saved-%1").arg(n++), Kind + ReadBack("g.asc"));
    }
    // As other programs write it: lower-case keys, a blank before each row.
    Seed("arcinfo_grid", "leading-blanks",
         "\1ncols 4\nnrows 2\nxllcenter 0.5\nyllcenter 0.5\ncellsize 1\nNODATA_value -9999\n 1 2 3 4\n 5 "
         "-9999 7 8\n");
}

// Every decoration an object layer keeps.
void AddObjects(gpn::TObjectMapLayer* Objects, gpn::TBaseMapLayer* Legended)
{
    using trv::Color32;
    // Add takes over the object and returns a plain pointer to it, valid while the layer keeps the
    // object; the settings below go through that pointer.
    auto* Rose = Objects->Objects().Add(std::make_unique<gpn::TCompassRoseObjectLayerItem>(Objects));
    Rose->SetLightColor(Color32(250, 200, 0));
    Rose->ReCreateCompassRoseVector();
    Rose->SetAnchorAdjustedRect(gpn::MakeRect(4, 100, 64, 160));
    auto* Text = Objects->Objects().Add(std::make_unique<gpn::TTextBoxObjectLayerItem>(Objects));
    Text->SetText(QStringLiteral("Outlook <&>"));
    Text->SetFontStyles(trv::fsBold);
    Text->SetAnchorAdjustedRect(gpn::MakeRect(250, 4, 350, 30));
    Text->SetShowBackground(true);
    Objects->Objects().Add(std::make_unique<gpn::TShapeLegendObjectLayerItem>(Objects))->SetShowAll(true);
    // A legend needs a raster to describe. With another kind of layer, or none, the cast gives
    // null and the legend is left out.
    if (auto* Raster = dynamic_cast<gpn::TIdrisiMapLayer*>(Legended))
        Objects->Objects()
            .Add(std::make_unique<gpn::TLegendObjectLayerItem>(Objects, Raster, gpn::loVertical))
            ->SetAnchorAdjustedRect(gpn::MakeRect(290, 100, 350, 176));
    auto* Frame = Objects->Objects().Add(std::make_unique<gpn::TRectangleObjectTypeItem>(Objects));
    Frame->SetAnchorAdjustedRect(gpn::MakeRect(80, 150, 120, 170));
    Frame->SetShowBorder(true);
    Frame->SetAnchors(trv::akLeft | trv::akBottom);
}

void MapSeeds()
{
    using trv::Color32;
    trvfuzz::RegisterMapImages();
    // Members are initialised in the order declared, and Manager is fetched from Control, so
    // Control must stay first. On leaving, Manager is released before the control goes.
    struct
    {
        std::unique_ptr<gpn::TGeoPaneControl> Control = trvfuzz::NewMapControl();
        gpn::ILayerManagerPtr Manager = Control->LayerManager();
    } Map;
    // The rectangles in AddObjects are laid out for this size: the furthest reach to 350 across
    // and 176 down.
    Map.Control->resize(360, 180);
    Map.Manager->SetTitle(QStringLiteral("Rain outlook"));
    idl::TImageHeader Header = ImageHeader(4, 2, trm::TReal, trm::Binary);
    // Four columns over 8 degrees and two rows over 4 degrees give cells of 2 by 2 degrees.
    Header.Minx = 170;
    Header.Maxx = 178;
    Header.Miny = -44;
    Header.Maxy = -40;
    auto Grid = std::make_unique<idl::TRealImage>(QString(), &Header);
    // Cell 5 gets the header's flag value; the others hold their index, 0 to 7, within the 0 to 8
    // range of the gradient below.
    for (int i = 0; i < 8; ++i)
        Grid->BufferWrite(i, i == 5 ? -9999.0f : float(i));
    auto Raster = std::make_unique<gpn::TIdrisiMapLayer>(Map.Manager);
    Raster->SetImage(std::move(Grid));
    Raster->SetColorCalc(gpn::TGradientColorCalculatorFactory::GetObject(
        0, 8, trv::TGradientFactory::GetObject({Color32(0, 0, 255), Color32(255, 255, 0)})));
    Raster->SetLayerName(QStringLiteral("Rain"));
    // The layer now belongs to the manager; the plain pointer is kept for the legend that
    // AddObjects ties to it.
    gpn::TIdrisiMapLayer* RasterLayer = Map.Manager->GetLayers().Add(std::move(Raster));

    idl::TVector Vector(trm::ltLine);
    auto Feature = std::make_unique<idl::TFeature>(1.0f);
    for (const QPointF& p : {QPointF(170, -35), QPointF(175, -45)})
        Feature->AddPoint(float(p.x()), float(p.y()));
    Vector.AddFeature(std::move(Feature));
    // The track goes through a file, so its layer holds a vector opened from disk, while the
    // raster's grid exists only in memory.
    Vector.SaveToFile(Work->filePath("track.vct"));
    auto Track = std::make_unique<gpn::TVectorFileLayer>(Map.Manager);
    Track->SetVectorFile(idl::TVector::Open(Work->filePath("track.vct")));
    Track->SetLayerName(QStringLiteral("Track"));
    Map.Manager->GetLayers().Add(std::move(Track));

    auto Points = std::make_unique<gpn::TInfoQueryPointLayer>(Map.Manager);
    Points->Points().Add(
        std::make_unique<gpn::TInfoQueryPoint>(nullptr, gpn::TMapPoint(174.8, -41.3), Color32(0, 200, 0)));
    Points->Points()[0]->SetPointLabel(QStringLiteral("Wellington"));
    Map.Manager->GetLayers().Add(std::move(Points));

    Map.Control->SpecialRulersLayer()->Add(
        std::make_unique<gpn::TRulerItem>(gpn::TRulerItem{-41.5, Color32(255, 0, 0), gpn::roVertical}));
    AddObjects(Map.Control->SpecialObjectLayer(), RasterLayer);
    Map.Control->Viewport()->SetScale(4);
    Map.Control->Viewport()->SetCenter(gpn::TMapPoint(174, -41));

    // The object layer's entry on its own.
    {
        QDomDocument Doc;
        QDomElement Data = Doc.createElement(QStringLiteral("data"));
        Doc.appendChild(Data);
        const QString Empty = Work->filePath("empty.mdoc");
        // WriteLayer needs an archive to write against, but the seed is only the XML it puts below
        // Data. The root is called \"data\", like that of the refused seeds for the same target.
        gpn::TMapDocResourcePersist Archive(Empty, gpn::pmWrite);
        gpn::TObjectMapLayerPersist().WriteLayer(Archive, Map.Control->SpecialObjectLayer(), Data,
                                                 gpn::erpKeepExternal);
        Seed("objects", "every-kind", Doc.toByteArray());
    }

    // The document split into the manifest and its other entries.
    const char* Kinds[] = {"embedded", "linked"};
    // The same map is saved under both policies; the comparison in the Seed call below turns the
    // policy into index 0 or 1 of Kinds.
    for (const auto Policy : {gpn::erpEmbedIfPossible, gpn::erpKeepExternal}) {
        const QString File = Work->filePath("map.mdoc");
        gpn::TMapDocWriter(QStringLiteral("ForecastDeskMap"),
                           [] {
                               auto Persists = gpn::TMapDocLayerPersistFactory::GetObject();
                               gpn::TMapDocLayerPersistFactory::PopulateDefault(Persists);
                               return Persists;
                           }())
            .Write(File, Map.Control.get(), Policy);
        // The saved document is a zip archive. It is taken apart here so that the fuzzer can
        // change the text of the entries without having to keep a packed file intact.
        int Error = 0;
        zip_t* Zip = zip_open(QFile::encodeName(File).constData(), ZIP_RDONLY, &Error);
        if (!Zip) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(File));
            std::exit(1);
        }
        QByteArray Manifest;
        QList<QByteArray> Entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(Zip, 0); ++i) {
            zip_stat_t Stat;
            zip_stat_index(Zip, zip_uint64_t(i), 0, &Stat);
            QByteArray Bytes(qsizetype(Stat.size), '\0');
            zip_file_t* Entry = zip_fopen_index(Zip, zip_uint64_t(i), 0);
            // Entry is tested first, so no read goes through a null pointer. zip_fread gives the
            // number of bytes or -1, hence the signed comparison: both a failure and a short read
            // end the program.
            if (!Entry || zip_fread(Entry, Bytes.data(), Stat.size) != zip_int64_t(Stat.size)) {
                std::fprintf(stderr, "cannot read %s in %s\n", Stat.name, qPrintable(File));
                std::exit(1);
            }
            zip_fclose(Entry);
            // The manifest is held apart so that it can go first wherever it lies in the archive.
            // Every other entry carries its name on a line of its own before its bytes.
            if (QByteArray(Stat.name).endsWith("manifest"))
                Manifest = Bytes;
            else
                Entries.append(QByteArray(Stat.name) + "\n" + Bytes);
        }
        // Closes the archive without writing to it. Names and contents have been copied out by
        // now.
        zip_discard(Zip);
        // At most three entries follow the manifest, in archive order, so a seed has no more than
        // four parts; with fewer entries mid returns what there is.
        Seed("map_doc", Kinds[Policy == gpn::erpKeepExternal],
             Joined(QList<QByteArray>{Manifest} + Entries.mid(0, 3)));
    }
}

// For every target that reads XML: a document that declares an entity and
// refers to it thousands of times, and one nesting too deep, each in the
// frame the target expects; the reading step must refuse both at once. And
// one of a few thousand references to an entity nothing declares, below a
// declaration naming an external subset: each is a node the step counts
// (a legend's budget refuses it; the fuzzer grows it against the others).
void XmlRefusedSeeds()
{
    // Packs the text as \"Info.xml\" into a zip and returns the archive's bytes, for the targets
    // that expect the XML inside a package.
    const auto Zipped = [](const QByteArray& Info) {
        const QString File = Work->filePath("info.zip");
        trvtest::WriteZip(File, {{QStringLiteral("Info.xml"), Info}});
        return ReadBack("info.zip");
    };
    const QByteArray Package = "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">";
    constexpr int EntityReferences = 2000;
    Seed("package", "entity-bomb", Zipped(trvtest::EntityBombXml(Package, "<var>precip</var>")));
    Seed("package", "too-deep", Zipped(trvtest::DeeplyNestedXml(Package, 100000, "<var>precip</var>")));
    Seed("package", "entity-references",
         Zipped(trvtest::EntityReferencesXml(Package, EntityReferences, "<var>precip</var>")));
    Seed("base_data", "entity-bomb",
         Zipped(trvtest::EntityBombXml("<basePkg>",
                                       "<code>NZ</code><version>1</version><date>20240101</date>")));
    Seed("objects", "entity-bomb", trvtest::EntityBombXml("<data>"));
    Seed("objects", "entity-references", trvtest::EntityReferencesXml("<data>", EntityReferences));
    Seed("var_types", "entity-references",
         trvtest::EntityReferencesXml("<anything>", EntityReferences, R"(<type id="t2m" refNames="t2m"/>)"));
    Seed("layer_info", "entity-references",
         trvtest::EntityReferencesXml(R"(<a title="1" source="2">)", EntityReferences));
    // The line before the XML is the list of paths the settings target splits off; without it the
    // first line of the document would be taken for paths.
    Seed("settings", "entity-references",
         "Window.Title\n" + trvtest::EntityReferencesXml("<TrvConfig>", EntityReferences, "<Window/>"));
    Seed("place_names", "entity-references",
         "X" + trvtest::EntityReferencesXml("<pins>", EntityReferences, R"(<pin lat="-41" lon="174"/>)"));
    Seed("service_replies", "entity-references",
         QByteArray(1, '\0') + trvtest::EntityReferencesXml("<info status=\"OK\">", EntityReferences));
    Seed("var_types", "entity-bomb",
         trvtest::EntityBombXml("<anything>", R"(<type id="t2m" refNames="t2m"/>)"));
    Seed("layer_info", "entity-bomb", trvtest::EntityBombXml(R"(<a title="1" source="2">)"));
    Seed("layer_info", "too-deep", trvtest::DeeplyNestedXml(R"(<a title="1" source="2">)", 100000));
    // One bomb for each reply, its root matching the parser the leading byte selects; sign-in and
    // base data share the root \"info\". The cast to int makes the names end in the digits 0 to 3,
    // where a char would be put in as a control character.
    for (const auto& [Kind, Root] :
         {std::pair{'\0', "<info status=\"OK\">"}, std::pair{'\1', "<listing status=\"OK\">"},
          std::pair{'\2', "<url status=\"OK\">"}, std::pair{'\3', "<info status=\"OK\">"}})
        Seed("service_replies", QStringLiteral("entity-bomb-%1").arg(int(Kind)),
             QByteArray(1, Kind) + trvtest::EntityBombXml(Root));
    Seed("settings", "entity-bomb", "Window.Title\n" + trvtest::EntityBombXml("<TrvConfig>", "<Window/>"));
    Seed("place_names", "entity-bomb",
         "X" + trvtest::EntityBombXml("<pins>", R"(<pin lat="-41" lon="174"/>)"));
    // Given without a separator, so the whole seed is the manifest and no other entry follows.
    Seed("map_doc", "entity-bomb",
         trvtest::EntityBombXml(
             R"(<mapDoc version="1" docTypeID="ForecastDeskMap" mapTitle="T" zoomScale="2" )"
             R"(center="10.000,5.000" refsystem="null">)",
             "<layers/><specialLayers/>"));
}

// The ".prj" texts the screening refuses that the library once read: PROJ
// strings hidden in WKT and PROJJSON, naming files in a folder that is not
// there, map projections naming grids, and the costliest texts within the
// former bounds; and those it reads in part or that name a grid soundly:
// GDAL's WKT1 with a PROJ4 extension, systems bound to WGS 84 by a grid.
// The real texts come from fuzz/sample-seeds.sh.
void PrjSeeds()
{
    // Collects all the texts in one list first, so that the naming below treats them alike. The
    // lists returned by the functions are temporaries, so their texts can be moved out.
    std::vector<trvtest::TNamedPrjText> texts = trvtest::PrjTextsNamingFiles(QStringLiteral("/nonexistent"));
    for (auto more : {trvtest::CostlyPrjTexts, trvtest::ConversionsNamingGrids, trvtest::BoundToWgs84ByAGrid,
                      trvtest::GdalProj4ExtensionTexts})
        for (trvtest::TNamedPrjText& text : more())
            texts.push_back(std::move(text));
    for (const trvtest::TNamedPrjText& text : texts) {
        QString name = QString::fromUtf8(text.Name);
        // Turns a descriptive name into a file name: \"a b/c\" becomes \"a-b-c\", and no slash is
        // left to be taken for a folder. Two names that differ only in such characters would end
        // up as one file, so new texts need names that differ in letters or digits.
        for (QChar& c : name)
            if (!c.isLetterOrNumber())
                c = QLatin1Char('-');
        Seed("prj", name, text.Text.toUtf8());
    }
}

} // namespace

// Returns 2 when called wrongly and 0 when every seed was written; a failure on the way leaves
// through exit code 1.
int main(int argc, char** argv)
{
    // The map seeds need a map control, drawn nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before MapSeeds makes its control, and after the platform is set, which is read
    // when the application starts. It also takes Qt's own options out of argc, so the count is
    // checked only afterwards.
    QApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    Out = QString::fromLocal8Bit(argv[1]);
    // Lives until main returns, and its folder is removed with it; Work must not be used beyond
    // that.
    QTemporaryDir Dir;
    Work = &Dir;
    // The groups share only the two folders, and none reads a scratch file left by another, so
    // their order is free.
    CoreSeeds();
    ShapeSeeds();
    IdrisiSeeds();
    ForecastSeeds();
    ColourSeeds();
    ArcInfoSeeds();
    MapSeeds();
    XmlRefusedSeeds();
    PrjSeeds();
    return 0;
}
