/*
 * Builds forecast packages as zip files for the viewer tests, damages copies of them, and checks
 * what a forecast panel shows against the package it came from. The writers that make a New
 * Zealand forecast hand one shared writer a function giving a month's grid, while the copying
 * writers read a whole package into memory and write it out again. The panel checks ask the
 * package source for the image themselves, so a fault in the panel's own layer cannot hide in the
 * comparison. Failures in the zip steps are raised as fatal assertions, which leave only the
 * function they occur in, so a caller that depends on the file has to check for them.
 */
#include "skvTestData.h"

#include "TestSupport.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientLegendPainter.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnLegendObject.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastPanelModel.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvMapFooter.h"
#include "skvPackageSource.h"
#include "skvToolbarLayout.h"
#include "trvMonthsType.h"
#include "trvNZGD2000ShapeFileConverter.h"
#include "trvXml.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

namespace skvtest {

// Calls with the same Name share one folder, and each call runs FillStore on it before the store
// object is made.
std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/stores/") + Name;
    FillStore(dir, WithClimatology);
    return std::make_unique<sk::TBasePkgLocalStore>(dir);
}

const sk::TSkVarTypes& SampleTypes()
{
    // Loaded on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls do not read the XML again.
    static const auto types = [] {
        auto t = std::make_unique<sk::TSkVarTypes>();
        const QDomDocument doc =
            trv::XmlLoadDocument(sktest::SampleDataDir() + QStringLiteral("/sktypes.xml"));
        t->Load(doc.documentElement());
        return t;
    }();
    return *types;
}

// Two latitudes by two longitudes need four cells, or 16 bytes; the broken grid has three, or 12
// bytes. The rest is the same in both forms, so the grid alone decides whether the package is
// accepted.
void WriteBrokenPackage(const QString& FileName, bool Broken)
{
    sktest::WriteZip(FileName, {{QStringLiteral("Info.xml"),
                                 "<skpkg code=\"NZ\" name=\"Broken\" id=\"E1.201311\" level=\"1\" "
                                 "pubdate=\"20131101\"><var>t2m</var></skpkg>"},
                                {QStringLiteral("t2m/lats.dat"), sktest::DoubleBytes({-30, 0})},
                                {QStringLiteral("t2m/lons.dat"), sktest::DoubleBytes({0, 90})},
                                {QStringLiteral("t2m/01.dat"),
                                 Broken ? sktest::IntBytes({1, 2, 3}) : sktest::IntBytes({1, 2, 3, 4})}});
}

namespace {

// A New Zealand forecast of six months from December of Vars, each on Lats
// x Lons, month n (1 to 6) holding Grid(n).
void WriteNzPackage(const QString& FileName, const QStringList& Vars, const std::vector<double>& Lats,
                    const std::vector<double>& Lons, const std::function<std::vector<int32_t>(int)>& Grid)
{
    // The root element is left open here and closed only when the Info.xml member is made, so
    // every variable has to be appended before that.
    QByteArray info = "<skpkg code=\"NZ\" name=\"New Zealand\" id=\"E2.201311\" level=\"2\" "
                      "pubdate=\"2013-11-12\">";
    for (const QString& var : Vars)
        info += "<var>" + var.toUtf8() + "</var>";
    std::vector<trvtest::ZipMember> members = {{QStringLiteral("Info.xml"), info + "</skpkg>"}};
    for (const QString& var : Vars) {
        members.push_back({var + QStringLiteral("/lats.dat"), sktest::DoubleBytes(Lats)});
        members.push_back({var + QStringLiteral("/lons.dat"), sktest::DoubleBytes(Lons)});
        // Members are named 01.dat to 06.dat, counting forecast months rather than calendar
        // months. Grid is called anew for each variable but is given only the month, so it cannot
        // tell variables apart.
        for (int n = 1; n <= 6; ++n)
            members.push_back({var + QString::asprintf("/%02d.dat", n), sktest::IntBytes(Grid(n))});
    }
    sktest::WriteZip(FileName, members);
}

} // namespace

