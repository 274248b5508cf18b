#pragma once

#include "trvLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace trv {

// Deletes old log files from the folder of a log.
class ILogCleaner
{
public:
    virtual ~ILogCleaner() = default;
    virtual QStringList GetFilesToDelete() const = 0;
    virtual void Clean() = 0;
};

using ILogCleanerPtr = std::shared_ptr<ILogCleaner>;

struct TFileItem
{
    QString FileName;
    QDateTime Time;
};

// Keeps every log written in the last four days and the ten most recent of
// the older ones; the rest of the "*.log" files of the folder go.
class TLogCleaner : public ILogCleaner
{
public:
    explicit TLogCleaner(ILogPtr Log);
    QStringList GetFilesToDelete() const override;
    void Clean() override;

    // The same rule at a given moment and folder (for tests and callers
    // without a log).
    static QStringList FilesToDeleteIn(const QString& Folder, const QDateTime& Now);

private:
    ILogPtr FLog;
};

class TNilLogCleaner : public ILogCleaner
{
public:
    QStringList GetFilesToDelete() const override { return {}; }
    void Clean() override {}
};

class TLogCleanerFactory
{
public:
    TLogCleanerFactory() = delete;
    // A cleaner of the default file log, or one that does nothing.
    static ILogCleanerPtr GetObject();
    static ILogCleanerPtr GetObject(const ILogPtr& Log);
};

} // namespace trv
