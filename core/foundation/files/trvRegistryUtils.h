#pragma once

// Registry helpers that open keys in a stated mode, list and delete subkeys,
// and read or write the string values of child keys. Every TRegistry they
// return belongs to the caller. A failed open raises Exception "Failed to open
// registry key".

#include "trvRegistry.h"

#include "trvType.h"

#include <memory>

namespace trv {

enum TOpenKeyMode
{
    okmReadWrite, // created when missing
    okmReadOnly   // a missing key is a failure
};

enum TOpenSubkeyMode
{
    oskmNew,  // the subkey is opened in a new registry object
    oskmReuse // the given object moves to the subkey
};

class TRegistryUtils
{
public:
    TRegistryUtils() = delete;

    static std::unique_ptr<TRegistry> OpenKey(HKEY RootKey, const QString& Key, TOpenKeyMode OpenMode);
    static void OpenKey(TRegistry& Registry, const QString& Key, TOpenKeyMode OpenMode);
    // The registry object's current path joined with KeyName. With oskmReuse
    // the result is nullptr: the given object is the one opened.
    static std::unique_ptr<TRegistry> OpenSubkey(TRegistry& Registry, const QString& KeyName,
                                                 TOpenKeyMode OpenMode, TOpenSubkeyMode OpenSubKeyMode);
    static TStringDynArray GetChildKeyNames(const TRegistry& Registry);
    static TStringDynArray GetChildKeyNames(HKEY RootKey, const QString& Key);
    // Deletes Key below ParentKey ("" is the root); with Recursive its
    // subkeys are listed and deleted first (a missing Key then fails). A Key
    // that names no key ("" or only "\\") raises EArgumentException.
    static void DeleteKey(HKEY RootKey, const QString& ParentKey, const QString& Key, bool Recursive);
    // ValueName "" is the default value; a missing value reads as "".
    static QString ReadChildKeyString(const TRegistry& Registry, const QString& KeyName,
                                      const QString& ValueName);
    static void WriteChildKeyString(const TRegistry& Registry, const QString& KeyName,
                                    const QString& ValueName, const QString& Value);
};

} // namespace trv
