#pragma once

// The registry of this platform: a tree of keys per root key, each key with
// string values (the unnamed one is its default value). Every root key is one
// QSettings file under "<local application data>/Trevalonics/Registry", so it
// belongs to the user; tests and tools may point it elsewhere. Key paths use
// "\\" between key names, may start with "\\", and compare exactly.

#include "trvSysUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace trv {

enum HKEY
{
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_CURRENT_CONFIG
};

class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

class TRegistry
{
public:
    explicit TRegistry(HKEY RootKey = HKEY_CURRENT_USER);
    ~TRegistry();

    HKEY RootKey() const { return FRootKey; }
    // Closes the current key.
    void SetRootKey(HKEY Value);
    // The open key's path from the root ("" for the root or no key).
    QString CurrentPath() const { return FCurrentPath; }
    bool HasCurrentKey() const { return FOpen; }

    // Key is a path from the root; the current key is closed first. With
    // CanCreate a missing key is created (with its missing parents).
    bool OpenKey(const QString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& Key);
    void CloseKey();

    bool KeyExists(const QString& Key) const;
    // Deletes the key with all its subkeys; false when it did not exist.
    // A path without a leading "\\" is taken below the current key.
    bool DeleteKey(const QString& Key);
    // The names of the current key's subkeys, sorted.
    QStringList GetKeyNames() const;

    bool ValueExists(const QString& Name) const;
    // "" for a missing value.
    QString ReadString(const QString& Name) const;
    // ERegistryException "Failed to set data for '<Name>'" when no key is
    // open for writing.
    void WriteString(const QString& Name, const QString& Value);

    // The folder of the root-key files; empty brings back the default.
    static void SetStoreFolder(const QString& Folder);
    static QString StoreFolder();

private:
    std::unique_ptr<QSettings> Store() const;
    QString Resolve(const QString& Key) const;

    HKEY FRootKey;
    QString FCurrentPath;
    bool FOpen = false;
    bool FReadOnly = false;
};

} // namespace trv