void WriteUnknownVariablePackage(const QString& FileName)
{
    WriteNzPackage(FileName, {QStringLiteral("precip"), QStringLiteral("sst")}, {-34, -38, -42, -46},
                   {166, 170, 174, 178}, [](int n) {
                       // Each month is the sequence 0, 10, ... 150 rotated by 5 x n cells. In
                       // month 1 cell 0 holds 50 and cell 15 holds 10 x (20 mod 16) = 40. The six
                       // rotations (5, 10, 15, 4, 9, 14) all differ, so a map showing the wrong
                       // month can be told by its cells.
                       std::vector<int32_t> grid;
                       for (int k = 0; k < 16; ++k)
                           grid.push_back(10 * ((k + 5 * n) % 16));
                       return grid;
                   });
}

void WriteManyVariablePackage(const QString& FileName, int Count)
{
    QStringList vars;
    for (int i = 1; i <= Count; ++i)
        vars << QString::asprintf("v%03d", i);
    // Every cell of a month has the same value, 300 throughout month 3 for example, and all
    // variables share these grids.
    WriteNzPackage(FileName, vars, {-34, -38, -42, -46}, {166, 170, 174, 178},
                   [](int n) { return std::vector<int32_t>(16, 100 * n); });
}

void WriteGridPackage(const QString& FileName, const std::vector<double>& Lats,
                      const std::vector<double>& Lons, const std::vector<int32_t>& Hundredths)
{
    // The month is ignored. Capturing Hundredths by reference is sound because the grids are made
    // before WriteNzPackage returns. Its length is not compared with Lats x Lons, so the caller
    // has to supply one value per cell.
    WriteNzPackage(FileName, {QStringLiteral("precip")}, Lats, Lons, [&](int) { return Hundredths; });
}

namespace {

// Every member of the zip archive Source, in order, named with "/".
void ReadPackageMembers(const QString& Source, QStringList& Names, std::vector<QByteArray>& Datas)
{
    // Names and Datas are filled in step, so one index serves both. The assertions return from
    // this function only, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    int error = 0;
    // The archive is only read, so it is released with zip_discard, which frees it without writing
    // anything.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> in(
        zip_open(QFile::encodeName(Source).constData(), ZIP_RDONLY, &error), zip_discard);
    ASSERT_TRUE(in) << "cannot open " << Source.toStdString();
    for (zip_int64_t i = 0; i < zip_get_num_entries(in.get(), 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(in.get(), zip_uint64_t(i), 0, &st), 0);
        // Sized from the uncompressed length, so one read takes the whole member.
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(in.get(), zip_uint64_t(i), 0);
        ASSERT_NE(f, nullptr);
        // A non-fatal check, so that the member is still closed after a short read.
        EXPECT_EQ(zip_fread(f, data.data(), zip_uint64_t(data.size())), zip_int64_t(data.size()));
        zip_fclose(f);
        // Backslashes in stored names become slashes, so lookups by a name with "/" succeed and
        // the copies are written with "/".
        Names << QString::fromUtf8(st.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        Datas.push_back(data);
    }
}

} // namespace

void WritePackageWithAssets(const QString& Source, const QString& FileName,
                            const std::vector<trvtest::ZipMember>& Assets)
{
    QStringList names;
    std::vector<QByteArray> datas;
    // A failed read stops here, before a package with only some of the members could be written.
    ASSERT_NO_FATAL_FAILURE(ReadPackageMembers(Source, names, datas));
    std::vector<trvtest::ZipMember> members;
    for (qsizetype i = 0; i < names.size(); ++i)
        members.push_back({names[i], datas[size_t(i)]});
    for (const trvtest::ZipMember& asset : Assets)
        members.push_back({QStringLiteral("assets/") + asset.Name, asset.Data});
    trvtest::WriteZip(FileName, members);
}

// Only red, green and blue are taken from Colour; the FF after them is fixed. Pure red gives
// #FF0000FF.
QByteArray OneClassLegend(QRgb Colour)
{
    return QStringLiteral(
               "<colorCalc colorCalcType=\"ColorClassCalculator\"><outOfRangePolicy>0</outOfRangePolicy>"
               "<colorClasses>(\"All\":-1000.0000:100000.0000:#%1FF)</colorClasses></colorCalc>")
        .arg(QString::asprintf("%02X%02X%02X", qRed(Colour), qGreen(Colour), qBlue(Colour)))
        .toUtf8();
}

