// Forecast packages (".skpkg" zip archives) through the viewer's own open
// (TPackageSource::Open: the description and the member check), then, when
// the open lets the package through, the months of every listed variable
// drawn and coloured as a panel draws them, with the legend the panel takes,
// within the bounds MaxDrawnCells and DrawBudgetCells set.
// A trv::Exception from the open is the expected answer to a bad package; a
// package that opens and then cannot be drawn or coloured breaks the open's
// promise and is a finding (the process aborts with why).
// An open or a draw that takes too long or too much memory is a finding
// too: libFuzzer's -timeout, -rss_limit_mb and -malloc_limit_mb, set for
// this target in fuzz/fuzz_package.options.
#include "FuzzSupport.h"
#include "TestZipFiles.h"
#include "gpnGradientColorCalculator.h"
#include "gpnInterpolateImageCreator.h"
#include "idlbIdrisiImages.h"
#include "skvImageUtils.h"
#include "skvLegendsDb.h"
#include "skvPackageLegends.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void Broken(const QString& Why)
{
    std::fprintf(stderr, "\n==promise== A package that opened cannot be drawn: %s\n", qPrintable(Why));
    std::fflush(stderr);
    std::abort();
}

QString Reason(const std::exception_ptr& Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const trv::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception that is not a std::exception");
    }
}

// The calculator a panel colours VarName with: the package's legend when it
// holds a usable one, else a built-in gradient over the image's range.
gpn::IBaseColorCalculatorPtr PanelColorCalc(const skv::TPackageLegends* Legends, const QString& VarName,
                                            const idl::TAbstractImage& Image)
{
    if (Legends && Legends->Has(VarName))
        return Legends->CreateColorCalc(VarName);
    return gpn::TGradientColorCalculatorFactory::GetObject(
        Image.Header()->MinValue, Image.Header()->MaxValue,
        trv::TGradientFactory::GetObject({0xFFFF0000u, 0xFF007F00u, 0xFF0000FFu}));
}

// Colours the image's cells as the panel's raster layer does, through the
// calculator's lookup, into Colours (one buffer serves every month, as the
// regrid's do: made and cleared once per month, it was a sixth of the
// drawing's time here): a legend the open let through that cannot colour, or
// takes long over it, is a finding. Returns the cells coloured.
size_t ColourImage(gpn::IBaseColorCalculator& Calc, idl::TAbstractImage& Image,
                   std::vector<trv::TColor32>& Colours)
{
    auto* real = dynamic_cast<idl::TRealImage*>(&Image);
    if (!real)
        Broken(QStringLiteral("the regrid made an image of kind %1").arg(Image.GetImageTypeID()));
    Colours.resize(real->Buffer.size());
    Calc.GetColorLookup()->ColorRow(real->Buffer.data(), Colours.data(), Colours.size());
    return Colours.size();
}

// What a panel draws into: the regrid's buffers and the colours, made once
// for every month of an input.
struct TPanelBuffers
{
    gpn::TRegridBuffers Regrid;
    std::vector<trv::TColor32> Colours;
};

// The months of VarName after checking what the package offers: calendar
// months, each once. A variable without months counts one, drawn at index 0
// as a panel showing it would be, and fails there.
int32_t CheckedMonthCount(sk::TSkyrandelPackage& Package, const QString& VarName)
{
    const trv::TIntegerArray Months = Package.GetMonths(VarName);
    QSet<int32_t> Seen;
    for (const int32_t Month : Months) {
        if (Month < 1 || Month > 12)
            Broken(QStringLiteral("\"%1\" offers calendar month %2").arg(VarName).arg(Month));
        // A month offered twice shows another month's grid under its label.
        if (Seen.contains(Month))
            Broken(QStringLiteral("\"%1\" offers calendar month %2 twice among its %3 months")
                       .arg(VarName)
                       .arg(Month)
                       .arg(Months.size()));
        Seen.insert(Month);
    }
    return std::max<int32_t>(1, int32_t(Months.size()));
}

