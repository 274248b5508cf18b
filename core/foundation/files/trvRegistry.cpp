/*
 * Keeps registry-like keys and string values in INI files, one for each known root key, through
 * QSettings. An object holds its root, the path of its open key and the open and read-only flags;
 * operations make their own QSettings for the root's file, and changes are synced at once so that
 * a refused write shows in the status. A key must be opened before values can be read or written
 * or key names listed. The store folder is shared by all objects.
 */
#include "trvRegistry.h"

#include "trvSpecialFolders.h"

#include <QSettings>

namespace trv {

namespace {

// A key is a QSettings group made of its percent-encoded names (so "/" in a
// name cannot split it). The group holds the marker "k" once the key exists
// (keys may be empty) and its values as "v" followed by the encoded name.
const QString KeyMarker = QStringLiteral("k");

// The static is built on first use, so the folder can be set even while other statics are being
// initialized.
QString& StoreFolderOverride()
{
    static QString Folder;
    return Folder;
}

QString RootFileName(HKEY Root)
{
    switch (Root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT.ini");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER.ini");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE.ini");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS.ini");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG.ini");
    }
    return QStringLiteral("HKEY_UNKNOWN.ini");
}

QString Encode(const QString& Name)
{
    return QString::fromLatin1(Name.toUtf8().toPercentEncoding());
}

QString Decode(const QString& Name)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(Name.toLatin1()));
}

// Empty names are dropped, so a leading, trailing or doubled backslash changes nothing: "\A\\B\"
// gives A and B.
QStringList KeyNames(const QString& Path)
{
    return Path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString GroupOf(const QString& Path)
{
    QStringList Groups;
    for (const QString& Name : KeyNames(Path))
        Groups << Encode(Name);
    return Groups.join(QLatin1Char('/'));
}

// The value "Size" of key "A\B" is stored as "A/B/vSize". An empty name gives just "v", and values
// of the root have no group in front.
QString ValueKey(const QString& Path, const QString& Name)
{
    const QString Group = GroupOf(Path);
    const QString Key = QStringLiteral("v") + Encode(Name);
    return Group.isEmpty() ? Key : Group + QLatin1Char('/') + Key;
}

bool Exists(QSettings& Settings, const QString& Path)
{
    const QString Group = GroupOf(Path);
    // The root has no marker and counts as existing.
    return Group.isEmpty() || Settings.contains(Group + QLatin1Char('/') + KeyMarker);
}

} // namespace

TRegistry::TRegistry(HKEY RootKey) : FRootKey(RootKey) {}

TRegistry::~TRegistry() = default;

// An empty Folder brings back the default. Objects already in use follow the change, since Store
// works out the folder at each call.
void TRegistry::SetStoreFolder(const QString& Folder)
{
    StoreFolderOverride() = Folder;
}

QString TRegistry::StoreFolder()
{
    if (!StoreFolderOverride().isEmpty())
        return StoreFolderOverride();
    return TSpecialFolders::GetLocalAppData() + QStringLiteral("/Trevalonics/Registry");
}

std::unique_ptr<QSettings> TRegistry::Store() const
{
    return std::make_unique<QSettings>(StoreFolder() + QLatin1Char('/') + RootFileName(FRootKey),
                                       QSettings::IniFormat);
}

// With "A\B" open, "C" resolves to "A\B\C" and "\C" to "C"; with no key open, both start at the
// root.
QString TRegistry::Resolve(const QString& Key) const
{
    if (Key.startsWith(QLatin1Char('\\')) || !FOpen || FCurrentPath.isEmpty())
        return KeyNames(Key).join(QLatin1Char('\\'));
    return (KeyNames(FCurrentPath) + KeyNames(Key)).join(QLatin1Char('\\'));
}

void TRegistry::SetRootKey(HKEY Value)
{
    // The open path belongs to the old root's file, so it is given up with that root.
    CloseKey();
    FRootKey = Value;
}

// Key is taken from the root even when another key is open, unlike in KeyExists and DeleteKey. The
// old key is closed first, so after a failure no key is open.
bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    CloseKey();
    const QString Path = KeyNames(Key).join(QLatin1Char('\\'));
    auto Settings = Store();
    if (!Exists(*Settings, Path)) {
        if (!CanCreate)
            return false;
        QString Partial;
        // Each level gets its own marker, so creating "A\B" makes "A" exist as well.
        for (const QString& Name : KeyNames(Path)) {
            Partial = Partial.isEmpty() ? Name : Partial + QLatin1Char('\\') + Name;
            Settings->setValue(GroupOf(Partial) + QLatin1Char('/') + KeyMarker, true);
        }
        Settings->sync();
        if (Settings->status() != QSettings::NoError)
            return false;
    }
    FCurrentPath = Path;
    FOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& Key)
{
    CloseKey();
    const QString Path = KeyNames(Key).join(QLatin1Char('\\'));
    auto Settings = Store();
    if (!Exists(*Settings, Path))
        return false;
    FCurrentPath = Path;
    FOpen = true;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FOpen = false;
    FReadOnly = false;
}

bool TRegistry::KeyExists(const QString& Key) const
{
    auto Settings = Store();
    return Exists(*Settings, Resolve(Key));
}

bool TRegistry::DeleteKey(const QString& Key)
{
    const QString Path = Resolve(Key);
    const QString Group = GroupOf(Path);
    auto Settings = Store();
    // The root is refused because QSettings::remove with an empty name would clear the whole file.
    if (Group.isEmpty() || !Exists(*Settings, Path))
        return false;
    // Removing a group takes its subkeys and values with it.
    Settings->remove(Group);
    Settings->sync();
    return Settings->status() == QSettings::NoError;
}

QStringList TRegistry::GetKeyNames() const
{
    if (!FOpen)
        return {};
    auto Settings = Store();
    const QString Group = GroupOf(FCurrentPath);
    if (!Group.isEmpty())
        Settings->beginGroup(Group);
    QStringList Names;
    // The marker and the values are entries of the group, not groups, so only subkeys are listed.
    for (const QString& Child : Settings->childGroups())
        Names << Decode(Child);
    return Names;
}

bool TRegistry::ValueExists(const QString& Name) const
{
    return FOpen && Store()->contains(ValueKey(FCurrentPath, Name));
}

QString TRegistry::ReadString(const QString& Name) const
{
    if (!FOpen)
        return {};
    // A missing value also reads as the empty text; ValueExists tells the two apart.
    return Store()->value(ValueKey(FCurrentPath, Name)).toString();
}

void TRegistry::WriteString(const QString& Name, const QString& Value)
{
    auto Settings = Store();
    // A closed key, a read-only key and a failed sync all end in the exception below.
    if (FOpen && !FReadOnly) {
        Settings->setValue(ValueKey(FCurrentPath, Name), Value);
        Settings->sync();
        if (Settings->status() == QSettings::NoError)
            return;
    }
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

} // namespace trv
