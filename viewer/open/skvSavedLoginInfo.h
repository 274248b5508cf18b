#pragma once

// The user name and password the user asked to keep, enciphered in
// "sinfo.dat" of the per-user folder: a 16-byte random vector, then AES-128
// CBC of two 32-bit lengths and the two UTF-8 texts, zero padded.

#include "trvType.h"

#include <QString>

namespace skv {

class TSavedLoginInfo
{
public:
    // Key: the installation's 16-byte sign-in key. FileName: "sinfo.dat" of
    // the per-user folder unless given. Reads nothing.
    explicit TSavedLoginInfo(trv::TByteArray Key, QString FileName = QString());

    const QString& FileName() const { return FFileName; }
    const QString& Username() const { return FUsername; }
    void SetUsername(const QString& Value) { FUsername = Value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }

    bool Exists() const;
    // Both fields empty when the file is missing, damaged or foreign.
    void Load();
    // Replaces the file (mode 0600, folder 0700); raises EFCreateError
    // naming the file and the reason when it cannot be written.
    void Save();
    // Empties both fields and deletes the file, ignoring a failure.
    void Delete();

    // The longest user name or password (in UTF-8 bytes) that reads back.
    static constexpr int32_t MaxFieldBytes = 100;

private:
    trv::TByteArray FKey;
    QString FFileName;
    QString FPassword;
    QString FUsername;
};

} // namespace skv
