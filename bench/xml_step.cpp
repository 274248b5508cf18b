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

#include "TestSourceTree.h"
#include "TestXmlBuilt.h"
#include "trvBenchAnchors.h"
#include "trvXml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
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
    return trvbench::RunAnchored(argc, argv, Reporter);
}
