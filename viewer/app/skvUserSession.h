#pragma once

// The one owner of what the user's files need while the program runs: the
// per-user lock, the places and settings whose save failed and that wait
// to be saved, and the ways out of the program. Exit, the close button, a
// session's end (a signal, the display gone), Clear Cache's restart and the
// retries all go through it, so that no way out forgets the lock or what
// waits.
//
// What waits is tried again every RetryInterval, as the lock is when the
// start could not take it: once the disk has room it is saved without a
// further change. Once the session has ended (a session's end, or a restart
// that started the new copy) this copy holds no lock and saves nothing: the
// files are the new copy's.

#include "trvEventList.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace skv {

class TAppModel;
class TInstanceLock;

class TUserSession
{
public:
    struct TOptions
    {
        // Runs when another copy holds the lock and a restart waits for it.
        std::function<void()> WhileAnotherCopyRuns;
        // How often the lock not taken at the start, and what waits unsaved,
        // are tried again (tests shorten it).
        std::chrono::milliseconds RetryInterval{5000};
    };
    // Tells the user of a failure that is not theirs to answer (the
    // controller's error box): Text, Title, Detail.
    using TReport = std::function<void(const QString& Text, const QString& Title, const QString& Detail)>;

    // How long a restart ("-delay") waits for the copy it replaces to end.
    static constexpr std::chrono::seconds RestartLockWait{30};
    // What the user hears when the per-user folder cannot be written, for
    // Why (the system's words).
    static QString UnsavedText(const QString& Why);
    // What the user hears when the per-user folder cannot be entered or
    // read, for Why.
    static QString UnreadableText(const QString& Why);
    // What a start refused because another copy runs says.
    static const QString AlreadyRunningText;
    // What a start says that was to take over the lock of a copy on another
    // computer (Host; empty when the lock file does not say) and found that
    // copy still holding FileName.
    static QString HolderStillRunsText(const QString& FileName, const QString& Host);
    // What a start says that could not make the lock file FileName, for Why
    // (the system's words).
    static QString LockNotMadeText(const QString& FileName, const QString& Why);
    // What a copy says that found another holding the lock file FileName
    // when it came to take it late.
    static QString LockTakenByAnotherText(const QString& FileName);
    // What closing asks when the changes in Failed (one text each) could
    // not be saved.
    static QString UnsavedOnClosingText(const QStringList& Failed);
    // Asks the user whether to take over a lock held by a copy this computer
    // cannot look for; true on Yes.
    static bool AskToTakeOverLock(const QString& FileName, const QString& Host);

    explicit TUserSession(TOptions Options);
    ~TUserSession();
    TUserSession(const TUserSession&) = delete;
    TUserSession& operator=(const TUserSession&) = delete;

    // Takes the per-user lock at the start (waiting for the copy it replaces
    // when Restart). What the user must hear of goes to Notes. False when
    // the start ends (another copy holds the lock; told in a box).
    bool Start(bool Restart, QStringList& Notes);
    // The places of Model are saved behind the lock, and a failed save of
    // them waits for the retry; Report tells the user when another copy has
    // taken the lock.
    void Attach(TAppModel& Model, TReport Report);

    // The per-user lock; null when the per-user folder cannot be read.
    TInstanceLock* InstanceLock() const { return FLock.get(); }
    // Runs while the lock is not taken or something waits unsaved (never
    // without a lock, nor once another copy holds it).
    const QTimer& RetryTimer() const { return FRetryTimer; }
    // Whether the places or the settings wait unsaved.
    bool SomethingWaits() const;
    // Whether the session has ended: no lock, nothing saved.
    bool Ended() const { return FEnded; }

    // The settings saved behind the lock: why not, naming the file (empty
    // when saved, or when the per-user folder cannot be made: the start told
    // that, and they wait for the retry).
    QString SaveSettings();
    // Exit and the close button: saves what waits; when that fails the user
    // chooses (a box over BoxParent) to try again, to close without saving,
    // or to stay. True when the program may close.
    bool SaveBeforeClosing(QWidget* BoxParent);
    // A session's end: saves what waits without asking, logs what could not
    // be saved with its reason, and lets go of the lock. The session ends.
    void EndWithoutAsking();

    enum THandOver
    {
        hoStayed,      // the user chose to stay: nothing started
        hoStartFailed, // the new copy did not start: the lock is held again
        hoStarted,     // the new copy started: the session has ended
    };
    // Clear Cache's restart: saves what waits (asking as closing does), lets
    // go of the lock, and runs StartNewCopy, which says whether it started.
    THandOver HandOver(QWidget* BoxParent, const std::function<bool()>& StartNewCopy);

private:
    // Before every save of the places and settings: the lock is held, or
    // what raises says why not. Tells the user once when another copy holds
    // it now.
    void HoldLockBeforeSave();
    // The retry timer's tick: takes the lock when it was not taken, then
    // saves what waits.
    void Retry();
    // Starts the retry timer when something waits or the lock is not held;
    // stops it otherwise.
    void UpdateRetry();
    // Tries once to save what waits; the texts and causes of what failed.
    void SaveWhatWaits(QStringList& Failed, QStringList& Causes);

    TOptions FOptions;
    std::unique_ptr<TInstanceLock> FLock;
    TAppModel* FModel = nullptr;
    TReport FReport;
    trv::TEventSubscription FPlacesSaveFailedSub;
    QTimer FRetryTimer;
    // The lock is to be taken late (the start could not make its file).
    bool FLockPending = false;
    bool FToldLockTaken = false;
    bool FEnded = false;
};

} // namespace skv
