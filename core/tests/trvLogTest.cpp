/*
 * Writes real log files and reads them back to check their lines, then checks which old files the
 * cleaner picks and deletes. The first log made becomes the default until it is destroyed, so each
 * test must let go of its log before the next one starts. Logs with the same name in the same
 * program share one file, which is rewritten whenever such a log is made. The log tests and one
 * cleaner test work in the common log folder under the home directory and tidy up what would
 * disturb later tests.
 */
#include "trvLog.h"
#include "trvLogCleaner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

using namespace trv;

namespace {

// The smallest usable log: it only supplies the name, which appears in the file name and in the
// first header line.
class TestLog : public TBaseLog
{
public:
    explicit TestLog(QString name = QStringLiteral("UnitTest")) : FName(std::move(name)) {}
    QString GetLogName() const override { return FName; }

private:
    QString FName;
};

// The lines of the log file with the "[thread, time]: " prefix removed.
QStringList Messages(ILog& log)
{
    // Lines may still be buffered, so they are flushed before the file is read by its name.
    log.Flush();
    QFile file(log.GetLogFileName());
    // A marker line is returned on failure, because an empty list would look like a log without
    // messages.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty rest. That rest proves the final line end
    // and is then dropped.
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    static const QRegularExpression prefix(QStringLiteral("^\\[\\d+, [^\\]]+\\]: "));
    QStringList out;
    for (const QString& line : lines) {
        EXPECT_TRUE(prefix.match(line).hasMatch()) << line.toStdString();
        out.append(QString(line).remove(prefix));
    }
    return out.mid(3); // the three header lines
}

} // namespace

TEST(Log, WithoutFileLogDefaultIsTheNullLog)
{
    EXPECT_FALSE(HasDefaultLog());
    // Without any log the caller still gets an object it can call, just one without a file.
    ILogPtr log = DefaultLog();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->GetLogFileName().isEmpty());
    EXPECT_FALSE(log->GetEnabled());
    EXPECT_FALSE(log->GetIsOpen());
    EXPECT_TRUE(TLogCleanerFactory::GetObject()->GetFilesToDelete().isEmpty());
}

TEST(Log, FirstLogIsDefaultAndNeverOutlivesItself)
{
    {
        auto first = TBaseLog::New<TestLog>(QStringLiteral("First"));
        auto second = TBaseLog::New<TestLog>(QStringLiteral("Second"));
        EXPECT_TRUE(HasDefaultLog());
        // Making a second log does not replace the default.
        EXPECT_EQ(DefaultLog().get(), first.get());
        EXPECT_TRUE(first->GetIsOpen());
        // The program's file name is part of the log's file name, so two programs using the same
        // log name write to different files.
        EXPECT_TRUE(first->GetLogFileName().endsWith(
            QStringLiteral("/Documents/Trevalonics/Logs/First (") +
            QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(").log")))
            << first->GetLogFileName().toStdString();
    }
    EXPECT_FALSE(HasDefaultLog());
    EXPECT_TRUE(DefaultLog()->GetLogFileName().isEmpty());
}

TEST(Log, HeaderLines)
{
    auto log = TBaseLog::New<TestLog>();
    log->Flush();
    QFile file(log->GetLogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("]: UnitTest log")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("]: Thread ID: ")));
    EXPECT_TRUE(
        lines[1].endsWith(QStringLiteral(", running from: ") + QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("]: Date: ")));
}

TEST(Log, LinesOfEachOperation)
{
    auto log = TBaseLog::New<TestLog>();
    log->SetEnabled(true);
    // Setting the same state again writes nothing, so just one "on" line is expected.
    log->SetEnabled(true);
    log->Method(QStringLiteral("Open"), {QStringLiteral("a"), QStringLiteral("b")});
    log->Method(QStringLiteral("Close"));
    int object = 0;
    log->Method(QStringLiteral("Read"), {QStringLiteral("x")}, &object);
    // Of these four calls with an empty text only Warning writes a line. Log, Method and Error
    // leave none.
    log->Warning(QString());
    log->Log(QString());
    log->Method(QString());
    log->Error(QString());
    // Error takes its text as it is, so the percent signs stay. Only the Fmt variants fill in
    // arguments.
    log->Error(QStringLiteral("bad %s %d value"));
    log->ErrorFmt("code %d", 42);
    log->UserSelected(QStringLiteral("Item"));
    log->UnableToFind(QStringLiteral("a.txt"));
    log->Clicked(QStringLiteral("OK"));
    // Verbose lines are dropped until SetVerbose(true), so neither of these two is expected in the
    // file.
    log->LogVerbose(QStringLiteral("hidden"));
    log->MethodVerbose(QStringLiteral("Hidden"));
    log->SetVerbose(true);
    log->LogVerboseFmt("%s shown", QStringLiteral("detail"));
    log->MethodVerbose(QStringLiteral("Shown"), {QStringLiteral("1")});
    log->SetEnabled(false);
    // Log still writes after logging was switched off, and both the percent sign and the non-ASCII
    // letters must survive.
    log->Log(QStringLiteral("100% ünïcode"));

    // The object is shown by its address in upper-case hexadecimal digits without a prefix, placed
    // between the method name and the arguments.
    const QString address = QString::number(reinterpret_cast<quintptr>(&object), 16).toUpper();
    const QStringList expected = {
        "[LOGGING]: on",         "[METHOD]: Open(a, b)",
        "[METHOD]: Close()",     "[METHOD]: Read@" + address + "(x)",
        "[WARNING]: ",           "[ERROR]: bad %s %d value",
        "[ERROR]: code 42",      "[USERSELECTED]: Item",
        "[FILENOTFOUND]: a.txt", "[CLICKED]: OK",
        "detail shown",          "[METHOD]: Shown(1)",
        "[LOGGING]: off",        "100% ünïcode",
    };
    EXPECT_EQ(Messages(*log), expected);
}

