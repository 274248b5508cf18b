#pragma once

// Where the viewer's files live, and its two persistent settings.

#include "skvInstallSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace skv {

class TAppConfig
{
public:
    TAppConfig() = delete;

    // The folder above the program's own folder, with a closing "/". Run
    // once at start (GetWorkingPath runs it when nobody has).
    static void Init();
    static QString GetWorkingPath();

    // Reads / writes "config.xml" of the per-user folder; never raise. A
    // file that does not read whole (whatever the read raises) leaves the
    // values it did not reach at their defaults, and is kept as it was by
    // the next save. WhileReading runs inside the read with the file's name
    // (tests raise there).
    static void LoadConfig(const std::function<void(const QString&)>& WhileReading = {});
    // Returns why the file could not be written, naming it, for the caller
    // to tell under ConfigNotSavedText (the old file then stays as it was).
    // Empty when it was written, and when the per-user folder cannot be
    // made at all: the start has told that. Either failure leaves the
    // settings unsaved (ConfigUnsaved), for a later save. BeforeWrite runs once the folder is there; what it
    // raises fails the save (the per-user lock not held).
    static QString SaveConfig(const std::function<void()>& BeforeWrite = {});
    // Whether the last save failed: the settings of this run are not those
    // of the file until a save goes. A load clears it.
    static bool ConfigUnsaved();
    // Why the last save failed, naming the file or folder; empty after one
    // that went.
    static QString ConfigSaveFailure();
    static QString ConfigNotSavedText() { return QStringLiteral("Your settings could not be saved."); }
    // The words that tell the user the settings file did not read whole;
    // empty when it did.
    static QString ConfigUnreadText();

    static bool ShownGettingStarted();
    static void SetShownGettingStarted(bool Value);
    static bool ClearCacheOnStartup();
    static void SetClearCacheOnStartup(bool Value);

    // <roaming data>/Trevalonics/Skyrandel Viewer (not created).
    static QString GetPrivateDir();
    // Why the per-user folder cannot be entered and listed (a folder of mode
    // 0600, a parent without search rights), in the system's words
    // ("Permission denied"); empty when it can, or is not there yet.
    static QString PrivateDirUnreadable();
    // Creates the per-user folder and any missing parents, and lets only its
    // owner in (mode 0700): it holds the saved sign-in. Raises EInOutError
    // naming the folder, and why, when it cannot be read (as
    // PrivateDirUnreadable says), made or restricted (a read-only file
    // system, a folder of another user): what would be written there is then
    // not written. A folder that already lets
    // only its owner in keeps its mode (it may be read-only, or on a file
    // system where the mode cannot be changed).
    static QString ForcePrivateDir();
    static QString GetConfigFileName();
    // "MyPlaces.xml" in the per-user folder, which is created first as
    // ForcePrivateDir does; raises as it does when the folder cannot be made.
    // A folder that is there and reads but cannot be restricted is taken as
    // it is: the places it holds are read whatever its mode (saving them
    // still needs ForcePrivateDir).
    static QString GetPlacesFileName();

    // Lets only the owner into the folder Dir (mode 0700); returns why it
    // could not, in the system's words, or nothing when it did.
    using TRestrictFolder = std::function<QString(const QString& Dir)>;
    // While it lives, ForcePrivateDir restricts the per-user folder through
    // Restrict instead of the system's call. Tests stand in this way for a
    // file system that refuses a mode, as a read-only one does, which a test
    // run by the superuser cannot otherwise meet.
    class TFolderModeScope
    {
    public:
        explicit TFolderModeScope(TRestrictFolder Restrict);
        ~TFolderModeScope();
        TFolderModeScope(const TFolderModeScope&) = delete;
        TFolderModeScope& operator=(const TFolderModeScope&) = delete;

    private:
        TRestrictFolder FPrevious;
    };
    // <working path>/Resources/<FileName> (need not exist).
    static QString GetResourceFileName(const QString& FileName);
    static QStringList GetPlaceNamesFileNames(const QString& CountryCode);

    // The installation settings file: the command-line option
    // "-install-settings FILE", else the environment variable
    // FORECASTDESK_INSTALL_SETTINGS, else the resource file "install.xml".
    static QString GetInstallSettingsFileName();
    // Main() passes the option's value here.
    static void SetInstallSettingsFileName(const QString& FileName);
    // The settings of that file, read on first use (EInstallSettingsError
    // when it cannot be read).
    static const TInstallSettings& InstallSettings();
};

} // namespace skv