void WriteDamagedCopy(const QString& Source, const QString& FileName, const QString& Member,
                      TMemberDamage Damage)
{
    std::vector<QByteArray> datas;
    QStringList names;
    ASSERT_NO_FATAL_FAILURE(ReadPackageMembers(Source, names, datas));
    const qsizetype at = names.indexOf(Member);
    ASSERT_GE(at, 0) << Member.toStdString() << " is not in " << Source.toStdString();
    // Only the damages that change the member's content are handled here; removal happens while
    // the copy is written and the flipped byte after it. For a grid of 16 cells (64 bytes),
    // mdCutShort leaves 62 bytes, mdOneCellShort leaves 60, and mdNoValues keeps 64 with each cell
    // -9999.
    if (Damage == mdCutShort)
        datas[size_t(at)].chop(2);
    else if (Damage == mdOneCellShort)
        datas[size_t(at)].chop(4);
    else if (Damage == mdTooFewCells)
        datas[size_t(at)] = sktest::IntBytes({1, 2, 3});
    else if (Damage == mdNoValues)
        datas[size_t(at)] =
            sktest::IntBytes(std::vector<int32_t>(size_t(datas[size_t(at)].size() / 4), -9999));

    QFile::remove(FileName);
    int error = 0;
    // Discarded unless zip_close has written (and freed) it.
    std::unique_ptr<zip_t, void (*)(zip_t*)> out(
        zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error), zip_discard);
    ASSERT_TRUE(out) << "cannot create " << FileName.toStdString();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == at && Damage == mdRemoved)
            continue;
        // The final 0 leaves the buffer owned by datas, and libzip reads it only in zip_close, so
        // datas must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(out.get(), datas[size_t(i)].constData(),
                                              zip_uint64_t(datas[size_t(i)].size()), 0);
        const zip_int64_t index =
            zip_file_add(out.get(), names[i].toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // Uses the index zip_file_add returned, not i: after a removed member the two differ by
        // one. Storing without compression is what lets the flipped byte be found by its content
        // below.
        zip_set_file_compression(out.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(out.get()), 0) << zip_strerror(out.get());
    // A successful zip_close has already freed the archive, so the pointer is given up to keep
    // zip_discard from freeing it again.
    out.release();
    if (Damage != mdFlippedByte)
        return;
    // Stored as they stand: the member's bytes are in the file verbatim.
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray& data = datas[size_t(at)];
    const qsizetype start = bytes.indexOf(data);
    ASSERT_GE(start, 0);
    // The middle byte, byte 32 of a 64-byte member. The exclusive or with 0x55 always changes it,
    // while the size and the recorded CRC stay as they were.
    const qsizetype flip = start + data.size() / 2;
    bytes[flip] = char(bytes[flip] ^ 0x55);
    file.seek(0);
    file.write(bytes);
}

// Finds the member through libzip, then works out where its stored bytes begin from the raw file.
// The change is an exclusive or, so a second call on the same member would restore it.
void DamageMemberOnDisk(const QString& FileName, const QString& Member)
{
    int error = 0;
    QByteArray name;
    zip_uint64_t stored = 0;
    {
        // The block closes the archive before the file is opened for writing; only the name and
        // the stored length are carried out of it.
        const std::unique_ptr<zip_t, void (*)(zip_t*)> zip(
            zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &error), zip_discard);
        ASSERT_TRUE(zip) << "cannot open " << FileName.toStdString();
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0) && name.isEmpty(); ++i) {
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st), 0);
            if (QString::fromUtf8(st.name).replace(QLatin1Char('\\'), QLatin1Char('/')) == Member) {
                // The name is kept as stored, not with its slashes changed, because the raw bytes
                // of the file are searched for it. It is copied, since st.name belongs to the
                // archive.
                name = st.name;
                // The compressed size, since that is the number of bytes the member takes up in
                // the file.
                stored = st.comp_size;
            }
        }
    }
    ASSERT_FALSE(name.isEmpty()) << Member.toStdString() << " is not in " << FileName.toStdString();
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The member's local header: the signature 30 bytes before its name.
    const qsizetype header = bytes.indexOf(name) - 30;
    ASSERT_TRUE(header >= 0 && bytes.mid(header, 4) == QByteArray("PK\x03\x04", 4));
    // Reads a two-byte little-endian number; the cast to uint8_t keeps bytes above 127 from
    // turning negative.
    const auto field = [&](int At) {
        return int(uint8_t(bytes[header + At])) | int(uint8_t(bytes[header + At + 1])) << 8;
    };
    // The fields at 26 and 28 are the lengths of the name and of the extra field, which lie
    // between the fixed 30 bytes and the data. With a 10-byte name and no extra field, the data
    // starts 40 bytes after the header.
    const qsizetype data = header + 30 + field(26) + field(28);
    ASSERT_LE(data + qsizetype(stored), bytes.size());
    for (qsizetype i = data; i < data + qsizetype(stored); ++i)
        bytes[i] = char(bytes[i] ^ 0x55);
    // Written over in place: a reader that has the file open sees it.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Takes the first package whose path matches; an unknown path or variable gives an empty object.