// Month Index of VarName as a panel makes and colours its image; returns the
// cells it drew.
size_t DrawMonth(sk::TSkyrandelPackage& Package, const skv::TPackageLegends* Legends, const QString& VarName,
                 int32_t Index, TPanelBuffers& Buffers)
{
    try {
        const gpn::TRasterImageMaker Make = skv::CreateMonthImageMaker(Package, VarName, Index, true);
        const std::unique_ptr<idl::TAbstractImage> Image = Make(Buffers.Regrid);
        if (!Image)
            Broken(QStringLiteral("month index %1 of \"%2\" made no image").arg(Index).arg(VarName));
        return ColourImage(*PanelColorCalc(Legends, VarName, *Image), *Image, Buffers.Colours);
    } catch (...) {
        Broken(QStringLiteral("month index %1 of \"%2\": %3")
                   .arg(Index)
                   .arg(VarName, Reason(std::current_exception())));
    }
}

// What one input may draw. A sound global grid at 0.1 degrees regrids to
// 26 M cells a month and draws in well under a second in the program, but
// coverage and the sanitizers make that one month 5-10 s here, and a
// package holds up to 12 months of several variables: drawn whole, a sound
// package would be a timeout. So a variable whose months regrid to more
// than MaxDrawnCells (a global grid finer than about 0.25 degrees) is
// opened and checked but not drawn, and the months of the others are drawn
// in turns, the first month of every variable, then the second, and so on,
// until the cells drawn reach DrawBudgetCells. The budget is that of one
// month of the largest grid drawn: a regional grid at 0.04 degrees regrids
// to 1 M cells a month, and with 16 M its twelve months took 3-4 s of
// drawing here alone and timed out on a busy machine; now the open checks
// all twelve and four are drawn, the first of every variable first. A
// small package (what the fuzzer mostly makes) is drawn whole; only a fault
// is a finding.
constexpr int64_t MaxDrawnCells = int64_t(1) << 22;
constexpr size_t DrawBudgetCells = size_t(MaxDrawnCells);

// What the open's member check may read through for one input. The check
// reads every month whole: a sound global grid at 0.1 degrees is 26 MB a
// month, 1-2 s each here, so a package of a dozen such months would time
// out in the open alone. The open is cancelled, through its progress, once
// it has checked this much, and the input counts as a sound one.
constexpr int64_t MaxCheckedBytes = int64_t(64) << 20;
struct TCheckedEnough
{
};

// Whether VarName's months regrid to at most MaxDrawnCells, from its
// coordinates as the first month reads them.
bool SmallEnoughToDraw(sk::TSkyrandelPackage& Package, const QString& VarName)
{
    const trv::TIntegerArray Months = Package.GetMonths(VarName);
    if (Months.empty())
        return true;
    try {
        const sk::TVarMonthGrid Grid = Package.ReadCheckedMonth(VarName, Months.front(), true);
        const gpn::TInterpolatedInfo Size = gpn::InterpolatedGridSize(*Grid.Lats, *Grid.Lons);
        return int64_t(Size.NumRows) * Size.NumCols <= MaxDrawnCells;
    } catch (...) {
        Broken(QStringLiteral("month %1 of \"%2\": %3")
                   .arg(Months.front())
                   .arg(VarName, Reason(std::current_exception())));
    }
}

} // namespace

// AddressSanitizer keeps two frames of each allocation's stack. libFuzzer's
// out-of-memory report groups the live heap by those stacks, and with full
// stacks a package that makes a million small blocks (a huge description)
// keeps that report busy for many minutes: the finding would be a hang.
// ASAN_OPTIONS=malloc_context_size=30 gives full stacks when rerunning one.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2";
}

