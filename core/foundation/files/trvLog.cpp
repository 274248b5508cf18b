/*
 * Writes tagged, time-stamped lines to a text file and keeps one process-wide default log. A log
 * made through New() is opened once a shared_ptr owns it; Open creates the file, writes three
 * header lines and offers the log as the default. The tagging methods build a text and pass it on
 * to Log, which does the writing under the log's own lock. The default is a weak reference under a
 * separate lock, so DefaultLog hands out a living log or the shared do-nothing one.
 */
#include "trvLog.h"

#include "trvFileIO.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <unistd.h>

namespace trv {

namespace {

std::mutex g_defaultLock;
std::weak_ptr<TBaseLog> g_defaultLog;

const ILogPtr& NullLog()
{
    static const ILogPtr log = std::make_shared<TNullLog>();
    return log;
}

long CurrentThreadId()
{
    return static_cast<long>(gettid());
}

QString NowText()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

QString ProgramFilePath()
{
    // applicationFilePath needs an application object; before one exists, the link /proc/self/exe
    // names the running program instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace

ILogPtr DefaultLog()
{
    std::lock_guard guard(g_defaultLock);
    // Promoting the weak reference gives the caller a share in the log, which keeps it alive while
    // it is used.
    if (auto log = g_defaultLog.lock())
        return log;
    return NullLog();
}

bool HasDefaultLog()
{
    std::lock_guard guard(g_defaultLock);
    return !g_defaultLog.expired();
}

TBaseLog::TBaseLog() = default;

TBaseLog::~TBaseLog()
{
    std::lock_guard guard(FLock);
    if (FWriter)
        FWriter->flush();
}

QString TBaseLog::GetLogFileName() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = GetLogName() + QStringLiteral(" (") + QFileInfo(ProgramFilePath()).fileName() +
                         QStringLiteral(").log");
    return QDir(documents).filePath(QStringLiteral("Trevalonics/Logs/") + name);
}

// If the folder or the file cannot be made, FWriter stays null and Log drops its lines. This
// cannot run from the constructor: shared_from_this needs an owner, and GetLogName would not reach
// the derived class there.
void TBaseLog::Open()
{
    const QString fileName = GetLogFileName();
    if (TryMakeFolder(QFileInfo(fileName).absolutePath()).isEmpty()) {
        auto file = std::make_unique<QFile>(fileName);
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            FWriter = std::move(file);
    }
    if (FWriter) {
        Log(GetLogName() + QStringLiteral(" log"));
        Log(Format("Thread ID: %ld, running from: %s", CurrentThreadId(), ProgramFilePath()));
        Log(QStringLiteral("Date: ") + NowText());
    }
    // Registered after the header lines, so users of the default find them already written. A
    // living default is not replaced.
    std::lock_guard guard(g_defaultLock);
    if (g_defaultLog.expired())
        g_defaultLog = std::static_pointer_cast<TBaseLog>(shared_from_this());
}

bool TBaseLog::GetIsOpen() const
{
    std::lock_guard guard(FLock);
    return FWriter != nullptr;
}

void TBaseLog::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Log(Value ? QStringLiteral("[LOGGING]: on") : QStringLiteral("[LOGGING]: off"));
}

void TBaseLog::SetVerbose(bool Value)
{
    FVerbose = Value;
}

void TBaseLog::Log(const QString& Message)
{
    if (Message.isEmpty())
        return;
    std::lock_guard guard(FLock);
    if (!FWriter)
        return;
    // The line is assembled whole and written in one call under FLock, so lines from several
    // threads do not mix.
    const QString line =
        Format("[%ld, %s]: ", CurrentThreadId(), NowText()) + Message + QStringLiteral("\r\n");
    FWriter->write(line.toUtf8());
}

void TBaseLog::Method(const QString& Message)
{
    Method(Message, QStringList());
}

void TBaseLog::Method(const QString& Message, const QStringList& Params)
{
    if (Message.isEmpty())
        return;
    Log(QStringLiteral("[METHOD]: ") + Message + QLatin1Char('(') + Params.join(QStringLiteral(", ")) +
        QLatin1Char(')'));
}

// The object's address is added in upper-case hex: Load with parameters a and b on address 0x1a2b
// gives "[METHOD]: Load@1A2B(a, b)".
void TBaseLog::Method(const QString& Message, const QStringList& Params, const void* Object)
{
    if (Message.isEmpty())
        return;
    Log(QStringLiteral("[METHOD]: ") + Message + QLatin1Char('@') +
        QString::number(reinterpret_cast<quintptr>(Object), 16).toUpper() + QLatin1Char('(') +
        Params.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void TBaseLog::MethodVerbose(const QString& Message)
{
    if (FVerbose)
        Method(Message);
}

void TBaseLog::MethodVerbose(const QString& Message, const QStringList& Params)
{
    if (FVerbose)
        Method(Message, Params);
}

void TBaseLog::MethodVerbose(const QString& Message, const QStringList& Params, const void* Object)
{
    if (FVerbose)
        Method(Message, Params, Object);
}

void TBaseLog::LogVerbose(const QString& Message)
{
    if (FVerbose)
        Log(Message);
}

void TBaseLog::Error(const QString& Message)
{
    // Tested here because the tag would let an empty message pass the test in Log.
    if (Message.isEmpty())
        return;
    Log(QStringLiteral("[ERROR]: ") + Message);
}

void TBaseLog::Warning(const QString& Message)
{
    Log(QStringLiteral("[WARNING]: ") + Message);
}

void TBaseLog::UserSelected(const QString& Item)
{
    Log(QStringLiteral("[USERSELECTED]: ") + Item);
}

void TBaseLog::UnableToFind(const QString& Item)
{
    Log(QStringLiteral("[FILENOTFOUND]: ") + Item);
}

void TBaseLog::Clicked(const QString& Name)
{
    Log(QStringLiteral("[CLICKED]: ") + Name);
}

void TBaseLog::Flush()
{
    std::lock_guard guard(FLock);
    if (FWriter)
        FWriter->flush();
}

} // namespace trv
