#include "skvSessionEnd.h"

#include "skvLogger.h"
#include "skvUserSession.h"
#include "trvSysUtils.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace skv {

namespace {

constexpr std::array<int, 3> EndSignals = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends: the handler writes to [1], the event loop reads [0].
int GPipe[2] = {-1, -1};
struct sigaction GPrevious[EndSignals.size()];
// The session the exit-time save ends; null when none is watched.
TUserSession* GSession = nullptr;

extern "C" void WriteSignal(int Signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(Signal);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(GPipe[1], &byte, 1);
    errno = saved;
}

// exit() with the event loop still running: Qt ends so when the display
// connection is lost.
void EndAtExit()
{
    TUserSession* session = std::exchange(GSession, nullptr);
    if (!session || session->Ended())
        return;
    try {
        TLogger::Instance().LogError(QStringLiteral("The program is ending without closing its window (the "
                                                    "display connection lost?); saving what waits."));
        session->EndWithoutAsking();
    } catch (const std::exception& E) {
        TLogger::Instance().LogError(QStringLiteral("Could not save what waited: ") +
                                     QString::fromUtf8(E.what()));
    }
}

// Ends the session when the thread that made it ends by exit(); once main
// has returned the session is gone and it does nothing.
struct TEndAtExit
{
    TEndAtExit() = default;
    TEndAtExit(const TEndAtExit&) = delete;
    TEndAtExit& operator=(const TEndAtExit&) = delete;
    ~TEndAtExit() { EndAtExit(); }
};

QString SignalName(int Signal)
{
    switch (Signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QString::number(Signal);
    }
}

} // namespace

void RefuseWritesPastFileSizeLimit()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

TSessionEnd::TSessionEnd(TUserSession& Session) : FSession(Session)
{
    if (::pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw trv::EInOutError(QStringLiteral("Cannot make the pipe that hands signals to the program: %1")
                                   .arg(trv::SystemErrorText(errno)));
    FNotifier = std::make_unique<QSocketNotifier>(GPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { SignalArrived(); });
    struct sigaction action = {};
    action.sa_handler = &WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < EndSignals.size(); ++i)
        ::sigaction(EndSignals[i], &action, &GPrevious[i]);
    GSession = &Session;
    // Not an atexit handler: exit() destroys every static made after one was
    // registered before it runs it, and the save reaches statics made at any
    // time. The thread-local objects of the thread that calls exit() (Qt's
    // main thread) go before any static.
    thread_local const TEndAtExit endAtExit;
}

TSessionEnd::~TSessionEnd()
{
    GSession = nullptr;
    for (size_t i = 0; i < EndSignals.size(); ++i)
        ::sigaction(EndSignals[i], &GPrevious[i], nullptr);
    FNotifier.reset();
    ::close(GPipe[0]);
    ::close(GPipe[1]);
    GPipe[0] = GPipe[1] = -1;
}

void TSessionEnd::SignalArrived()
{
    unsigned char byte = 0;
    if (::read(GPipe[0], &byte, 1) != 1)
        return;
    if (FEndedBy != 0)
        return;
    FEndedBy = byte;
    // A slot: nothing raised may reach Qt.
    try {
        TLogger::Instance().LogError(
            QStringLiteral("Ending on %1: saving what waits, without asking.").arg(SignalName(FEndedBy)));
        FSession.EndWithoutAsking();
    } catch (const std::exception& E) {
        TLogger::Instance().LogError(QStringLiteral("Could not save what waited: ") +
                                     QString::fromUtf8(E.what()));
    }
    QCoreApplication::quit();
}

} // namespace skv