namespace {

// Checks the input's XML members, opens it and, when the open lets it
// through, draws it; whether the open let it through.
bool OpenAndDraw(const QByteArray& Input)
{
    // Each member as the open reads it: the description with the step's own
    // limits, the legend assets with a legend's, as many as the open could
    // unpack whole within the package's asset bounds (their declared sizes
    // within the bytes the assets may unpack together; a legend the step
    // refuses leaves no document to check); nothing else is read as XML.
    // Unbounded, this check unpacked every legend a second time, and a
    // package of 1 MiB legends spent most of its time here.
    int64_t AssetBytesLeft = sk::TSkyrandelPackage::DefaultMaxAssetBytes;
    trvfuzz::CheckZippedXmlPromise(
        Input, 4 << 20,
        [&AssetBytesLeft](const QString& Name, qint64 Size) -> std::optional<trv::TXmlLimits> {
            if (Name == QLatin1String("Info.xml"))
                return trv::TXmlLimits{};
            if (!Name.startsWith(QLatin1String("assets/")) ||
                Size > sk::TSkyrandelPackage::DefaultMaxAssetSize || Size > AssetBytesLeft)
                return std::nullopt;
            AssetBytesLeft -= Size;
            return skv::TLegendsDb::LegendXmlLimits;
        });
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.skpkg", Input);
    skv::TPackageSource Source;
    try {
        Source.Open(File, nullptr, [](int64_t Done, int64_t) {
            if (Done > MaxCheckedBytes)
                throw TCheckedEnough();
        });
    } catch (const trv::Exception&) {
        return false;
    } catch (const TCheckedEnough&) {
        return false;
    }
    sk::TSkyrandelPackage* Package = Source.DefaultPackage();
    if (!Package || !Package->Info())
        Broken(QStringLiteral("the source holds no package with a description"));
    // A panel shows each variable once, however often the description
    // lists it.
    QStringList Vars = Package->Info()->Vars;
    Vars.removeDuplicates();
    if (Vars.isEmpty())
        Broken(QStringLiteral("the description lists no variable"));
    try {
        const skv::TPackageLegends* Legends =
            Source.GetLegends(Source.Forecast() ? skv::ssForecast : skv::ssHistorical);
        std::vector<int32_t> Counts;
        for (const QString& Var : Vars) {
            const int32_t Count = CheckedMonthCount(*Package, Var);
            Counts.push_back(SmallEnoughToDraw(*Package, Var) ? Count : 0);
        }
        // One panel's buffers serve every month.
        TPanelBuffers Buffers;
        size_t Drawn = 0;
        for (int32_t Index = 0; Drawn < DrawBudgetCells; ++Index) {
            bool Any = false;
            for (qsizetype V = 0; V < Vars.size() && Drawn < DrawBudgetCells; ++V)
                if (Index < Counts[size_t(V)]) {
                    Any = true;
                    Drawn += DrawMonth(*Package, Legends, Vars[V], Index, Buffers);
                }
            if (!Any)
                break;
        }
    } catch (...) {
        Broken(Reason(std::current_exception()));
    }
    return true;
}

// The first input fills what a process makes once and keeps (the time zone
// the archive's dates are read in, the XML step's compiled patterns and
// their thread's stack): more allocations than frees. libFuzzer takes that
// for a possible leak and runs the input again, so every input run alone
// and the first of a corpus took twice their time. A small sound package run
// once here fills it; a leak of an input's own still ends its run with more
// allocations than frees and is checked as before.
void FillOnceOnlyState()
{
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::Folder() + QStringLiteral("/warm.skpkg");
    trvtest::WriteZip(
        File,
        {{QStringLiteral("Info.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<skpkg code=\"NZ\" name=\"New Zealand\" id=\"E2.201311\" level=\"2\" "
                                      "pubdate=\"2013-11-12\"><var>precip</var></skpkg>\n"},
         {QStringLiteral("precip/lats.dat"), trvtest::DoubleBytes({-40, -39, -38})},
         {QStringLiteral("precip/lons.dat"), trvtest::DoubleBytes({170, 171, 172})},
         {QStringLiteral("precip/01.dat"), trvtest::IntBytes({0, 1, 2, 3, 4, 5, 6, 7, 8})},
         {QStringLiteral("precip/02.dat"), trvtest::IntBytes({8, 7, 6, 5, 4, 3, 2, 1, 0})}});
    QFile Read(File);
    const QString Failed = !Read.open(QIODevice::ReadOnly)
                               ? QStringLiteral("cannot be read: ") + Read.errorString()
                           : !OpenAndDraw(Read.readAll()) ? QStringLiteral("was refused by the open")
                                                          : QString();
    if (!Failed.isEmpty()) {
        std::fprintf(stderr, "\n==warm-up== The package %s %s\n", qPrintable(File), qPrintable(Failed));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    FillOnceOnlyState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    OpenAndDraw(trvfuzz::Bytes(Data, Size));
    return 0;
}
