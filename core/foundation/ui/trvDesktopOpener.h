#pragma once

// An address handed to the desktop's opener program (xdg-open), and the
// opener's own answer: whether it opened the address.
//
// QDesktopServices::openUrl answers true as soon as the opener has started,
// so a machine with xdg-open but no browser set up never learns that the
// page did not open. Here the opener runs as a child process and its exit
// status is the answer: 0 taken; any other status, a crash or a failed start
// refused. An opener still running after Wait has handed the address to a
// program that runs in the foreground (the generic xdg-open waits for the
// browser it starts): taken. It goes on running unheard, and ends with the
// application at the latest. Without the opener program on the search path
// the address goes to QDesktopServices::openUrl, whose answer is final at
// once.
//
// Open never waits for the opener: the answer comes once, on the calling
// (main) thread, at once when it is final at once and otherwise from the
// event loop, when the opener exits or Wait has passed. The answer shows
// nothing: its caller tells the user. Main thread only.

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <vector>

namespace trv {

class TDesktopOpener
{
public:
    // True when the address was taken.
    using TAnswer = std::function<void(bool Taken)>;

    TDesktopOpener() = default;
    // Openers still running are ended (their answers are not given).
    ~TDesktopOpener();
    TDesktopOpener(const TDesktopOpener&) = delete;
    TDesktopOpener& operator=(const TDesktopOpener&) = delete;

    // The opener program's name ("xdg-open").
    const QString& Program() const { return FProgram; }
    void SetProgram(const QString& Value) { FProgram = Value; }
    // The folders searched for the program; empty (the default): those of
    // the PATH environment variable.
    const QStringList& SearchPath() const { return FSearchPath; }
    void SetSearchPath(const QStringList& Value) { FSearchPath = Value; }
    // How long the opener's exit is awaited (10 s).
    std::chrono::milliseconds Wait() const { return FWait; }
    void SetWait(std::chrono::milliseconds Value) { FWait = Value; }

    // Hands Url to the opener; Answer (may be empty) hears whether it was
    // taken, as described above.
    void Open(const QUrl& Url, TAnswer Answer);
    // The openers still running, heard or not.
    int Running() const;

    // The program's own opener.
    static TDesktopOpener& Default();

private:
    QString FProgram = QStringLiteral("xdg-open");
    QStringList FSearchPath;
    std::chrono::milliseconds FWait{10000};
    std::vector<QPointer<QProcess>> FProcesses;
};

} // namespace trv
