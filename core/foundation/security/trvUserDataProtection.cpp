#include "trvUserDataProtection.h"

#include "trvBase64ByteEncoding.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvRandomBytesFactory.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"
#include "trvUnreadFileKeeper.h"

#include <QDir>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// What lies at the key file's name.
enum TKeyState
{
    ksGood,
    // A key that others may read or change: it may be known, so it opens
    // what it protected but protects nothing new.
    ksOpenToOthers,
    ksMissing,
    // Not a key at all (cut short, a link, a folder, another user's):
    // set aside and replaced.
    ksUnusable,
    // The system refused the read: a fault of the disk, not of the key,
    // which stays where it is.
    ksUnreadable
};

struct TFound
{
    TKeyState State = ksMissing;
    // What is wrong with it, in words.
    QString Why;
    // The file found, so that only that very file is set aside.
    struct stat St
    {
    };
};

QString ModeText(mode_t Mode)
{
    return QString::asprintf("mode %04o", static_cast<unsigned>(Mode & 07777));
}

TFound ReadKeyFile(const QByteArray& Path, TKey& Key)
{
    TFound Found;
    const int Fd = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        const int Error = errno;
        Found.Why = Error == ELOOP ? QStringLiteral("a symbolic link") : SystemErrorText(Error);
        if (Error == ENOENT)
            return Found;
        // A link in the key's place, or a file the user may not read, is
        // the key's own fault.
        Found.State = Error == ELOOP || Error == EACCES ? ksUnusable : ksUnreadable;
        if (Found.State == ksUnusable && ::lstat(Path.constData(), &Found.St) != 0)
            Found.State = ksUnreadable;
        return Found;
    }
    Found.State = ksUnusable;
    if (::fstat(Fd, &Found.St) != 0) {
        Found.State = ksUnreadable;
        Found.Why = SystemErrorText(errno);
    } else if (!S_ISREG(Found.St.st_mode)) {
        Found.Why = QStringLiteral("not a file");
    } else if (Found.St.st_uid != ::geteuid()) {
        Found.Why = QStringLiteral("another user's");
    } else if (Found.St.st_size != static_cast<off_t>(KeySize)) {
        Found.Why = QStringLiteral("%1 bytes long, not %2").arg(Found.St.st_size).arg(KeySize);
    } else {
        Key.Bytes.assign(KeySize, 0);
        const ssize_t Read = ::read(Fd, Key.Bytes.data(), KeySize);
        if (Read != static_cast<ssize_t>(KeySize)) {
            Found.State = ksUnreadable;
            Found.Why = Read < 0 ? SystemErrorText(errno) : QStringLiteral("cut short while read");
        } else if ((Found.St.st_mode & 077) != 0) {
            Found.State = ksOpenToOthers;
            Found.Why = QStringLiteral("%1 by others, %2")
                            .arg((Found.St.st_mode & 044) != 0 ? QStringLiteral("readable")
                                                               : QStringLiteral("writable"),
                                 ModeText(Found.St.st_mode));
        } else {
            Found.State = ksGood;
        }
    }
    ::close(Fd);
    return Found;
}

