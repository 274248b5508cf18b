/*
 * Keeps the viewer's file locations, its two saved settings and the installation settings behind
 * static methods that share one process-wide state object. Paths come from two roots: resources
 * hang off the program's folder, while the settings and places files hang off the per-user folder.
 * A load resets the shared state and fills it from the XML file, setters change memory only, and a
 * save writes the state back after making sure the per-user folder exists and is private.
 * Installation settings are read lazily and cached until another file name is set.
 */
#include "skvAppConfig.h"

#include "trvFileIO.h"
#include "trvSysUtils.h"
#include "trvUnreadFileKeeper.h"
#include "trvXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace skv {

namespace {

struct TConfigState
{
    QString WorkingPath;
    bool ShownGettingStarted = false;
    bool ClearCacheOnStartup = false;
    QString InstallSettingsFileName;
    // Null until the first successful InstallSettings() call, and again after the file name is
    // set.
    std::unique_ptr<TInstallSettings> InstallSettings;
    trv::TUnreadFileKeeper ConfigFileKeeper{QStringLiteral("settings"), QStringLiteral("Settings")};
    // Empty in normal running, which makes ForcePrivateDir use RestrictToOwner.
    TAppConfig::TRestrictFolder RestrictFolder;
    // Set and cleared together with ConfigSaveFailure, so the flag and the reason always agree.
    bool ConfigUnsaved = false;
    QString ConfigSaveFailure;
};

// A function-local static is built on the first call, so callers need not care about the order in
// which static objects are initialised.
TConfigState& State()
{
    static TConfigState state;
    return state;
}

// Gives Dir mode 0700; returns the system's reason when it cannot.
QString RestrictToOwner(const QString& Dir)
{
    if (::chmod(QFile::encodeName(Dir).constData(), S_IRWXU) == 0)
        return QString();
    return trv::SystemErrorText(errno);
}

// The system's error number for why Dir cannot be entered and listed; 0
// when it can. Opening "Dir/." needs search rights on Dir and every folder
// above it, and reading needs read rights on Dir.
int EnterAndListError(const QString& Dir)
{
    const int fd =
        ::open(QFile::encodeName(Dir + QStringLiteral("/.")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

const QString ConfigRoot = QStringLiteral("config");
const QString ShownGettingStartedName = QStringLiteral("shownGettingStarted");
const QString ClearCacheOnStartupName = QStringLiteral("clearCacheOnStartup");

} // namespace

void TAppConfig::Init()
{
    // The ".." is kept unresolved: a program in "/opt/viewer/bin" gives "/opt/viewer/bin/../".
    State().WorkingPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
}

QString TAppConfig::GetWorkingPath()
{
    // An empty path means Init has not run; Init cannot leave it empty, because it always appends
    // "/../".
    if (State().WorkingPath.isEmpty())
        Init();
    return State().WorkingPath;
}

void TAppConfig::LoadConfig(const std::function<void(const QString&)>& WhileReading)
{
    TConfigState& s = State();
    s.ShownGettingStarted = false;
    s.ClearCacheOnStartup = false;
    s.ConfigUnsaved = false;
    s.ConfigSaveFailure.clear();
    const QString fileName = GetConfigFileName();
    // Done before the existence test, so a load that finds no file also hands the keeper an empty
    // text.
    s.ConfigFileKeeper.SetUnread(fileName, QString());
    if (!QFile::exists(fileName))
        return;
    // A damaged file keeps what was read before the fault.
    s.ConfigFileKeeper.Read(fileName, [&] {
        if (WhileReading)
            WhileReading(fileName);
        const QDomDocument doc = trv::XmlLoadDocument(fileName);
        const QDomElement root = doc.documentElement();
        // Thrown inside the read callback, so well-formed XML with another root takes the same
        // path as a file that fails to parse.
        if (root.isNull() || root.tagName() != ConfigRoot)
            throw trv::EXmlDocError(QStringLiteral("\"%1\" is not a settings file: its root is not <%2>")
                                        .arg(fileName, ConfigRoot));
        // A missing element keeps the default false. An exception here also leaves the second
        // setting at false, since it is read afterwards.
        if (trv::XmlHasChild(root, ShownGettingStartedName))
            s.ShownGettingStarted = trv::StrToBool(trv::XmlReadChildText(root, ShownGettingStartedName));
        if (trv::XmlHasChild(root, ClearCacheOnStartupName))
            s.ClearCacheOnStartup = trv::StrToBool(trv::XmlReadChildText(root, ClearCacheOnStartupName));
    });
}

QString TAppConfig::SaveConfig(const std::function<void()>& BeforeWrite)
{
    QDomDocument doc = trv::XmlNewDocument(ConfigRoot);
    const QDomElement root = doc.documentElement();
    trv::XmlSetChildText(root, ShownGettingStartedName, trv::BoolToStr(State().ShownGettingStarted, true),
                         false);
    trv::XmlSetChildText(root, ClearCacheOnStartupName, trv::BoolToStr(State().ClearCacheOnStartup, true),
                         false);
    TConfigState& s = State();
    try {
        // The per-user folder may not exist yet on a first run.
        ForcePrivateDir();
    } catch (const std::exception& e) {
        // Told at the start; the settings wait for the folder as the places do.
        s.ConfigUnsaved = true;
        s.ConfigSaveFailure = QString::fromUtf8(e.what());
        // An empty result therefore does not prove that the file was written; a caller that needs
        // to know must ask ConfigUnsaved().
        return QString();
    }
    const QString fileName = GetConfigFileName();
    try {
        // Called inside the try and ahead of the save, so an exception from it is reported like a
        // failed write, with the file not yet touched.
        if (BeforeWrite)
            BeforeWrite();
        s.ConfigFileKeeper.Save(fileName, [&] { trv::XmlSaveDocument(doc, fileName); });
    } catch (const std::exception& e) {
        s.ConfigUnsaved = true;
        s.ConfigSaveFailure = QString::fromUtf8(e.what());
        return s.ConfigSaveFailure;
    }
    // Reached only once the save has returned, so an earlier failure stays on record until a write
    // succeeds.
    s.ConfigUnsaved = false;
    s.ConfigSaveFailure.clear();
    return QString();
}

bool TAppConfig::ConfigUnsaved()
{
    return State().ConfigUnsaved;
}

QString TAppConfig::ConfigSaveFailure()
{
    return State().ConfigSaveFailure;
}

QString TAppConfig::ConfigUnreadText()
{
    return State().ConfigFileKeeper.UnreadText();
}

bool TAppConfig::ShownGettingStarted()
{
    return State().ShownGettingStarted;
}

void TAppConfig::SetShownGettingStarted(bool Value)
{
    // Changes memory only; the value reaches the file at the next SaveConfig.
    State().ShownGettingStarted = Value;
}

bool TAppConfig::ClearCacheOnStartup()
{
    return State().ClearCacheOnStartup;
}

void TAppConfig::SetClearCacheOnStartup(bool Value)
{
    State().ClearCacheOnStartup = Value;
}

QString TAppConfig::GetPrivateDir()
{
    // GenericDataLocation does not include the application's name, so the subfolder is spelled out
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trevalonics/Skyrandel Viewer");
}

QString TAppConfig::PrivateDirUnreadable()
{
    const int error = EnterAndListError(GetPrivateDir());
    // Not there yet: ForcePrivateDir makes it.
    if (error == 0 || error == ENOENT)
        return QString();
    return trv::SystemErrorText(error);
}

QString TAppConfig::ForcePrivateDir()
{
    const QString dir = GetPrivateDir();
    // Told as what it is, not as a folder that cannot be made: it may well
    // be there behind a parent without search rights.
    const QString unreadable = PrivateDirUnreadable();
    if (!unreadable.isEmpty())
        throw trv::EInOutError(QStringLiteral("Cannot read the folder \"%1\": %2").arg(dir, unreadable));
    trv::MakeFolder(dir);
    // The folder holds the saved sign-in: only its owner may look inside.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Any group or other bit leads to the restriction: 0750 has group read and execute and goes
    // on, while 0700 and 0500 have none and return here unchanged.
    if (!(QFile::permissions(dir) & others))
        return dir;
    const TRestrictFolder& restrictBy = State().RestrictFolder;
    const QString why = restrictBy ? restrictBy(dir) : RestrictToOwner(dir);
    if (!why.isEmpty())
        throw trv::EInOutError(
            QStringLiteral("Cannot restrict the folder \"%1\" to its owner: %2").arg(dir, why));
    return dir;
}

// The previous function is kept and put back by the destructor, so nested scopes must end in
// reverse order of their creation.
TAppConfig::TFolderModeScope::TFolderModeScope(TRestrictFolder Restrict)
    : FPrevious(std::exchange(State().RestrictFolder, std::move(Restrict)))
{}

TAppConfig::TFolderModeScope::~TFolderModeScope()
{
    State().RestrictFolder = std::move(FPrevious);
}

QString TAppConfig::GetConfigFileName()
{
    return GetPrivateDir() + QStringLiteral("/config.xml");
}

QString TAppConfig::GetPlacesFileName()
{
    const QString name = QStringLiteral("/MyPlaces.xml");
    // After a failure the folder is examined again to tell the cases apart: an existing 0755
    // folder whose mode cannot be changed still yields the path, whereas a missing or unreadable
    // one rethrows the original error.
    try {
        return ForcePrivateDir() + name;
    } catch (const trv::EInOutError&) {
        // A folder that is there and reads but cannot be restricted (a
        // read-only file system) still holds the user's places.
        if (!QFileInfo(GetPrivateDir()).isDir() || !PrivateDirUnreadable().isEmpty())
            throw;
        return GetPrivateDir() + name;
    }
}

QString TAppConfig::GetResourceFileName(const QString& FileName)
{
    QString name = FileName;
    // Lets callers pass names with either separator: "a\b.xml" becomes "a/b.xml" under Resources.
    name.replace(u'\\', u'/');
    return GetWorkingPath() + QStringLiteral("Resources/") + name;
}

QStringList TAppConfig::GetPlaceNamesFileNames(const QString& CountryCode)
{
    return {GetResourceFileName(QStringLiteral("placenames/") + CountryCode + QStringLiteral(".xml")),
            GetResourceFileName(QStringLiteral("placenames/") + CountryCode + QStringLiteral(".shp"))};
}

QString TAppConfig::GetInstallSettingsFileName()
{
    if (!State().InstallSettingsFileName.isEmpty())
        return State().InstallSettingsFileName;
    const QString env = qEnvironmentVariable("FORECASTDESK_INSTALL_SETTINGS");
    // A variable that is set but empty counts as not set and falls through to the resource file.
    if (!env.isEmpty())
        return env;
    return GetResourceFileName(QStringLiteral("install.xml"));
}

void TAppConfig::SetInstallSettingsFileName(const QString& FileName)
{
    State().InstallSettingsFileName = FileName;
    // Drops the cache so the next InstallSettings() reads the new file. References handed out
    // earlier are invalid from here on, so set the name before anyone keeps one.
    State().InstallSettings.reset();
}

const TInstallSettings& TAppConfig::InstallSettings()
{
    TConfigState& s = State();
    // If loading throws, the pointer stays null and the next call tries the file again.
    if (!s.InstallSettings)
        s.InstallSettings = TInstallSettings::LoadFromFile(GetInstallSettingsFileName());
    return *s.InstallSettings;
}

} // namespace skv
