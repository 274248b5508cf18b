/*
 * Holds the process-wide state of the fuzz targets, cuts their input into parts, writes it to
 * files and checks the XML reading step. Initialise has to run first, because Folder, ClearFolder
 * and WriteFile all use the temporary directory it creates. The XML checks all end in CheckBuilt,
 * reached with a whole text through ReadXmlText or piece by piece through CheckZippedMember. A
 * refusal by the step is an exception, which the checks swallow and ReadXml passes on, whereas a
 * broken promise aborts the process.
 */
#include "FuzzSupport.h"

#include "TestXmlBuilt.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <zip.h>

namespace trvfuzz {

namespace {

// Null until Initialise fills it; the directory on disk goes when this object is destroyed.
std::unique_ptr<QTemporaryDir> TempDir;

void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

const QByteArray PartSeparator("\n--part--\n");

} // namespace

void Initialise()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // Qt picks its platform while the application object is constructed, so this has to come
    // before App.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Silent);
    // QApplication keeps references to argc and argv, so they must live as long as App and are
    // static too.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Widgets: the map document targets read into a map control.
    static QApplication App(argc, argv);
    TempDir = std::make_unique<QTemporaryDir>();
    // The per-user folders go to the temporary folder as in the tests.
    qputenv("HOME", TempDir->path().toUtf8());
    qputenv("XDG_DATA_HOME", (TempDir->path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (TempDir->path() + "/config").toUtf8());
}

// The result, and any copy sharing its data, is valid only while Data stays alive and unchanged.
QByteArray Bytes(const uint8_t* Data, size_t Size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
}

// Cuts at no more than Count - 1 separators, so the last part keeps any further ones: with Count
// 2, three pieces a, b and c give "a" and then b and c with the separator still between them. A
// Count below 1 still gives one part.
QList<QByteArray> Parts(const uint8_t* Data, size_t Size, int Count)
{
    const QByteArray All(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QList<QByteArray> Result;
    qsizetype From = 0;
    while (Result.size() < Count - 1) {
        const qsizetype At = All.indexOf(PartSeparator, From);
        if (At < 0)
            break;
        Result.append(All.mid(From, At - From));
        From = At + PartSeparator.size();
    }
    Result.append(All.mid(From));
    while (Result.size() < Count)
        Result.append(QByteArray());
    return Result;
}

QString Folder()
{
    return TempDir->path() + "/files";
}

void ClearFolder()
{
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
}

QString WriteFile(const QString& Name, const QByteArray& Content)
{
    const QString Path = Folder() + "/" + Name;
    QDir().mkpath(Folder());
    // File closes, and so flushes, when it goes out of scope, so the caller gets the path of a
    // finished file.
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size())
        std::abort(); // the fuzzer's own folder must work
    return Path;
}

namespace {

// Doc, which the step built of a text of TextSize characters, must keep the
// step's promise.
void CheckBuilt(const QDomDocument& Doc, qsizetype TextSize, const QString& Source,
                const trv::TXmlLimits& Limits)
{
    const QString Broken = trvtest::XmlBrokenPromise(trvtest::XmlBuilt(Doc), TextSize, Limits);
    if (Broken.isEmpty())
        return;
    std::fprintf(stderr, "\n==promise== The XML step let through %s, which broke its promise: %s\n",
                 qPrintable(Source), qPrintable(Broken));
    std::fflush(stderr);
    std::abort();
}

QDomDocument ReadXmlText(const QString& Text, const QString& Source, const trv::TXmlLimits& Limits = {})
{
    QDomDocument Doc = trv::XmlParseText(Text, Source, Limits);
    CheckBuilt(Doc, Text.size(), Source, Limits);
    return Doc;
}

// Reads the open member through the step as it unpacks, as the program
// reads a package's legends, and checks what it built; a refused member is
// unpacked no further than the program unpacks it.
void CheckZippedMember(zip_file_t* Member, const QString& Name, const trv::TXmlLimits& Limits)
{
    try {
        trv::TXmlPiecewiseReader Reader(Name, Limits);
        // Members arrive in pieces of at most 16384 bytes, so one of 40000 bytes takes at least
        // three reads before the read of 0 that ends the loop.
        std::vector<char> Piece(16 * 1024);
        for (;;) {
            const zip_int64_t Read = zip_fread(Member, Piece.data(), Piece.size());
            if (Read < 0)
                return; // damaged: the program reads no document of it
            if (Read == 0)
                break;
            Reader.Add(QByteArrayView(Piece.data(), qsizetype(Read)));
        }
        CheckBuilt(Reader.Document(), Reader.Text().size(), Name, Limits);
    } catch (const trv::Exception&) {
    }
}

} // namespace

QDomDocument ReadXml(const QByteArray& Document, const QString& Source)
{
    return ReadXmlText(trv::XmlDecode(Document, Source), Source);
}

void CheckXmlPromise(const QString& Text, const QString& Source, const trv::TXmlLimits& Limits)
{
    try {
        ReadXmlText(Text, Source, Limits);
    } catch (const trv::Exception&) {
    }
}

void CheckXmlPromise(const QByteArray& Document, const QString& Source, const trv::TXmlLimits& Limits)
{
    try {
        ReadXmlText(trv::XmlDecode(Document, Source), Source, Limits);
    } catch (const trv::Exception&) {
    }
}

void CheckZippedXmlPromise(const QByteArray& Archive, qint64 MaxSize, const TMemberXmlLimits& LimitsOf)
{
    zip_error_t Error;
    zip_error_init(&Error);
    // The 0 leaves the buffer with the caller: libzip reads Archive in place, so it must outlive
    // Zip.
    zip_source_t* Source =
        zip_source_buffer_create(Archive.constData(), zip_uint64_t(Archive.size()), 0, &Error);
    zip_t* Zip = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
    zip_error_fini(&Error);
    if (!Zip) {
        // Only a successful open hands Source over to Zip; after a failed one it still has to be
        // freed here.
        if (Source)
            zip_source_free(Source);
        return;
    }
    for (zip_int64_t I = 0; I < zip_get_num_entries(Zip, 0); ++I) {
        zip_stat_t Stat;
        // Name and size may be used only when their valid bits are set. A size equal to MaxSize
        // passes: by default 4194304 bytes is read and 4194305 is skipped.
        if (zip_stat_index(Zip, zip_uint64_t(I), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE) || Stat.size > zip_uint64_t(MaxSize))
            continue;
        const QString Name = QString::fromUtf8(Stat.name);
        if (!Name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) &&
            !Name.endsWith(QLatin1String(".layer"), Qt::CaseInsensitive))
            continue;
        // An empty LimitsOf means default limits for each member, while a callback that returns
        // none skips the member.
        const std::optional<trv::TXmlLimits> Limits =
            LimitsOf ? LimitsOf(Name, qint64(Stat.size)) : trv::TXmlLimits{};
        if (!Limits)
            continue;
        zip_file_t* Member = zip_fopen_index(Zip, zip_uint64_t(I), 0);
        if (!Member)
            continue;
        CheckZippedMember(Member, Name, *Limits);
        zip_fclose(Member);
    }
    // Closes without writing anything back, and releases Source with it.
    zip_discard(Zip);
}

} // namespace trvfuzz
