// The XML reading step (trv::XmlParseDocument: decode, check, build the DOM)
// over every XML member of the reproducer packages, the XML generator's
// places files and legends of each kind at the sizes that led past the step,
// and sound places files of 64 KiB to 1 MiB. Each row has the check alone
// (what TXmlStream costs) beneath it. The anchor is one plain pass over the
// same bytes (decoding them and counting their "<"): a ratio that stays
// alike from a few kilobytes to a megabyte is a step whose time grows with
// the size. A table before the runs gives each document's size, what the
// step made of it (refused, or the characters it built and its depth) and
// whether that keeps the step's promise.
// The reproducers come from TRV_REPRO_DIR, else shared/repro beside the
// source tree or in /work.
//
// Before the runs, what the costliest documents cost: each shape of node
// (empty elements, elements of one attribute or of 256, text, comments,
// processing instructions, CDATA sections, references to undeclared
// entities, places) repeated to just under
// 1 MiB, and as often as the step's node budget lets through, each read by
// the step once in a fresh process of its own (this program with
// "--one=SHAPE --units=N"): the time and the peak resident memory above the
// process before the read. The program exits 1, after the runs, when one
// costs more than 2 s or 100 MB.

#include "TestProcess.h"
#include "TestSourceTree.h"
#include "TestXmlBuilt.h"
#include "trvBenchAnchors.h"
#include "trvXml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zip.h>

