/*
 * Keeps the user's places and settings behind a per-user lock: takes it at the start, asks for it
 * again before a save, and retries on a timer what could not be saved. Start comes before Attach,
 * since the model gets its before-save hook only when a lock object exists. HoldLockBeforeSave
 * raises to stop a save, and UpdateRetry decides from the shared flags whether the timer runs.
 * Closing, a session's end and a restart save first; the last two then release the lock and set
 * the ended flag, which refuses later saves behind the lock.
 */
#include "skvUserSession.h"

#include "skvAppConfig.h"
#include "skvAppModel.h"
#include "skvInstanceLock.h"
#include "skvLogger.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QLockFile>

namespace skv {

QString TUserSession::UnsavedText(const QString& Why)
{
    // The two-string arg fills both places in one pass, so a folder name that itself contains "%2"
    // is not filled in a second time.
    return QStringLiteral("Your folder \"%1\" cannot be written (%2). Skyrandel Viewer runs, but downloaded "
                          "data is kept only until it closes, and your places and settings are not saved "
                          "while the folder cannot be written.")
        .arg(TAppConfig::GetPrivateDir(), Why);
}

QString TUserSession::UnreadableText(const QString& Why)
{
    return QStringLiteral("Your folder \"%1\" cannot be read (%2). Skyrandel Viewer runs without the places, "
                          "settings and downloaded data it holds, and nothing you change will be saved.")
        .arg(TAppConfig::GetPrivateDir(), Why);
}

const QString TUserSession::AlreadyRunningText = QStringLiteral(
    "Skyrandel Viewer is already running.\n\n"
    "Please use the window that is open: a second copy would write over its places and settings.");

QString TUserSession::HolderStillRunsText(const QString& FileName, const QString& Host)
{
    const QString where = Host.isEmpty() ? QStringLiteral("on another computer")
                                         : QStringLiteral("on the computer \"%1\"").arg(Host);
    return QStringLiteral(
               "Skyrandel Viewer is still running %1 with your files: it still holds the lock "
               "file \"%2\".\n\n"
               "Please close it there, then start Skyrandel Viewer here again. This copy ends now.")
        .arg(where, FileName);
}

QString TUserSession::LockNotMadeText(const QString& FileName, const QString& Why)
{
    return QStringLiteral(
               "Skyrandel Viewer could not make its lock file \"%1\" (%2), which keeps a second "
               "copy from writing over your places and settings. It runs, and saves them as soon as "
               "it can make that file; until then they are not saved. If another copy has started "
               "by then, this one saves nothing.")
        .arg(FileName, Why);
}

QString TUserSession::LockTakenByAnotherText(const QString& FileName)
{
    return QStringLiteral(
               "Another copy of Skyrandel Viewer has started with your files and holds the lock file "
               "\"%1\".\n\nThis window saves nothing from now on: please close it and use the "
               "other one.")
        .arg(FileName);
}

QString TUserSession::UnsavedOnClosingText(const QStringList& Failed)
{
    return Failed.join(QLatin1Char(' ')) +
           QStringLiteral(
               "\n\nIf you close Skyrandel Viewer now, your changes are lost. Mend the cause below "
               "(free some space on the disk, say) and try again, or close without saving.");
}

// Start hands this to the lock as its OnHolderNotFound callback. Any answer but Yes counts as a
// refusal to take the lock over.
bool TUserSession::AskToTakeOverLock(const QString& FileName, const QString& Host)
{
    const QString holder = Host.isEmpty()
                               ? QStringLiteral("The lock file \"%1\" does not say which copy of Skyrandel "
                                                "Viewer holds it.")
                                     .arg(FileName)
                               : QStringLiteral("The lock file \"%1\" was left by a copy of Skyrandel Viewer "
                                                "on the computer \"%2\".")
                                     .arg(FileName, Host);
    return trv::TMsgBox::YesNo(
               holder + QStringLiteral("\n\nIf no copy of the program is running there with your files, "
                                       "this one can take the lock over. Start anyway?"),
               "Skyrandel Viewer") == trv::IDYES;
}

TUserSession::TUserSession(TOptions Options) : FOptions(std::move(Options))
{
    // Only the interval is set here; UpdateRetry starts the timer once there is something to
    // retry.
    FRetryTimer.setInterval(FOptions.RetryInterval);
    QObject::connect(&FRetryTimer, &QTimer::timeout, [this] {
        // A timer's slot: nothing raised here may reach Qt.
        try {
            Retry();
        } catch (const std::exception& E) {
            TLogger::Instance().LogError(QStringLiteral("Could not save what waited: ") +
                                         QString::fromUtf8(E.what()));
        }
    });
}

// Defined here because deleting the lock through unique_ptr needs the complete TInstanceLock,
// which the header only declares. It saves nothing itself: EndWithoutAsking or SaveBeforeClosing
// must have run by then.
TUserSession::~TUserSession() = default;

// True leaves one of three states: no lock object (folder unreadable), a lock object with
// FLockPending set (folder or lock file not made), or the lock held. Only a lock held elsewhere
// gives false.
bool TUserSession::Start(bool Restart, QStringList& Notes)
{
    // Nothing there can be read or made, the lock file included: that is told
    // once, as what it is, and what follows from it (no places, no lock, no
    // stored base data) is not told again.
    const QString unreadable = TAppConfig::PrivateDirUnreadable();
    // Returning before FLock is made keeps it null, and that null is what later tells Attach to
    // set no hook and UpdateRetry never to start the timer.
    if (!unreadable.isEmpty()) {
        TLogger::Instance().LogError(
            QStringLiteral("The user folder \"%1\" cannot be read (%2); starting without it.")
                .arg(TAppConfig::GetPrivateDir(), unreadable));
        Notes << UnreadableText(unreadable);
        return true;
    }
    QString folderProblem;
    try {
        // A failure is kept rather than acted on at once, because the lock object must exist
        // before the start can go on with the lock pending.
        TAppConfig::ForcePrivateDir();
    } catch (const std::exception& E) {
        folderProblem = QString::fromUtf8(E.what());
    }
    // Made whatever the folder: every save first takes the lock through it.
    FLock = std::make_unique<TInstanceLock>(TInstanceLock::UserFileName());
    // Both callbacks are set before TryLock, which is the call that may need them.
    FLock->OnBusy = FOptions.WhileAnotherCopyRuns;
    FLock->OnHolderNotFound = &TUserSession::AskToTakeOverLock;
    if (!folderProblem.isEmpty()) {
        // Nothing can be saved there by either copy until the folder can be
        // made; a save then takes the lock first, and so does the retry, so
        // that a second copy started by then is refused.
        TLogger::Instance().LogError("Could not lock the user folder; starting without it. " + folderProblem);
        Notes << UnsavedText(folderProblem);
        FLockPending = true;
        UpdateRetry();
        return true;
    }
    // A restart waits up to 30 s (30000 ms) for the old copy to let go; a plain start tries once
    // with no wait, so a second copy is refused at once.
    if (FLock->TryLock(Restart ? std::chrono::milliseconds(RestartLockWait) : std::chrono::milliseconds(0)))
        return true;
    // LockFailedError is QLockFile's word for a lock held by someone else. Other errors mean the
    // file could not be made, and those fall through to a start with the lock pending.
    if (FLock->Error() == QLockFile::LockFailedError) {
        // A lock of another computer the user chose to keep was told in
        // the question; every other refusal is told here.
        const QString text = FLock->HolderStillHolds()
                                 ? HolderStillRunsText(FLock->FileName(), FLock->HolderHost())
                                 : AlreadyRunningText;
        TLogger::Instance().LogError(
            QStringLiteral("Not started: another copy holds the lock file \"%1\"%2.")
                .arg(FLock->FileName(),
                     FLock->HolderHost().isEmpty()
                         ? QString()
                         : QStringLiteral(" on the computer \"%1\"").arg(FLock->HolderHost())));
        // The box is left out in one case only: the user was asked about the holder and it was not
        // found still holding, so the refusal was the user's own answer.
        if (!FLock->AskedAboutHolder() || FLock->HolderStillHolds())
            trv::TMsgBox::Error(text, "Skyrandel Viewer");
        return false;
    }
    QString why = FLock->WhyNotMade();
    if (why.isEmpty())
        why = QStringLiteral("its cause is not known");
    TLogger::Instance().LogError(
        QStringLiteral("Could not make the lock file \"%1\" (%2); starting without it.")
            .arg(FLock->FileName(), why));
    Notes << LockNotMadeText(FLock->FileName(), why);
    // A second copy started once the file can be made must find it held.
    FLockPending = true;
    UpdateRetry();
    return true;
}

// Model is kept as a plain pointer and its hook captures this object, so each must stay alive
// while the other may still use it. Call it after Start: with FLock still null the hook would be
// left out and the places saved without the lock.
void TUserSession::Attach(TAppModel& Model, TReport Report)
{
    FModel = &Model;
    FReport = std::move(Report);
    if (FLock)
        Model.SetBeforeSave([this] { HoldLockBeforeSave(); });
    // A failed save anywhere in the model starts the retry timer through this event, without the
    // caller having to ask for it.
    FPlacesSaveFailedSub =
        Model.OnPlacesSaveFailed().Add([this](TAppModel*, const QString&) { UpdateRetry(); });
}

bool TUserSession::SomethingWaits() const
{
    return (FModel && FModel->PlacesUnsaved()) || TAppConfig::ConfigUnsaved();
}

// Returning lets the save go on; raising stops it. FLock is used unchecked, so a caller must first
// know it is not null, as Attach, SaveSettings and Retry do.
void TUserSession::HoldLockBeforeSave()
{
    if (FEnded)
        throw trv::EInOutError(
            QStringLiteral("This copy of Skyrandel Viewer has let go of the lock file \"%1\" "
                           "and saves nothing more.")
                .arg(FLock->FileName()));
    try {
        FLock->HoldBeforeSave();
        // Reached only when the lock is held, so a failed try leaves the flag set and the timer
        // goes on trying.
        FLockPending = false;
    } catch (const trv::EInOutError& E) {
        // Refused means another copy has the lock for good as far as this one goes, so the timer
        // stops. Later saves still raise, but the flag keeps the user from being told at each of
        // them.
        if (FLock->Refused() && !FToldLockTaken) {
            FToldLockTaken = true;
            FRetryTimer.stop();
            TLogger::Instance().LogError(E.Message());
            if (FReport)
                FReport(LockTakenByAnotherText(FLock->FileName()), QStringLiteral("Skyrandel Viewer"),
                        QString());
        }
        // Raised again even after the user was told: swallowing it would let the save write over
        // the other copy's files.
        throw;
    }
}

void TUserSession::UpdateRetry()
{
    // Without a lock (a folder that cannot be read) nothing is saved behind
    // one: the start said nothing will be, and nothing is tried again.
    const bool needed = FLock && !FEnded && !FLock->Refused() && (FLockPending || SomethingWaits());
    // A timer already running is left alone, since start() would begin its interval anew: with
    // saves failing every 2 s and a 5 s interval, the retry would never come.
    if (!needed)
        FRetryTimer.stop();
    else if (!FRetryTimer.isActive())
        FRetryTimer.start();
}

void TUserSession::Retry()
{
    if (FEnded)
        return;
    // The pending lock comes first, folder before lock, and a failure of either skips the saves
    // until the next tick.
    if (FLock && FLockPending) {
        try {
            TAppConfig::ForcePrivateDir();
            HoldLockBeforeSave();
        } catch (const std::exception&) {
            // Not yet (the start told why), or never (told).
            UpdateRetry();
            return;
        }
        TLogger::Instance().LogError(
            QStringLiteral("Took the lock file \"%1\" late; saving what waited.").arg(FLock->FileName()));
    }
    // The texts are dropped here, so a disk that stays full does not bring a box at each tick.
    // What failed still counts as waiting, and UpdateRetry keeps the timer going for it.
    QStringList failed;
    QStringList causes;
    SaveWhatWaits(failed, causes);
    UpdateRetry();
}

QString TUserSession::SaveSettings()
{
    const QString why =
        FLock ? TAppConfig::SaveConfig([this] { HoldLockBeforeSave(); }) : TAppConfig::SaveConfig();
    // Run after success as well as failure: a save that worked may have been the last thing the
    // timer was waiting for.
    UpdateRetry();
    return why;
}

// The two lists grow together, one cause for each text. Places and settings are tried
// independently, so a failure of the first does not keep the second from being saved.
void TUserSession::SaveWhatWaits(QStringList& Failed, QStringList& Causes)
{
    if (FModel && FModel->PlacesUnsaved() && !FModel->TrySavePlacesDb()) {
        Failed << TAppModel::PlacesNotSavedText();
        Causes << FModel->PlacesSaveFailure();
    }
    if (TAppConfig::ConfigUnsaved()) {
        SaveSettings();
        // The state is asked again instead of using SaveSettings' answer, which may be empty
        // although the settings still wait, as when the folder cannot be made.
        if (TAppConfig::ConfigUnsaved()) {
            Failed << TAppConfig::ConfigNotSavedText();
            Causes << TAppConfig::ConfigSaveFailure();
        }
    }
}

bool TUserSession::SaveBeforeClosing(QWidget* BoxParent)
{
    // Told when it came to it: this copy saves nothing. An ended session
    // has nothing of its own left to save.
    if (FEnded || (FLock && FLock->Refused()))
        return true;
    // Each round starts with empty lists and tries only what still waits. If places and settings
    // both fail and the second try saves the places, the next box names the settings alone.
    for (;;) {
        QStringList failed;
        QStringList causes;
        SaveWhatWaits(failed, causes);
        if (failed.isEmpty())
            return true;
        trv::TMsgBoxRequest box{UnsavedOnClosingText(failed), QStringLiteral("Skyrandel Viewer"),
                                trv::MB_YESNOCANCEL | trv::MB_ICONWARNING, BoxParent,
                                causes.join(QLatin1Char('\n'))};
        box.Captions = {{trv::IDYES, QStringLiteral("Try Again")},
                        {trv::IDNO, QStringLiteral("Close Without Saving")}};
        const uint32_t answer = trv::TMsgBox::Show(box);
        if (answer == trv::IDNO) {
            TLogger::Instance().LogError(QStringLiteral("Closed without saving: ") +
                                         causes.join(QLatin1Char(' ')));
            return true;
        }
        // Cancel, or a box that could not be shown: the window stays, and
        // the changes with it.
        if (answer != trv::IDYES)
            return false;
    }
}

// May be called more than once, by a signal and again at exit, say: FEnded makes the later calls
// do nothing.
void TUserSession::EndWithoutAsking()
{
    if (FEnded)
        return;
    if (!FLock || !FLock->Refused()) {
        QStringList failed;
        QStringList causes;
        SaveWhatWaits(failed, causes);
        if (!failed.isEmpty())
            TLogger::Instance().LogError(QStringLiteral("Ended without saving: ") +
                                         causes.join(QLatin1Char(' ')));
    }
    // Set only after the save, because HoldLockBeforeSave raises once it is true. The lock goes
    // last, so that no other copy can take it while this one is still writing.
    FEnded = true;
    FRetryTimer.stop();
    if (FLock && FLock->IsLocked())
        FLock->Unlock();
}

// Closing without saving counts as leave to go on, so the restart then proceeds with the changes
// lost; only a choice to stay ends it before the lock is touched.
TUserSession::THandOver TUserSession::HandOver(QWidget* BoxParent, const std::function<bool()>& StartNewCopy)
{
    if (!SaveBeforeClosing(BoxParent))
        return hoStayed;
    // The new copy takes the lock at its start; nothing is written after.
    const bool locked = FLock && FLock->IsLocked();
    if (locked)
        FLock->Unlock();
    // Set before StartNewCopy runs, so that a save set off meanwhile is refused instead of taking
    // the lock back from the new copy.
    FEnded = true;
    FRetryTimer.stop();
    if (StartNewCopy())
        return hoStarted;
    // The new copy did not start, so this one goes on: saves are allowed again and the timer
    // restarts if something waits. The lock is taken back only if it was held before.
    FEnded = false;
    if (locked && !FLock->TryLock())
        TLogger::Instance().LogError(
            QStringLiteral("Could not take the lock \"%1\" again").arg(FLock->FileName()));
    UpdateRetry();
    return hoStartFailed;
}

} // namespace skv
