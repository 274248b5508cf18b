/*
 * Holds a Windows file type association in memory and moves it to and from HKEY_CLASSES_ROOT. Two
 * root keys take part: the extension's key, whose default value names the file type, and the file
 * type's key, which holds the name, the icon and a shell subkey with the actions. Loading and
 * saving walk these keys in the same order with one registry object that is pointed at each next
 * key, so a read or write depends on the open just before it.
 */
#include "trvFileTypeAssociation.h"

#include "trvRegistryUtils.h"

namespace trv {

namespace {

const QString DefaultIconKey = QStringLiteral("DefaultIcon");
const QString ShellKey = QStringLiteral("shell");
const QString CommandKey = QStringLiteral("Command");

} // namespace

void TFileTypeAssociation::Reset()
{
    FDefaultIcon.clear();
    FName.clear();
    FDefaultAction.clear();
    FExt.clear();
    FFileTypeName.clear();
    FActions.clear();
}

void TFileTypeAssociation::SetAction(const QString& ActionName, const QString& Command)
{
    FActions.insert(ActionName, Command);
}

void TFileTypeAssociation::Save()
{
    auto Registry = TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, FExt, okmReadWrite);
    // The empty value name addresses the key's default value, here and in the calls below.
    Registry->WriteString(QString(), FFileTypeName);
    TRegistryUtils::OpenKey(*Registry, FFileTypeName, okmReadWrite);
    Registry->WriteString(QString(), FName);
    TRegistryUtils::WriteChildKeyString(*Registry, DefaultIconKey, QString(), FDefaultIcon);
    TRegistryUtils::OpenSubkey(*Registry, ShellKey, okmReadWrite, oskmReuse);
    Registry->WriteString(QString(), FDefaultAction);
    // Registry stands at the shell key by now, so an action "open" is written to "open\Command"
    // below it.
    for (auto It = FActions.constBegin(); It != FActions.constEnd(); ++It)
        TRegistryUtils::WriteChildKeyString(*Registry, It.key() + QLatin1Char('\\') + CommandKey, QString(),
                                            It.value());
}

void TFileTypeAssociation::Load(const QString& Ext)
{
    Reset();
    // Set before the first registry access, so that Delete(Ext) still knows the extension when a
    // later step raises.
    FExt = Ext;
    auto Registry = TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, FExt, okmReadOnly);
    FFileTypeName = Registry->ReadString(QString());
    TRegistryUtils::OpenKey(*Registry, FFileTypeName, okmReadOnly);
    FName = Registry->ReadString(QString());
    FDefaultIcon = TRegistryUtils::ReadChildKeyString(*Registry, DefaultIconKey, QString());
    TRegistryUtils::OpenSubkey(*Registry, ShellKey, okmReadOnly, oskmReuse);
    FDefaultAction = Registry->ReadString(QString());
    for (const QString& Action : TRegistryUtils::GetChildKeyNames(*Registry)) {
        // Opened as a separate key object, so Registry itself stays at the shell key for the next
        // action.
        auto ActionKey = TRegistryUtils::OpenSubkey(*Registry, Action, okmReadOnly, oskmNew);
        SetAction(Action, TRegistryUtils::ReadChildKeyString(*ActionKey, CommandKey, QString()));
    }
}

void TFileTypeAssociation::Delete()
{
    // Each key is deleted only when its name is known, so an association loaded halfway loses just
    // the keys that were read.
    if (!FExt.isEmpty())
        TRegistryUtils::DeleteKey(HKEY_CLASSES_ROOT, QString(), FExt, true);
    if (!FFileTypeName.isEmpty())
        TRegistryUtils::DeleteKey(HKEY_CLASSES_ROOT, QString(), FFileTypeName, true);
}

void TFileTypeAssociation::Delete(const QString& Ext)
{
    TFileTypeAssociation Association;
    try {
        Association.Load(Ext);
    } catch (const std::exception&) {
        // What could be read is deleted all the same.
    }
    Association.Delete();
}

} // namespace trv
