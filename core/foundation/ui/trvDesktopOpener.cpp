#include "trvDesktopOpener.h"

#include "trvAppExceptionHandler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcDesktopOpener, "trv.desktopopener")

// The answer of one hand-over, given once: the opener's exit, its failed
// start and the end of the wait may all come.
struct TPendingAnswer
{
    TDesktopOpener::TAnswer Answer;
    bool Given = false;

    void Give(bool Taken)
    {
        if (Given)
            return;
        Given = true;
        if (!Answer)
            return;
        // Called from Qt's signal code, which an exception must not reach.
        try {
            Answer(Taken);
        } catch (const std::exception& E) {
            qCWarning(lcDesktopOpener)
                << "The answer to an address handed to the desktop failed:" << E.what();
        }
    }
};

} // namespace

TDesktopOpener::~TDesktopOpener()
{
    for (const QPointer<QProcess>& p : FProcesses) {
        if (!p)
            continue;
        p->disconnect();
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
        delete p.data();
    }
}

void TDesktopOpener::Open(const QUrl& Url, TAnswer Answer)
{
    auto pending = std::make_shared<TPendingAnswer>();
    pending->Answer = std::move(Answer);
    const QString program = FSearchPath.isEmpty() ? QStandardPaths::findExecutable(FProgram)
                                                  : QStandardPaths::findExecutable(FProgram, FSearchPath);
    if (program.isEmpty()) {
        pending->Give(QDesktopServices::openUrl(Url));
        return;
    }
    // Owned by the application, so that an opener still running after this
    // object has gone ends with the application at the latest.
    auto* process = new QProcess(QCoreApplication::instance());
    FProcesses.erase(std::remove(FProcesses.begin(), FProcesses.end(), nullptr), FProcesses.end());
    FProcesses.emplace_back(process);
    process->setProgram(program);
    // A local file as its path, which every opener takes.
    process->setArguments({Url.isLocalFile() ? Url.toLocalFile() : Url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QString name = FProgram;
    QObject::connect(process, &QProcess::finished, process,
                     [pending, process, name](int Code, QProcess::ExitStatus Status) {
                         const bool taken = Status == QProcess::NormalExit && Code == 0;
                         // The address may carry a token: only the opener's status is logged.
                         if (!taken && !pending->Given)
                             qCWarning(lcDesktopOpener).noquote()
                                 << name
                                 << (Status == QProcess::NormalExit
                                         ? QStringLiteral("refused the address with status %1").arg(Code)
                                         : QStringLiteral("crashed"));
                         pending->Give(taken);
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [pending, process, name](QProcess::ProcessError E) {
            if (E != QProcess::FailedToStart)
                return;
            qCWarning(lcDesktopOpener).noquote() << name << "could not be started:" << process->errorString();
            pending->Give(false);
            process->deleteLater();
        });
    QTimer::singleShot(FWait, process, Guarded(process, [pending] { pending->Give(true); }));
    process->start();
}

int TDesktopOpener::Running() const
{
    return int(std::count_if(FProcesses.begin(), FProcesses.end(), [](const QPointer<QProcess>& P) {
        return P && P->state() != QProcess::NotRunning;
    }));
}

TDesktopOpener& TDesktopOpener::Default()
{
    static TDesktopOpener opener;
    return opener;
}

} // namespace trv