TEST(Log, NewLogRewritesTheFile)
{
    {
        auto log = TBaseLog::New<TestLog>();
        log->Log(QStringLiteral("old line"));
    }
    // The first log was closed at the end of its block, and this one opens the same file, where
    // the old line must be gone.
    auto log = TBaseLog::New<TestLog>();
    EXPECT_TRUE(Messages(*log).isEmpty());
}

TEST(Log, UnwritableFolderLeavesTheLogClosed)
{
    // A file where the log folder should be.
    const QString logs = QDir::home().filePath(QStringLiteral("Documents/Trevalonics/Logs"));
    // The real folder has to go first, or the file of the same name could not be created.
    QDir(logs).removeRecursively();
    QDir().mkpath(QFileInfo(logs).absolutePath());
    QFile blocker(logs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        auto log = TBaseLog::New<TestLog>();
        EXPECT_FALSE(log->GetIsOpen());
        log->Log(QStringLiteral("dropped")); // silently skipped
        log->Flush();
    }
    // Removed once the log is gone, so that later tests can create the folder again.
    QFile::remove(logs);
}

TEST(Log, LinesFromManyThreadsNeverInterleave)
{
    auto log = TBaseLog::New<TestLog>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log->Log(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
        });
    // All writers must have finished before the file is read and the 4 times 200 lines are
    // counted.
    for (auto& th : threads)
        th.join();
    const QStringList lines = Messages(*log);
    EXPECT_EQ(lines.size(), 800);
    // Anchored at both ends, so a line that holds parts of two messages does not match.
    static const QRegularExpression whole(QStringLiteral("^thread \\d line \\d+ x{40}$"));
    for (const QString& line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

namespace {

// Returns nothing because the ASSERT macros need a void function.
void WriteFileAged(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte is written out before the time is set, since a later write would bring the
    // modification time back to the present.
    file.flush();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(LogCleaner, KeepsRecentAndTenNewestOldFiles)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // Twelve old logs, 6 to 17 days old, and recent ones that always stay.
    for (int days = 6; days <= 17; ++days)
        WriteFileAged(dir.filePath(QStringLiteral("old%1.log").arg(days)), now.addDays(-days));
    WriteFileAged(dir.filePath(QStringLiteral("recent.log")), now.addDays(-4).addSecs(60));
    WriteFileAged(dir.filePath(QStringLiteral("new.log")), now);
    // Neither this file, which has another extension, nor the log in the subfolder may be listed,
    // although both are older than every old log.
    WriteFileAged(dir.filePath(QStringLiteral("other.txt")), now.addDays(-30));
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    WriteFileAged(dir.filePath(QStringLiteral("sub/deep.log")), now.addDays(-30));

    const QStringList doomed = TLogCleaner::FilesToDeleteIn(dir.path(), now);
    // The ten newest of the old logs are those of 6 to 15 days, which leaves 16 and 17. If the two
    // recent files counted towards the ten, 14 and 15 would be listed as well.
    EXPECT_EQ(doomed, (QStringList{dir.filePath("old16.log"), dir.filePath("old17.log")}));
}

TEST(LogCleaner, CleanDeletesFromTheLogFolder)
{
    auto log = TBaseLog::New<TestLog>();
    const QString folder = QFileInfo(log->GetLogFileName()).absolutePath();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 13; ++i)
        WriteFileAged(folder + QStringLiteral("/aged%1.log").arg(i), now.addDays(-10 - i));
    ILogCleanerPtr cleaner = TLogCleanerFactory::GetObject();
    // The thirteen files are 10 to 22 days old. Ten are kept, aged0 to aged9, and aged10 to aged12
    // are left to delete.
    EXPECT_EQ(cleaner->GetFilesToDelete().size(), 3);
    cleaner->Clean();
    // Exactly ten old files remain after cleaning, so a second pass finds nothing.
    EXPECT_TRUE(cleaner->GetFilesToDelete().isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/aged12.log")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/aged9.log")));
    EXPECT_TRUE(QFile::exists(log->GetLogFileName()));
    // Removes the ten kept files, which would otherwise count in a later run. Removing one that is
    // already gone merely returns false.
    for (int i = 0; i < 13; ++i)
        QFile::remove(folder + QStringLiteral("/aged%1.log").arg(i));
}

TEST(LogCleaner, FactoryWithoutLogGivesTheNilCleaner)
{
    EXPECT_TRUE(TLogCleanerFactory::GetObject(nullptr)->GetFilesToDelete().isEmpty());
    // Callers get a cleaner that does nothing instead of a null pointer, so they need no check of
    // their own.
    EXPECT_NE(dynamic_cast<TNilLogCleaner*>(TLogCleanerFactory::GetObject(nullptr).get()), nullptr);
}
