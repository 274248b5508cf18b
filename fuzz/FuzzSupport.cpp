#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace trvfuzz {

namespace {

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Silent);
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

QByteArray Bytes(const uint8_t* Data, size_t Size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
}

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
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size())
        std::abort(); // the fuzzer's own folder must work
    return Path;
}

} // namespace trvfuzz
