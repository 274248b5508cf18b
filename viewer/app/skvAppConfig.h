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
    static void SaveConfig();
    // The words that tell the user the settings file did not read whole;
    // empty when it did.
    static QString ConfigUnreadText();

    static bool ShownGettingStarted();
    static void SetShownGettingStarted(bool Value);
    static bool ClearCacheOnStartup();
    static void SetClearCacheOnStartup(bool Value);

    // <roaming data>/Trevalonics/Skyrandel Viewer (not created).
    static QString GetPrivateDir();
    // Creates the per-user folder (mode 0700) and any missing parents; raises
    // EInOutError naming the folder when that fails. A folder that already
    // lets only its owner in keeps its mode (it may be read-only, or on a
    // file system where the mode cannot be changed).
    static QString ForcePrivateDir();
    static QString GetConfigFileName();
    // "MyPlaces.xml" in the per-user folder, which is created first.
    static QString GetPlacesFileName();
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
