#include "trvUserDataProtection.h"

#include "trvBase64ByteEncoding.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvRandomBytesFactory.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"

#include <QDir>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>

namespace trv {

namespace {

constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
const char AssociatedData[] = "trv-user-protection-v1";

struct TCtxDeleter
{
    void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxDeleter>;

// Wipes key bytes when they go out of scope.
struct TKey
{
    TByteArray Bytes;
    ~TKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

bool ReadKeyFile(const QByteArray& Path, TKey& Key)
{
    const int Fd = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return false;
    struct stat St
    {
    };
    bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == ::geteuid() &&
              (St.st_mode & 077) == 0 && St.st_size == static_cast<off_t>(KeySize);
    if (Ok) {
        Key.Bytes.assign(KeySize, 0);
        Ok = ::read(Fd, Key.Bytes.data(), KeySize) == static_cast<ssize_t>(KeySize);
    }
    ::close(Fd);
    return Ok;
}

// Writes a new key through the one save routine, owner-only from its first
// byte, and links it into place only where no key is: a key file is never
// seen half written, and two processes end with the same key (the second
// link finds the first key and both read it). Why it could not be made
// names the file and gives the system's reason.
void CreateKeyFile(const QString& FileName)
{
    try {
        MakeFolder(QFileInfo(FileName).absolutePath());
        const TKey Key{TRandomBytesFactory::GetObject()->GetRandomBytes(KeySize)};
        TFileReplacer File(FileName, sfmOwnerOnly);
        File.Write(reinterpret_cast<const char*>(Key.Bytes.data()), KeySize);
        File.CommitUnlessThere();
    } catch (const Exception&) {
        std::throw_with_nested(Exception(QStringLiteral("The per-user key could not be created")));
    }
}

bool Seal(const TKey& Key, const QByteArray& Clear, TByteArray& Sealed)
{
    Sealed = TRandomBytesFactory::GetObject()->GetRandomBytes(NonceSize);
    Sealed.resize(NonceSize + Clear.size() + TagSize);
    uint8_t* Out = Sealed.data() + NonceSize;
    TCtx Ctx(EVP_CIPHER_CTX_new());
    int Len = 0;
    int Final = 0;
    return Ctx &&
           EVP_EncryptInit_ex(Ctx.get(), EVP_aes_256_gcm(), nullptr, Key.Bytes.data(), Sealed.data()) == 1 &&
           EVP_EncryptUpdate(Ctx.get(), nullptr, &Len, reinterpret_cast<const uint8_t*>(AssociatedData),
                             sizeof(AssociatedData) - 1) == 1 &&
           EVP_EncryptUpdate(Ctx.get(), Out, &Len, reinterpret_cast<const uint8_t*>(Clear.constData()),
                             static_cast<int>(Clear.size())) == 1 &&
           EVP_EncryptFinal_ex(Ctx.get(), Out + Len, &Final) == 1 &&
           EVP_CIPHER_CTX_ctrl(Ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, Out + Clear.size()) == 1;
}

bool Open(const TKey& Key, const TByteArray& Sealed, QByteArray& Clear)
{
    if (Sealed.size() < NonceSize + TagSize)
        return false;
    const size_t CipherLen = Sealed.size() - NonceSize - TagSize;
    const uint8_t* Cipher = Sealed.data() + NonceSize;
    TByteArray Tag(Cipher + CipherLen, Cipher + CipherLen + TagSize);
    QByteArray Out(static_cast<qsizetype>(CipherLen), Qt::Uninitialized);
    TCtx Ctx(EVP_CIPHER_CTX_new());
    int Len = 0;
    int Final = 0;
    const bool Ok =
        Ctx &&
        EVP_DecryptInit_ex(Ctx.get(), EVP_aes_256_gcm(), nullptr, Key.Bytes.data(), Sealed.data()) == 1 &&
        EVP_DecryptUpdate(Ctx.get(), nullptr, &Len, reinterpret_cast<const uint8_t*>(AssociatedData),
                          sizeof(AssociatedData) - 1) == 1 &&
        EVP_DecryptUpdate(Ctx.get(), reinterpret_cast<uint8_t*>(Out.data()), &Len, Cipher,
                          static_cast<int>(CipherLen)) == 1 &&
        EVP_CIPHER_CTX_ctrl(Ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, Tag.data()) == 1 &&
        EVP_DecryptFinal_ex(Ctx.get(), reinterpret_cast<uint8_t*>(Out.data()) + Len, &Final) == 1;
    if (Ok)
        Clear = Out;
    return Ok;
}

} // namespace

const QString& TUserDataProtection::Marker()
{
    static const QString Value = QStringLiteral("$trv-protected$1$");
    return Value;
}

QString TUserDataProtection::KeyFileName()
{
    return QDir(TSpecialFolders::GetLocalAppData()).filePath(QStringLiteral("Trevalonics/Keys/user.key"));
}

bool TUserDataProtection::IsProtectedText(const QString& Stored)
{
    return Stored.startsWith(Marker());
}

QString TUserDataProtection::ProtectText(const QString& Clear)
{
    const QString FileName = KeyFileName();
    const QByteArray Path = QFile::encodeName(FileName);
    TKey Key;
    if (!ReadKeyFile(Path, Key)) {
        CreateKeyFile(FileName);
        if (!ReadKeyFile(Path, Key))
            throw Exception(QStringLiteral("The per-user key could not be read"));
    }
    TByteArray Sealed;
    if (!Seal(Key, Clear.toUtf8(), Sealed))
        throw Exception(QStringLiteral("The value could not be protected"));
    return Marker() + QString::fromLatin1(TBase64ByteEncoding::EncodeToString(Sealed));
}

bool TUserDataProtection::UnprotectText(const QString& Stored, QString& Clear)
{
    if (!IsProtectedText(Stored))
        return false;
    TKey Key;
    if (!ReadKeyFile(QFile::encodeName(KeyFileName()), Key))
        return false;
    const TByteArray Sealed = TBase64ByteEncoding::DecodeString(Stored.mid(Marker().size()).toLatin1());
    QByteArray Out;
    if (!Open(Key, Sealed, Out))
        return false;
    Clear = QString::fromUtf8(Out);
    return true;
}

} // namespace trv
