#pragma once

#include "trvFormat.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QFile;

namespace trv {

// The diagnostic log. Library code writes to it only when HasDefaultLog() is
// true and the log is enabled (and verbose, for detail lines); writing a
// line does not test Enabled itself.
//
// Every message is written as given: outside text never acts as a format.
// The ...Fmt helpers format a fixed pattern of the program first.
class ILog
{
public:
    virtual ~ILog() = default;

    virtual bool GetIsOpen() const = 0;
    virtual QString GetLogFileName() const = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual void SetVerbose(bool Value) = 0;
    virtual bool GetEnabled() const = 0;
    virtual bool GetVerbose() const = 0;
    virtual void Log(const QString& Message) = 0;
    virtual void Method(const QString& Message) = 0;
    virtual void Method(const QString& Message, const QStringList& Params) = 0;
    virtual void Method(const QString& Message, const QStringList& Params, const void* Object) = 0;
    virtual void MethodVerbose(const QString& Message) = 0;
    virtual void MethodVerbose(const QString& Message, const QStringList& Params) = 0;
    virtual void MethodVerbose(const QString& Message, const QStringList& Params, const void* Object) = 0;
    virtual void LogVerbose(const QString& Message) = 0;
    virtual void Error(const QString& Message) = 0;
    virtual void Warning(const QString& Message) = 0;
    virtual void UserSelected(const QString& Item) = 0;
    virtual void UnableToFind(const QString& Item) = 0;
    virtual void Clicked(const QString& Name) = 0;
    virtual void Flush() = 0;

    template <typename... Args> void LogFmt(const char* Pattern, const Args&... args)
    {
        Log(Format(Pattern, args...));
    }
    template <typename... Args> void LogVerboseFmt(const char* Pattern, const Args&... args)
    {
        LogVerbose(Format(Pattern, args...));
    }
    template <typename... Args> void ErrorFmt(const char* Pattern, const Args&... args)
    {
        Error(Format(Pattern, args...));
    }
};

using ILogPtr = std::shared_ptr<ILog>;

// A log file "<documents>/Trevalonics/Logs/<name> (<program>).log", rewritten
// by every new log of the same name and program. A program derives from it,
// supplies GetLogName and creates it with New<T>(); the first file log
// created becomes the process default (held weakly: a destroyed log is never
// handed out).
class TBaseLog : public ILog, public std::enable_shared_from_this<TBaseLog>
{
public:
    template <typename T, typename... A> static std::shared_ptr<T> New(A&&... args)
    {
        auto log = std::make_shared<T>(std::forward<A>(args)...);
        log->Open();
        return log;
    }

    TBaseLog();
    ~TBaseLog() override;

    virtual QString GetLogName() const = 0;

    bool GetIsOpen() const override;
    QString GetLogFileName() const override;
    void SetEnabled(bool Value) override;
    void SetVerbose(bool Value) override;
    bool GetEnabled() const override { return FEnabled; }
    bool GetVerbose() const override { return FVerbose; }
    void Log(const QString& Message) override;
    void Method(const QString& Message) override;
    void Method(const QString& Message, const QStringList& Params) override;
    void Method(const QString& Message, const QStringList& Params, const void* Object) override;
    void MethodVerbose(const QString& Message) override;
    void MethodVerbose(const QString& Message, const QStringList& Params) override;
    void MethodVerbose(const QString& Message, const QStringList& Params, const void* Object) override;
    void LogVerbose(const QString& Message) override;
    void Error(const QString& Message) override;
    void Warning(const QString& Message) override;
    void UserSelected(const QString& Item) override;
    void UnableToFind(const QString& Item) override;
    void Clicked(const QString& Name) override;
    void Flush() override;

private:
    void Open();

    std::unique_ptr<QFile> FWriter;
    mutable std::mutex FLock;
    bool FEnabled = false;
    bool FVerbose = false;
};

// The log that does nothing.
class TNullLog : public ILog
{
public:
    bool GetIsOpen() const override { return false; }
    QString GetLogFileName() const override { return {}; }
    void SetEnabled(bool) override {}
    void SetVerbose(bool) override {}
    bool GetEnabled() const override { return false; }
    bool GetVerbose() const override { return false; }
    void Log(const QString&) override {}
    void Method(const QString&) override {}
    void Method(const QString&, const QStringList&) override {}
    void Method(const QString&, const QStringList&, const void*) override {}
    void MethodVerbose(const QString&) override {}
    void MethodVerbose(const QString&, const QStringList&) override {}
    void MethodVerbose(const QString&, const QStringList&, const void*) override {}
    void LogVerbose(const QString&) override {}
    void Error(const QString&) override {}
    void Warning(const QString&) override {}
    void UserSelected(const QString&) override {}
    void UnableToFind(const QString&) override {}
    void Clicked(const QString&) override {}
    void Flush() override {}
};

// The process default file log, or the do-nothing log when there is none.
ILogPtr DefaultLog();
bool HasDefaultLog();

} // namespace trv
