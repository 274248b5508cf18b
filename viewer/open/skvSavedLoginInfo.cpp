/*
 * Keeps a user name and password in one encrypted file. Save packs both into a buffer, encrypts it
 * under a new IV and writes the IV followed by the cipher text; Load reverses those steps. Both
 * need the same key, and the layout must change in both together.
 */
#include "skvSavedLoginInfo.h"

#include "skvAppConfig.h"
#include "trvEncryptor.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvRandomBytesFactory.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace skv {

namespace {

constexpr int IVSize = 16;

} // namespace

TSavedLoginInfo::TSavedLoginInfo(trv::TByteArray Key, QString FileName)
    : FKey(std::move(Key)),
      FFileName(FileName.isEmpty() ? TAppConfig::GetPrivateDir() + QStringLiteral("/sinfo.dat")
                                   : std::move(FileName))
{}

bool TSavedLoginInfo::Exists() const
{
    return QFileInfo::exists(FFileName);
}

void TSavedLoginInfo::Load()
{
    // Cleared first, so every early return below leaves both fields empty rather than holding
    // earlier values.
    FUsername.clear();
    FPassword.clear();
    QFile file(FFileName);
    if (!file.exists())
        return;
    try {
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray data = file.readAll();
        // A file of 16 bytes or fewer has no cipher text after the IV.
        if (data.size() <= IVSize)
            return;
        const trv::TByteArray iv(data.begin(), data.begin() + IVSize);
        const trv::TByteArray cipher(data.begin() + IVSize, data.end());
        const trv::TByteArray plain = trv::TEncryptorFactory::GetObject()->Decrypt(FKey, iv, cipher);
        // Two little-endian 32-bit lengths come first, 8 bytes in all.
        if (plain.size() < 8)
            return;
        const int32_t l1 = qFromLittleEndian<qint32>(plain.data());
        const int32_t l2 = qFromLittleEndian<qint32>(plain.data() + 4);
        if (l1 < 0 || l1 > MaxFieldBytes || l2 < 0 || l2 > MaxFieldBytes)
            return;
        // Lengths 3 and 2 need 13 bytes: the name at offset 8, the password at 11.
        if (size_t(8 + l1 + l2) > plain.size())
            return;
        const char* p = reinterpret_cast<const char*>(plain.data()) + 8;
        FUsername = QString::fromUtf8(p, l1);
        FPassword = QString::fromUtf8(p + l1, l2);
    } catch (const std::exception&) {
        // An unreadable login counts as none saved, so the exception ends here.
        FUsername.clear();
        FPassword.clear();
    }
}

void TSavedLoginInfo::Save()
{
    // The lengths stored are of the UTF-8 bytes, not of the characters, as Load cuts the buffer by
    // bytes.
    const QByteArray user = FUsername.toUtf8();
    const QByteArray password = FPassword.toUtf8();
    trv::TByteArray plain(size_t(8 + user.size() + password.size()));
    qToLittleEndian<qint32>(qint32(user.size()), plain.data());
    qToLittleEndian<qint32>(qint32(password.size()), plain.data() + 4);
    std::copy(user.begin(), user.end(), plain.begin() + 8);
    std::copy(password.begin(), password.end(), plain.begin() + 8 + user.size());

    const trv::TByteArray iv = trv::TRandomBytesFactory::GetObject()->GetIVBytes();
    const trv::TByteArray cipher = trv::TEncryptorFactory::GetObject()->Encrypt(FKey, iv, plain);

    const QString dir = QFileInfo(FFileName).absolutePath();
    trv::MakeFolder(dir);
    // The folder is closed to other users before the login is written; if that fails, nothing is
    // written.
    if (!QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw trv::EFCreateError(
            QStringLiteral("Cannot create file \"%1\": the folder cannot be made private").arg(FFileName));
    trv::TFileReplacer file(FFileName, trv::sfmOwnerOnly);
    // The IV goes first and unencrypted, because Load needs it to decrypt the rest.
    file.Write(reinterpret_cast<const char*>(iv.data()), qint64(iv.size()));
    file.Write(reinterpret_cast<const char*>(cipher.data()), qint64(cipher.size()));
    file.Commit();
}

void TSavedLoginInfo::Delete()
{
    FUsername.clear();
    FPassword.clear();
    QFile::remove(FFileName);
}

} // namespace skv