QJsonObject ManifestVar(const QString& Path, const QString& VarName)
{
    for (const QJsonValue& p : sktest::SampleManifest().value(QStringLiteral("packages")).toArray())
        if (p.toObject().value(QStringLiteral("path")).toString() == Path)
            return p.toObject().value(QStringLiteral("vars")).toObject().value(VarName).toObject();
    return {};
}

// Keeps the order and the count; a value that is not a number becomes 0.
trv::TSingleArray Floats(const QJsonArray& Values)
{
    trv::TSingleArray out;
    for (const QJsonValue& v : Values)
        out.push_back(float(v.toDouble()));
    return out;
}

std::unique_ptr<idl::TAbstractImage> PanelPackageImage(const skv::TPackageSource& Source,
                                                       const skv::TForecastPanelModel& Model)
{
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    const QString var =
        skv::TPackageSource::GetPackageVarName(Model.SelectedSource(), Model.VarName(), types);
    skv::IImageProviderPtr provider = Source.GetImageProvider(Model.SelectedSource());
    if (var.isEmpty() || !provider)
        return nullptr;
    return provider->GetImage(var, Model.SelectedMonthIndex());
}

// Compares the button's caption with the full month names, so it reports what the user sees rather
// than what the model holds.
int32_t HeaderMonth(const skv::TForecastPanelLayout& Panel)
{
    const QString caption = Panel.Titlebar()->Toolbar()->SelMonthButton()->Caption();
    for (int32_t m = 1; m <= 12; ++m)
        if (trv::TMonthInfoTypes::GetIndexed(m)->FullName() == caption)
            return m;
    return 0;
}

// An empty list of panels succeeds at once.
bool WaitForPanelImages(const std::vector<skv::TForecastPanelLayout*>& Panels)
{
    return trvtest::PumpUntil([&] {
        return std::none_of(Panels.begin(), Panels.end(),
                            [](const skv::TForecastPanelLayout* P) { return P->IsDrawingImage(); });
    });
}

::testing::AssertionResult MapShowsMonth(const skv::TPackageSource& Source,
                                         const skv::TForecastPanelLayout& Panel, int32_t Month)
{
    const skv::TForecastPanelModel& m = *Panel.Model();
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    const trv::TIntegerArray months = Source.GetMonths(m.SelectedSource(), m.VarName(), types);
    // GetImage takes the position in the package's months, not the calendar number: with months
    // 12, 1, 2, 3, 4, 5, February is at position 2.
    const auto found = std::find(months.begin(), months.end(), Month);
    if (found == months.end())
        return ::testing::AssertionFailure() << "month " << Month << " is not in the package";
    const QString var = skv::TPackageSource::GetPackageVarName(m.SelectedSource(), m.VarName(), types);
    skv::IImageProviderPtr provider = Source.GetImageProvider(m.SelectedSource());
    if (!provider)
        return ::testing::AssertionFailure() << "no package for the panel's source";
    const std::unique_ptr<idl::TAbstractImage> want =
        provider->GetImage(var, int32_t(found - months.begin()));
    const auto& layers = Panel.LayerManager()->GetLayers();
    // The raster is looked for only as layer 0; another kind of layer there, or no layer, is
    // reported as a failure.
    auto* raster = layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    if (!raster || !raster->Image())
        return ::testing::AssertionFailure() << "the map has no raster";
    const idl::TImageHeader& a = *raster->Image()->Header();
    const idl::TImageHeader& b = *want->Header();
    // Sizes are compared first because the loops below use the raster's dimensions to read both
    // images.
    if (a.Width != b.Width || a.Height != b.Height)
        return ::testing::AssertionFailure() << "the raster is " << a.Width << "x" << a.Height
                                             << ", the month " << b.Width << "x" << b.Height;
    // Columns and rows count from 1. Cells are compared exactly, and the first difference is named
    // in the message.
    for (int32_t r = 1; r <= a.Height; ++r)
        for (int32_t c = 1; c <= a.Width; ++c)
            if (raster->Image()->ReadCR(c, r) != want->ReadCR(c, r))
                return ::testing::AssertionFailure()
                       << "the raster is another month's: cell " << c << "," << r;
    return ::testing::AssertionSuccess();
}