namespace {

struct TDocCase
{
    std::string Name;
    QByteArray Data;
};

QString ReproDir()
{
    const QStringList Candidates = {qEnvironmentVariable("TRV_REPRO_DIR"),
                                    trvtest::SourceDir() + QStringLiteral("/../shared/repro"),
                                    QStringLiteral("/work/shared/repro")};
    for (const QString& Dir : Candidates)
        if (!Dir.isEmpty() && QFileInfo::exists(Dir + QStringLiteral("/mk_xml_amplifiers.py")))
            return QDir(Dir).canonicalPath();
    return {};
}

void AddZippedXml(const QString& Package, std::vector<TDocCase>& Cases)
{
    int Error = 0;
    zip_t* Zip = zip_open(QFile::encodeName(Package).constData(), ZIP_RDONLY, &Error);
    if (!Zip)
        return;
    for (zip_int64_t I = 0; I < zip_get_num_entries(Zip, 0); ++I) {
        zip_stat_t Stat;
        if (zip_stat_index(Zip, zip_uint64_t(I), 0, &Stat) != 0 || !QByteArray(Stat.name).endsWith(".xml") ||
            Stat.size > (64u << 20))
            continue;
        QByteArray Data(qsizetype(Stat.size), '\0');
        zip_file_t* Member = zip_fopen_index(Zip, zip_uint64_t(I), 0);
        if (Member && zip_fread(Member, Data.data(), Stat.size) == zip_int64_t(Stat.size))
            Cases.push_back({QFileInfo(Package).completeBaseName().toStdString() + "/" + Stat.name, Data});
        if (Member)
            zip_fclose(Member);
    }
    zip_discard(Zip);
}

// The generator's documents at the sizes that led past the step.
void AddAmplified(const QString& Repro, std::vector<TDocCase>& Cases)
{
    const std::vector<QStringList> Kinds = {
        {"places-defaults", "200000", "1000"},  {"places-defaults", "200000", "5000"},
        {"places-defaults", "1000000", "5000"}, {"places-attributes", "30000"},
        {"places-attributes", "95000"},         {"places-prefix-deep", "20000"},
        {"places-prefix-deep", "149000"},       {"legend-defaults", "200000", "5000"},
        {"legend-attributes", "30000"},         {"legend-prefix-deep", "40000"},
        {"legend-prefix-deep", "149000"},
    };
    QTemporaryDir Dir;
    for (const QStringList& Kind : Kinds) {
        const QString Out = Dir.filePath(QStringLiteral("doc.xml"));
        const int Code = QProcess::execute(
            QStringLiteral("python3"),
            QStringList{Repro + QStringLiteral("/mk_xml_amplifiers.py"), Kind[0], Out} + Kind.mid(1));
        QFile File(Out);
        if (Code != 0 || !File.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mk_xml_amplifiers.py %s failed\n", qPrintable(Kind.join(' ')));
            std::exit(1);
        }
        Cases.push_back({"mk_xml_amplifiers " + Kind.join(' ').toStdString(), File.readAll()});
    }
}

// A sound places file of at least Size bytes.
QByteArray SoundPlaces(qsizetype Size)
{
    QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<placesDb>\n";
    for (int I = 0; Xml.size() < Size; ++I)
        Xml += QStringLiteral("  <place name=\"Farm %1 \u014ctautahi\" lat=\"-43.%2\" lon=\"172.%3\" "
                              "countryCode=\"NZ\"/>\n")
                   .arg(I)
                   .arg(I % 1000, 3, 10, QLatin1Char('0'))
                   .arg(I % 997, 3, 10, QLatin1Char('0'))
                   .toUtf8();
    return Xml + "</placesDb>\n";
}

std::vector<TDocCase> Cases()
{
    std::vector<TDocCase> Cases;
    const QString Repro = ReproDir();
    if (Repro.isEmpty()) {
        std::fprintf(stderr,
                     "no reproducer folder (set TRV_REPRO_DIR): only the sound document is measured\n");
    } else {
        for (const QString& Package :
             QDir(Repro).entryList({QStringLiteral("*.skpkg")}, QDir::Files, QDir::Name))
            AddZippedXml(Repro + QLatin1Char('/') + Package, Cases);
        AddAmplified(Repro, Cases);
    }
    // Sound documents of growing size: the step's time per byte stays alike.
    for (const int KiB : {64, 256, 1024})
        Cases.push_back({"sound places file of " + std::to_string(KiB) + " KiB", SoundPlaces(KiB * 1024)});
    return Cases;
}

// What the step makes of the document, once, for the table.
void PrintOutcome(const TDocCase& Case)
{
    const QString Source = QStringLiteral("doc");
    QString Outcome;
    QString Built = QStringLiteral("-");
    QString Depth = QStringLiteral("-");
    qsizetype Chars = 0;
    try {
        const QString Text = trv::XmlDecode(Case.Data, Source);
        Chars = Text.size();
        const trvtest::TXmlBuilt Measured = trvtest::XmlBuilt(trv::XmlParseText(Text, Source));
        Built = QString::number(Measured.Chars);
        Depth = QString::number(Measured.Depth);
        const QString Broken = trvtest::XmlBrokenPromise(Measured, Chars);
        Outcome =
            Broken.isEmpty() ? QStringLiteral("read, promise kept") : QStringLiteral("BROKEN: ") + Broken;
    } catch (const trv::Exception& E) {
        Outcome = E.Message().mid(Source.size() + 1).left(70);
    }
    std::printf("%-62s %9lld %9lld %10s %5s  %s\n", Case.Name.c_str(), (long long)Case.Data.size(),
                (long long)Chars, qPrintable(Built), qPrintable(Depth), qPrintable(Outcome));
}

void BM_Step(benchmark::State& State, const QByteArray& Data)
{
    for (auto _ : State) {
        try {
            benchmark::DoNotOptimize(trv::XmlParseDocument(Data, QStringLiteral("doc")));
        } catch (const trv::Exception&) {
        }
    }
    State.SetBytesProcessed(State.iterations() * Data.size());
}

// The check alone: what a stream reader over the document costs before it is
// handed out.
void BM_Check(benchmark::State& State, const QByteArray& Data)
{
    for (auto _ : State) {
        try {
            trv::TXmlStream Stream(Data, QStringLiteral("doc"));
            benchmark::DoNotOptimize(Stream.Source());
        } catch (const trv::Exception&) {
        }
    }
    State.SetBytesProcessed(State.iterations() * Data.size());
}

void BM_PlainPass(benchmark::State& State, const QByteArray& Data)
{
    for (auto _ : State) {
        const QString Text = QString::fromUtf8(Data);
        benchmark::DoNotOptimize(Text.count(QLatin1Char('<')));
    }
    State.SetBytesProcessed(State.iterations() * Data.size());
}

// The costliest shapes of node, each repeated to just under 1 MiB.
struct TShape
{
    const char* Name;
    QByteArray Unit;
    int UnitNodes; // the nodes the step counts in one unit
    QByteArray Head = "<r>", Tail = "</r>";
    int HeadNodes = 1;
};

const std::vector<TShape>& Shapes()
{
    static const std::vector<TShape> All = [] {
        QByteArray Attributes;
        for (int I = 0; I < 256; ++I)
            Attributes += " b" + QByteArray::number(I) + "=''";
        return std::vector<TShape>{
            {"empty elements", "<a/>", 1},
            {"elements of one attribute", "<a b=''/>", 2},
            {"elements of 256 attributes", "<a" + Attributes + "/>", 257},
            {"elements and text", "<a/>x", 2},
            {"comments", "<!---->", 1},
            {"processing instructions", "<?a?>", 1},
            {"CDATA sections", "<![CDATA[]]>", 1},
            // Let through by a declaration naming an external subset.
            {"entity references", "&a;", 1, "<!DOCTYPE r SYSTEM \"r.dtd\"><r>"},
            {"places",
             QStringLiteral("  <place name=\"Farm 1 \u014ctautahi\" lat=\"-43.123\" lon=\"172.123\" "
                            "countryCode=\"NZ\"/>\n")
                 .toUtf8(),
             5, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<placesDb>\n", "</placesDb>\n", 2}};
    }();
    return All;
}

// The shape's unit Units times; -1: as many as fit in just under 1 MiB.
QByteArray ShapeDocument(const TShape& Shape, int Units)
{
    constexpr qsizetype Size = 1024 * 1024 - 1;
    if (Units < 0)
        Units = int((Size - Shape.Head.size() - Shape.Tail.size()) / Shape.Unit.size());
    return Shape.Head + Shape.Unit.repeated(Units) + Shape.Tail;
}

// The child ("--one=SHAPE" and "--units=N"): reads the shape's document
// once; prints milliseconds, the peak above the process before the read in
// MB, and the outcome.
int ReadOneShape(const QString& Name, int Units)
{
    for (const TShape& Shape : Shapes()) {
        if (Name != QLatin1String(Shape.Name))
            continue;
        const QByteArray Data = ShapeDocument(Shape, Units);
        const long Before = trvtest::StatusKb("VmRSS:");
        QElapsedTimer Clock;
        Clock.start();
        QString Outcome = QStringLiteral("read");
        try {
            const QDomDocument Doc = trv::XmlParseDocument(Data, QStringLiteral("doc"));
            benchmark::DoNotOptimize(Doc);
        } catch (const trv::Exception& E) {
            Outcome = E.Message().mid(4, 48);
        }
        const qint64 Ms = Clock.elapsed();
        std::printf("%lld %.1f %s\n", (long long)Ms, double(trvtest::StatusKb("VmHWM:") - Before) / 1024.0,
                    qPrintable(Outcome));
        return 0;
    }
    return 2;
}

// Each shape in a fresh process, just under 1 MiB of it and as much of it as
// the step's node budget lets through; false when one is over the bounds.
bool ShapesWithinBounds(const char* Self)
{
    constexpr double MaxMs = 2000, MaxMb = 100;
    std::printf("The costliest documents under 1 MiB and at the node budget (%d), each read once in a fresh\n"
                "process (bounds: %.0f ms, %.0f MB above the process before the read):\n",
                int(trv::XmlMaxNodes), MaxMs, MaxMb);
    std::printf("%-28s %9s %8s %8s %8s  %s\n", "shape", "size", "bytes", "ms", "MB",
                "what the step made of it");
    bool Within = true;
    for (const TShape& Shape : Shapes())
        for (const int Units : {-1, (int(trv::XmlMaxNodes) - Shape.HeadNodes) / Shape.UnitNodes}) {
            QProcess Child;
            Child.start(QString::fromLocal8Bit(Self),
                        {QStringLiteral("--one=") + Shape.Name, QStringLiteral("--units=%1").arg(Units)});
            Child.waitForFinished(-1);
            const QList<QByteArray> Out = Child.readAllStandardOutput().trimmed().split(' ');
            const char* Size = Units < 0 ? "1 MiB" : "budget";
            if (Child.exitCode() != 0 || Out.size() < 3) {
                std::printf("%-28s %9s failed\n", Shape.Name, Size);
                Within = false;
                continue;
            }
            const double Ms = Out[0].toDouble(), Mb = Out[1].toDouble();
            const bool Over = Ms > MaxMs || Mb > MaxMb;
            Within = Within && !Over;
            std::printf("%-28s %9s %8lld %8.0f %8.1f  %s%s\n", Shape.Name, Size,
                        (long long)ShapeDocument(Shape, Units).size(), Ms, Mb,
                        Out.mid(2).join(' ').constData(), Over ? "  OVER THE BOUNDS" : "");
        }
    std::printf("\n");
    return Within;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strncmp(argv[1], "--one=", 6) == 0 && std::strncmp(argv[2], "--units=", 8) == 0) {
        QCoreApplication App(argc, argv);
        return ReadOneShape(QString::fromLocal8Bit(argv[1] + 6), std::atoi(argv[2] + 8));
    }
    QCoreApplication App(argc, argv);
    const bool Within = ShapesWithinBounds(argv[0]);
    static const std::vector<TDocCase> All = Cases();
    std::printf("%-62s %9s %9s %10s %5s  %s\n", "document", "bytes", "chars", "built", "depth",
                "what the step made of it");
    for (const TDocCase& Case : All)
        PrintOutcome(Case);
    trvbench::TAnchorReporter Reporter(
        "The XML reading step (decode, check, build the DOM) over each document above.\n"
        "Anchor: one plain pass over the same bytes (decoded, every \"<\" counted), interleaved.\n"
        "A refused document is timed to its refusal.");
    for (const TDocCase& Case : All) {
        const std::string Step = "step/" + Case.Name, Check = "check/" + Case.Name,
                          Pass = "pass/" + Case.Name;
        benchmark::RegisterBenchmark(Step.c_str(), BM_Step, Case.Data)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
        benchmark::RegisterBenchmark(Check.c_str(), BM_Check, Case.Data)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
        benchmark::RegisterBenchmark(Pass.c_str(), BM_PlainPass, Case.Data)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
        Reporter.Compare(Case.Name, Step, Pass);
        Reporter.Compare("  its check alone", Check, Pass);
    }
    const int Code = trvbench::RunAnchored(argc, argv, Reporter);
    return Within ? Code : 1;
}
