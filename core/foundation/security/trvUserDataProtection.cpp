#include "trvUserDataProtection.h"

#include "trvBase64ByteEncoding.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvRandomBytesFactory.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"
#include "trvUnreadFileKeeper.h"

#include <QDir>
#include <QScopeGuard>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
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
    // Not a key at all (cut short, a link, a named pipe, a folder, another
    // user's): set aside and replaced.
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

// Called between the steps of setting a key aside and making a new one.
std::function<void()>& StepHook()
{
    static std::function<void()> Hook;
    return Hook;
}

void Step()
{
    if (StepHook())
        StepHook()();
}

QString ModeText(mode_t Mode)
{
    return QString::asprintf("mode %04o", static_cast<unsigned>(Mode & 07777));
}

// What a name that is no file leads to, in the user's words.
QString KindText(mode_t Mode)
{
    if (S_ISLNK(Mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(Mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(Mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(Mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a file");
}

// Opens what is at Path for reading without following a link and without
// waiting for a writer (a named pipe put in the file's place); -1 with errno
// set when it cannot.
int OpenNoFollow(const QByteArray& Path)
{
    return ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Looks at the name without following it, and opens only a regular file of
// this user's: anything else is told as what it is and never opened, so no
// kind of file can make the look wait.
TFound ReadKeyFile(const QByteArray& Path, TKey& Key)
{
    TFound Found;
    if (::lstat(Path.constData(), &Found.St) != 0) {
        const int Error = errno;
        Found.Why = SystemErrorText(Error);
        if (Error != ENOENT)
            Found.State = ksUnreadable;
        return Found;
    }
    Found.State = ksUnusable;
    if (!S_ISREG(Found.St.st_mode)) {
        Found.Why = KindText(Found.St.st_mode);
        return Found;
    }
    if (Found.St.st_uid != ::geteuid()) {
        Found.Why = QStringLiteral("another user's");
        return Found;
    }
    const int Fd = OpenNoFollow(Path);
    if (Fd < 0) {
        const int Error = errno;
        // A file the user may not read is the key's own fault; one that went
        // or changed kind since the look is looked at again.
        if (Error == ENOENT || Error == ELOOP || Error == ENXIO)
            return ReadKeyFile(Path, Key);
        Found.Why = SystemErrorText(Error);
        if (Error != EACCES)
            Found.State = ksUnreadable;
        return Found;
    }
    struct stat Opened
    {
    };
    if (::fstat(Fd, &Opened) != 0) {
        Found.State = ksUnreadable;
        Found.Why = SystemErrorText(errno);
    } else if (!IsSameFile(Opened, Found.St)) {
        // Replaced between the look and the open.
        ::close(Fd);
        return ReadKeyFile(Path, Key);
    } else if ((Found.St = Opened).st_size != static_cast<off_t>(KeySize)) {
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

// The Keys folder's lock, held while a key is looked at, set aside and made:
// two copies of the program that find no usable key take turns, and the
// later one finds the key the first made. It goes with the process.
class TKeysLock
{
public:
    // Not held (Why says why) when the folder cannot be opened or locked.
    explicit TKeysLock(const QString& Folder)
        : FFd(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        int Error = FFd < 0 ? errno : 0;
        while (Error == 0 && ::flock(FFd, LOCK_EX) != 0)
            if (errno != EINTR)
                Error = errno;
        if (Error != 0)
            FWhy = QStringLiteral("Cannot lock the folder \"%1\". %2").arg(Folder, SystemErrorText(Error));
    }
    ~TKeysLock()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TKeysLock(const TKeysLock&) = delete;
    TKeysLock& operator=(const TKeysLock&) = delete;

    bool Held() const { return FWhy.isEmpty(); }
    const QString& Why() const { return FWhy; }

private:
    int FFd;
    QString FWhy;
};

// Whether Path still names the very file that was found.
bool StillThere(const QByteArray& Path, const TFound& Found)
{
    struct stat Now
    {
    };
    return ::lstat(Path.constData(), &Now) == 0 && IsSameFile(Now, Found.St);
}

// Copies the key file that was found into a new file of the owner's alone
// under a free name beside it, and returns that name: its bytes never lie
// under a second name that others may read, whenever the process stops.
QString KeepOwnerOnlyCopy(const QString& FileName, const TFound& Found)
{
    const QByteArray Path = QFile::encodeName(FileName);
    const int Fd = OpenNoFollow(Path);
    struct stat Opened
    {
    };
    if (Fd < 0 || ::fstat(Fd, &Opened) != 0 || !IsSameFile(Opened, Found.St)) {
        const int Error = Fd < 0 ? errno : ENOENT;
        if (Fd >= 0)
            ::close(Fd);
        throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, SystemErrorText(Error)),
                          Error);
    }
    const auto Close = qScopeGuard([Fd] { ::close(Fd); });
    for (;;) {
        const QString Aside = TUnreadFileKeeper::FreeBackupName(FileName);
        TFileReplacer Copy(Aside, sfmOwnerOnly);
        ::lseek(Fd, 0, SEEK_SET);
        char Buffer[4096];
        for (;;) {
            const ssize_t Read = ::read(Fd, Buffer, sizeof Buffer);
            if (Read < 0 && errno == EINTR)
                continue;
            if (Read < 0) {
                const int Error = errno;
                throw EInOutError(
                    QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, SystemErrorText(Error)),
                    Error);
            }
            if (Read == 0)
                break;
            Copy.Write(Buffer, Read);
        }
        OPENSSL_cleanse(Buffer, sizeof Buffer);
        // Taken by something else meanwhile: the next free name.
        if (Copy.CommitUnlessThere(Step))
            return Aside;
    }
}

// Moves what was found at the key's name (and only that) to a free name
// beside it, and returns that name; empty when it is no longer there.
QString MoveAside(const QString& FileName, const TFound& Found)
{
    const QByteArray Path = QFile::encodeName(FileName);
    for (;;) {
        if (!StillThere(Path, Found))
            return QString();
        const QString Aside = TUnreadFileKeeper::FreeBackupName(FileName);
        const QByteArray To = QFile::encodeName(Aside);
        // Never over a name something else has just taken; a file system
        // that cannot refuse that takes a plain rename.
        if (::renameat2(AT_FDCWD, Path.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0 ||
            (errno == EINVAL && ::rename(Path.constData(), To.constData()) == 0))
            return Aside;
        const int Error = errno;
        if (Error == ENOENT)
            return QString();
        if (Error != EEXIST)
            throw EInOutError(QStringLiteral("Cannot rename \"%1\" to \"%2\". %3")
                                  .arg(FileName, Aside, SystemErrorText(Error)),
                              Error);
    }
}

// Takes the key file that was found away from its name, keeping it beside
// it, and returns the name it is kept under. A file that others may read is
// kept as a copy of the owner's alone before it leaves the name; anything
// else is moved as it is.
QString SetAsideKeyFile(const QString& FileName, const TFound& Found)
{
    const bool Ours = S_ISREG(Found.St.st_mode) && Found.St.st_uid == ::geteuid();
    if (!Ours || (Found.St.st_mode & 077) == 0 || (Found.St.st_mode & S_IRUSR) == 0) {
        const QString Aside = MoveAside(FileName, Found);
        // One that even its owner may not read cannot be copied: made the
        // owner's alone once moved.
        if (Ours && !Aside.isEmpty())
            ::chmod(QFile::encodeName(Aside).constData(), S_IRUSR | S_IWUSR);
        return Aside;
    }
    const QString Aside = KeepOwnerOnlyCopy(FileName, Found);
    Step();
    const QByteArray Path = QFile::encodeName(FileName);
    // Under the Keys folder's lock no other maker changes the name: the
    // file there is the one copied unless someone else put another.
    if (StillThere(Path, Found) && ::unlink(Path.constData()) != 0 && errno != ENOENT) {
        const int Error = errno;
        throw EInOutError(
            QStringLiteral("Cannot delete file \"%1\". %2").arg(FileName, SystemErrorText(Error)), Error);
    }
    return Aside;
}

// Inside a handler: raises what says that no key could be made in place of
// the one found, with the error being handled nested in it.
[[noreturn]] void ThrowNotMade(const QString& FileName, const TFound& Found)
{
    if (Found.State == ksMissing)
        std::throw_with_nested(Exception(QStringLiteral("The per-user key could not be created")));
    std::throw_with_nested(Exception(
        QStringLiteral("The per-user key \"%1\" cannot be used (%2), and a new one could not be created")
            .arg(FileName, Found.Why)));
}

// Writes a new key through the one save routine, owner-only from its first
// byte, and links it into place only where no key is: a key file is never
// seen half written, and nothing is written through a link at its name. A
// regular file of this user's found there is set aside only once the new key
// is whole on the disk; anything else (a link, a named pipe, a folder) is
// moved away first, as the new file must not be made through it, and comes
// back when the new key cannot be made. Why it could not be made names the
// file and gives the system's reason.
void CreateKeyFile(const QString& FileName, const TFound& Found, QString& Aside)
{
    const bool MoveFirst =
        Found.State != ksMissing && (!S_ISREG(Found.St.st_mode) || Found.St.st_uid != ::geteuid());
    try {
        if (MoveFirst) {
            Aside = MoveAside(FileName, Found);
            Step();
        }
        try {
            const TKey Key{TRandomBytesFactory::GetObject()->GetRandomBytes(KeySize)};
            TFileReplacer File(FileName, sfmOwnerOnly);
            File.Write(reinterpret_cast<const char*>(Key.Bytes.data()), KeySize);
            if (Found.State == ksMissing || MoveFirst)
                File.CommitUnlessThere(Step);
            else
                File.CommitUnlessThere([&] {
                    Step();
                    Aside = SetAsideKeyFile(FileName, Found);
                    Step();
                });
        } catch (const Exception&) {
            // What was moved away goes back where it was.
            if (MoveFirst && !Aside.isEmpty() &&
                ::renameat2(AT_FDCWD, QFile::encodeName(Aside).constData(), AT_FDCWD,
                            QFile::encodeName(FileName).constData(), RENAME_NOREPLACE) == 0)
                Aside.clear();
            throw;
        }
    } catch (const Exception&) {
        ThrowNotMade(FileName, Found);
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

void TUserDataProtection::SetStepHook(std::function<void()> Hook)
{
    StepHook() = std::move(Hook);
}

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
    TFound Found = ReadKeyFile(Path, Key);
    const auto ThrowUnreadable = [&] {
        try {
            throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, Found.Why));
        } catch (const Exception&) {
            std::throw_with_nested(Exception(QStringLiteral("The per-user key could not be read")));
        }
    };
    if (Found.State == ksUnreadable)
        ThrowUnreadable();
    if (Found.State != ksGood) {
        const QString Folder = QFileInfo(FileName).absolutePath();
        std::unique_ptr<TKeysLock> Lock;
        try {
            MakeFolder(Folder);
            Lock = std::make_unique<TKeysLock>(Folder);
            if (!Lock->Held())
                throw EInOutError(Lock->Why());
        } catch (const Exception&) {
            ThrowNotMade(FileName, Found);
        }
        // Another copy of the program may have made a new key meanwhile:
        // that one is taken.
        Found = ReadKeyFile(Path, Key);
        if (Found.State == ksUnreadable)
            ThrowUnreadable();
        if (Found.State != ksGood) {
            QString Aside;
            CreateKeyFile(FileName, Found, Aside);
            // A file system that does not keep the mode a key is made with.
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
    const QByteArray Path = QFile::encodeName(FileName);
    TKey Key;
    TFound Found = ReadKeyFile(Path, Key);
    // A key that another copy of the program is setting aside or making is
    // looked at again once that is done.
    if (Found.State != ksGood && Found.State != ksOpenToOthers) {
        const TKeysLock Lock(QFileInfo(FileName).absolutePath());
        if (Lock.Held())
            Found = ReadKeyFile(Path, Key);
    }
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
