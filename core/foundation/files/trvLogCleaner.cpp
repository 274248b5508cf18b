/*
 * Picks the surplus old log files in a log's folder and deletes them. The factory gives a working
 * cleaner for a log and a do-nothing one for a null pointer. Clean removes what GetFilesToDelete
 * lists, which is the static rule applied to the log's folder at the current time.
 */
#include "trvLogCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace trv {

namespace {

constexpr qint64 kMinWholeDaysOld = 5;
constexpr int kOldFilesKept = 10;

} // namespace

TLogCleaner::TLogCleaner(ILogPtr Log) : FLog(std::move(Log)) {}

QStringList TLogCleaner::FilesToDeleteIn(const QString& Folder, const QDateTime& Now)
{
    QDir dir(Folder);
    // An empty name is refused because QDir would take it as the current folder.
    if (Folder.isEmpty() || !dir.exists())
        return {};
    std::vector<TFileItem> old;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : entries) {
        const QDateTime written = info.lastModified();
        // Whole days between the two moments, as a count of full 24-hour spans.
        const qint64 wholeDays = written.secsTo(Now) / 86400;
        // A file 4 days and 23 hours old counts as 4 and is kept; so is one dated in the future.
        if (wholeDays >= kMinWholeDaysOld)
            old.push_back({info.absoluteFilePath(), written});
    }
    // Newest date first, so the files to keep stand in front: of 12 old files, indexes 10 and 11
    // go. Files of one day stay in name order.
    std::stable_sort(old.begin(), old.end(),
                     [](const TFileItem& a, const TFileItem& b) { return a.Time.date() > b.Time.date(); });
    QStringList result;
    for (size_t i = kOldFilesKept; i < old.size(); ++i)
        result.append(old[i].FileName);
    return result;
}

QStringList TLogCleaner::GetFilesToDelete() const
{
    if (!FLog)
        return {};
    const QString logFile = FLog->GetLogFileName();
    if (logFile.isEmpty())
        return {};
    return FilesToDeleteIn(QFileInfo(logFile).absolutePath(), QDateTime::currentDateTime());
}

void TLogCleaner::Clean()
{
    for (const QString& file : GetFilesToDelete())
        QFile::remove(file); // a file that cannot go is left for next time
}

ILogCleanerPtr TLogCleanerFactory::GetObject()
{
    return GetObject(HasDefaultLog() ? DefaultLog() : ILogPtr());
}

ILogCleanerPtr TLogCleanerFactory::GetObject(const ILogPtr& Log)
{
    if (Log)
        return std::make_shared<TLogCleaner>(Log);
    return std::make_shared<TNilLogCleaner>();
}

} // namespace trv