// Gives one point for each input point, in the same order.
std::vector<QPointF> NzgdToDegrees(const std::vector<QPointF>& Grid)
{
    trv::TNZGD2000ShapeFileConverter converter;
    std::vector<QPointF> degrees;
    for (const QPointF& p : Grid) {
        double lon = 0, lat = 0;
        converter.Convert(p.x(), p.y(), lon, lat);
        degrees.push_back({lon, lat});
    }
    return degrees;
}

TFooterLegendLayout FooterLegendLayout(const skv::TForecastPanelLayout& Panel)
{
    TFooterLegendLayout result;
    const gpn::TLegendObjectLayerItem* legend = Panel.Footer()->Legend();
    const auto* raster = dynamic_cast<const gpn::TBaseRasterMapLayer*>(legend->LegendLayer());
    // No legend layer, a layer that is not a raster, or a colour calculator of another kind all
    // lead to the empty result.
    const auto classes =
        raster ? std::dynamic_pointer_cast<gpn::IColorClassCalculator>(raster->ColorCalc()) : nullptr;
    if (!classes)
        return result;
    // The legend item draws its content 5 pixels inside its rectangle.
    const trv::TRect& r = legend->Rect();
    result.Area = QRect(r.Left + 5, r.Top + 5, gpn::RectWidth(r) - 10, gpn::RectHeight(r) - 10);
    result.Items = gpn::PaletteLegendPainter_GetItems(classes);
    // The image exists only to give the font metrics a paint device, so the text is measured for
    // an image rather than for a screen.
    const QImage device(1, 1, QImage::Format_ARGB32);
    const QFontMetrics metrics(gpn::LegendFont(legend->FontName(), legend->FontSize()), &device);
    // The cells depend on the area's width, the font and the box size, so these are taken from the
    // legend item itself.
    result.Cells = gpn::PaletteLegendPainter_GetHorizontalLayout(result.Area.width(), metrics, result.Items,
                                                                 legend->PaletteBoxSize(), 0, 2);
    return result;
}

::testing::AssertionResult ClassBoundsReadWhole(const TFooterLegendLayout& Layout)
{
    // Cells and Items are indexed together below, so they must be equally long.
    if (Layout.Items.empty() || Layout.Cells.size() != Layout.Items.size())
        return ::testing::AssertionFailure() << "no class legend laid out";
    // Matches digits with an optional decimal part and no sign, so -5 and 5 count as the same
    // bound.
    static const QRegularExpression number(QStringLiteral("[0-9]+(\\.[0-9]+)?"));
    QSet<QString> bounds, shown;
    for (size_t k = 0; k < Layout.Items.size(); ++k) {
        const QString& label = Layout.Items[k].Text;
        const QString& drawn = Layout.Cells[k].Text;
        for (const auto& m : number.globalMatch(label))
            bounds << m.captured();
        // A label left out is allowed, but its numbers are already in bounds and have to appear in
        // other labels. With 0-10, 10-20 and 20-30, leaving out the middle one still shows 0, 10,
        // 20 and 30; leaving out the first loses 0 and fails.
        if (drawn.isEmpty())
            continue;
        if (drawn != label)
            return ::testing::AssertionFailure()
                   << "\"" << drawn.toStdString() << "\" drawn for \"" << label.toStdString() << "\"";
        for (const auto& m : number.globalMatch(drawn))
            shown << m.captured();
    }
    if (shown != bounds)
        return ::testing::AssertionFailure()
               << "bounds shown: " << QStringList(shown.values()).join(' ').toStdString() << "; of "
               << QStringList(bounds.values()).join(' ').toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace skvtest
