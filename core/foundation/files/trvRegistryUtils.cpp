#include "trvRegistryUtils.h"

namespace trv {

namespace {

QString JoinKey(const QString& Parent, const QString& Key)
{
    return Parent.isEmpty() ? Key : Parent + QLatin1Char('\\') + Key;
}

} // namespace

std::unique_ptr<TRegistry> TRegistryUtils::OpenKey(HKEY RootKey, const QString& Key, TOpenKeyMode OpenMode)
{
    auto Registry = std::make_unique<TRegistry>(RootKey);
    OpenKey(*Registry, Key, OpenMode);
    return Registry;
}

void TRegistryUtils::OpenKey(TRegistry& Registry, const QString& Key, TOpenKeyMode OpenMode)
{
    Registry.CloseKey();
    const bool Opened = OpenMode == okmReadOnly ? Registry.OpenKeyReadOnly(Key) : Registry.OpenKey(Key, true);
    if (!Opened)
        throw Exception(QStringLiteral("Failed to open registry key"));
}

std::unique_ptr<TRegistry> TRegistryUtils::OpenSubkey(TRegistry& Registry, const QString& KeyName,
                                                      TOpenKeyMode OpenMode, TOpenSubkeyMode OpenSubKeyMode)
{
    const QString Path = JoinKey(Registry.CurrentPath(), KeyName);
    if (OpenSubKeyMode == oskmReuse) {
        OpenKey(Registry, Path, OpenMode);
        return nullptr;
    }
    return OpenKey(Registry.RootKey(), Path, OpenMode);
}

TStringDynArray TRegistryUtils::GetChildKeyNames(const TRegistry& Registry)
{
    const QStringList Names = Registry.GetKeyNames();
    return TStringDynArray(Names.begin(), Names.end());
}

TStringDynArray TRegistryUtils::GetChildKeyNames(HKEY RootKey, const QString& Key)
{
    return GetChildKeyNames(*OpenKey(RootKey, Key, okmReadOnly));
}

void TRegistryUtils::DeleteKey(HKEY RootKey, const QString& ParentKey, const QString& Key, bool Recursive)
{
    // A name without any key would stand for the parent itself, and a
    // recursive delete would empty it.
    if (Key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
        throw EArgumentException(QStringLiteral("Registry key name is empty"));
    const QString Path = JoinKey(ParentKey, Key);
    if (Recursive)
        for (const QString& Child : GetChildKeyNames(RootKey, Path))
            DeleteKey(RootKey, Path, Child, true);
    auto Parent = OpenKey(RootKey, ParentKey, okmReadWrite);
    Parent->DeleteKey(Key); // a key already gone is no error here
}

QString TRegistryUtils::ReadChildKeyString(const TRegistry& Registry, const QString& KeyName,
                                           const QString& ValueName)
{
    auto Child = OpenKey(Registry.RootKey(), JoinKey(Registry.CurrentPath(), KeyName), okmReadOnly);
    return Child->ReadString(ValueName);
}

void TRegistryUtils::WriteChildKeyString(const TRegistry& Registry, const QString& KeyName,
                                         const QString& ValueName, const QString& Value)
{
    auto Child = OpenKey(Registry.RootKey(), JoinKey(Registry.CurrentPath(), KeyName), okmReadWrite);
    Child->WriteString(ValueName, Value);
}

} // namespace trv