// Moves the key file that was found (and only that file) to a free name
// beside it, and returns that name; empty when another maker has already
// moved it or put a new key in its place, which then stays.
QString SetAsideKeyFile(const QString& FileName, const TFound& Found)
{
    const QByteArray Path = QFile::encodeName(FileName);
    for (;;) {
        struct stat Now
        {
        };
        if (::lstat(Path.constData(), &Now) != 0 && errno == ENOENT)
            return QString();
        if (!IsSameFile(Now, Found.St))
            return QString();
        const QString Aside = TUnreadFileKeeper::FreeBackupName(FileName);
        const QByteArray To = QFile::encodeName(Aside);
        // Never over a name another maker has just taken; a file system
        // that cannot refuse that takes a plain rename.
        const bool Moved =
            ::renameat2(AT_FDCWD, Path.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0 ||
            (errno == EINVAL && ::rename(Path.constData(), To.constData()) == 0);
        const int Error = errno;
        if (Moved) {
            struct stat Kept
            {
            };
            // Another maker's new key came between the look and the move:
            // it goes back.
            if (::lstat(To.constData(), &Kept) == 0 && !IsSameFile(Kept, Found.St)) {
                if (::renameat2(AT_FDCWD, To.constData(), AT_FDCWD, Path.constData(), RENAME_NOREPLACE) == 0)
                    return QString();
            }
            // It may still open values stored with it: for the owner only.
            if (S_ISREG(Found.St.st_mode))
                ::chmod(To.constData(), S_IRUSR | S_IWUSR);
            return Aside;
        }
        if (Error == ENOENT)
            return QString();
        if (Error != EEXIST)
            throw EInOutError(QStringLiteral("Cannot rename \"%1\" to \"%2\". %3")
                                  .arg(FileName, Aside, SystemErrorText(Error)),
                              Error);
    }
}

// Writes a new key through the one save routine, owner-only from its first
// byte, and links it into place only where no key is: a key file is never
// seen half written, and two processes end with the same key (the second
// link finds the first key and both read it). A key found there that cannot
// be used is set aside only once the new one is whole on the disk. Why it
// could not be made names the file and gives the system's reason.
void CreateKeyFile(const QString& FileName, const TFound& Found, QString& Aside)
{
    try {
        MakeFolder(QFileInfo(FileName).absolutePath());
        const TKey Key{TRandomBytesFactory::GetObject()->GetRandomBytes(KeySize)};
        TFileReplacer File(FileName, sfmOwnerOnly);
        File.Write(reinterpret_cast<const char*>(Key.Bytes.data()), KeySize);
        if (Found.State == ksMissing)
            File.CommitUnlessThere();
        else
            File.CommitUnlessThere([&] { Aside = SetAsideKeyFile(FileName, Found); });
    } catch (const Exception&) {
        if (Found.State == ksMissing)
            std::throw_with_nested(Exception(QStringLiteral("The per-user key could not be created")));
        std::throw_with_nested(Exception(
            QStringLiteral("The per-user key \"%1\" cannot be used (%2), and a new one could not be "
                           "created")
                .arg(FileName, Found.Why)));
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

QString TUserDataProtection::ProtectText(const QString& Clear, QString* SetAside)
{
    const QString FileName = KeyFileName();
    const QByteArray Path = QFile::encodeName(FileName);
    TKey Key;
    const TFound Found = ReadKeyFile(Path, Key);
    if (Found.State == ksUnreadable) {
        try {
            throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, Found.Why));
        } catch (const Exception&) {
            std::throw_with_nested(Exception(QStringLiteral("The per-user key could not be read")));
        }
    }
    if (Found.State != ksGood) {
        QString Aside;
        CreateKeyFile(FileName, Found, Aside);
        // Another maker's key, or a file system that does not keep the mode
        // a key is made with.
        const TFound Made = ReadKeyFile(Path, Key);
        if (Made.State != ksGood)
            throw Exception(
                QStringLiteral("The per-user key \"%1\" cannot be used (%2)").arg(FileName, Made.Why));
        if (SetAside && !Aside.isEmpty())
            *SetAside =
                QStringLiteral("The per-user key \"%1\" could not be used (%2). It is kept as \"%3\", "
                               "and a new key is made.")
                    .arg(FileName, Found.Why, Aside);
    }
    TByteArray Sealed;
    if (!Seal(Key, Clear.toUtf8(), Sealed))
        throw Exception(QStringLiteral("The value could not be protected"));
    return Marker() + QString::fromLatin1(TBase64ByteEncoding::EncodeToString(Sealed));
}

bool TUserDataProtection::UnprotectText(const QString& Stored, QString& Clear, QString* WhyNot)
{
    if (WhyNot)
        WhyNot->clear();
    if (!IsProtectedText(Stored))
        return false;
    const QString FileName = KeyFileName();
    TKey Key;
    const TFound Found = ReadKeyFile(QFile::encodeName(FileName), Key);
    QString Why;
    if (Found.State == ksMissing) {
        Why = QStringLiteral("the per-user key \"%1\" is not there").arg(FileName);
    } else if (Found.State == ksUnusable || Found.State == ksUnreadable) {
        Why = QStringLiteral("the per-user key \"%1\" cannot be used (%2)").arg(FileName, Found.Why);
    } else {
        const TByteArray Sealed = TBase64ByteEncoding::DecodeString(Stored.mid(Marker().size()).toLatin1());
        QByteArray Out;
        if (Open(Key, Sealed, Out)) {
            Clear = QString::fromUtf8(Out);
            return true;
        }
        Why = QStringLiteral("it was protected with another per-user key than \"%1\" (one set aside, or "
                             "another user's)")
                  .arg(FileName);
    }
    if (WhyNot)
        *WhyNot = Why;
    return false;
}

} // namespace trv
