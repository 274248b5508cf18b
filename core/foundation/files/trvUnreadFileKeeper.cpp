#include "trvUnreadFileKeeper.h"

#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace trv {

TUnreadFileKeeper::TUnreadFileKeeper(const QString& What, const QString& Title) : FWhat(What), FTitle(Title)
{}

void TUnreadFileKeeper::SetUnread(const QString& FileName, const QString& Reason)
{
    FUnreadFileName = Reason.isEmpty() ? QString() : FileName;
    FUnreadReason = Reason;
    FPlannedBackupFileName = Reason.isEmpty() ? QString() : FreeBackupName(FileName);
    FToldBackupFileName.clear();
}

void TUnreadFileKeeper::SetSkipped(const QString& FileName, const QStringList& Problems)
{
    SetUnread(FileName, SkippedReason(Problems));
}

QString TUnreadFileKeeper::SkippedReason(const QStringList& Problems) const
{
    constexpr qsizetype named = 3;
    // One entry's words can hold a whole attribute's value.
    constexpr qsizetype longest = 100;
    QStringList first;
    for (const QString& p : Problems.mid(0, named))
        first << (p.size() > longest ? p.left(longest) + QStringLiteral("...") : p);
    if (Problems.size() <= named)
        return first.join(QStringLiteral("; "));
    return QStringLiteral("%1 %2 were skipped; the first %3: %4")
        .arg(Problems.size())
        .arg(FWhat)
        .arg(named)
        .arg(first.join(QStringLiteral("; ")));
}

QString TUnreadFileKeeper::Read(const QString& FileName, const std::function<void()>& Read)
{
    try {
        Read();
        return QString();
    } catch (...) {
        const QString reason = Reason(std::current_exception());
        SetUnread(FileName, QFile::exists(FileName) ? reason : QString());
        return reason;
    }
}

QString TUnreadFileKeeper::UnreadText() const
{
    if (FUnreadReason.isEmpty())
        return QString();
    // The reader's own words often name the file again: the text names it once.
    QString why = FUnreadReason;
    why.replace(FUnreadFileName, QStringLiteral("the file"));
    FToldBackupFileName = FPlannedBackupFileName;
    return QStringLiteral("Your %1 could not all be read from \"%2\" (%3). "
                          "The file is left as it is, and a copy of it is kept as \"%4\" before "
                          "it is next saved.")
        .arg(FWhat, FUnreadFileName, why, FPlannedBackupFileName);
}

QString TUnreadFileKeeper::Reason(const std::exception_ptr& Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("reading it needs more memory than there is");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

void TUnreadFileKeeper::Save(const QString& FileName, const std::function<void()>& Write)
{
    const bool keepOld = !FUnreadReason.isEmpty() && FileName == FUnreadFileName && QFile::exists(FileName);
    const QString backup = keepOld ? KeepCopy(FileName) : QString();
    Write();
    if (!keepOld)
        return;
    FBackupFileName = backup;
    const QString reason = FUnreadReason;
    const bool told = !FToldBackupFileName.isEmpty() && FToldBackupFileName == backup;
    SetUnread(QString(), QString());
    if (told)
        return;
    TMsgBox::Info(QStringLiteral("Some of your %1 could not be read from \"%2\" (%3). "
                                 "The file as it was is kept as \"%4\".")
                      .arg(FWhat, FileName, reason, backup),
                  FTitle);
}

QString TUnreadFileKeeper::FreeBackupName(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString stem =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-backup");
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // A name is taken by anything there, a link to nowhere too.
    const auto taken = [](const QString& Name) {
        const QFileInfo there(Name);
        return there.exists() || there.isSymLink();
    };
    QString backup = stem + ext;
    for (int n = 2; taken(backup); ++n)
        backup = stem + QStringLiteral("-%1").arg(n) + ext;
    return backup;
}

namespace {

// Closes a descriptor with its scope.
struct TDescriptor
{
    int Fd = -1;
    ~TDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Copies what is left of Source to Fd and puts it on the disk. Empty when
// done, else why not.
QString CopyAll(QFile& Source, int Fd)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = Source.read(buffer, sizeof buffer);
        if (got < 0)
            return Source.errorString();
        if (got == 0)
            break;
        // A write the system takes in part is tried again for the rest: the
        // refusal that follows carries the reason.
        for (qint64 done = 0; done < got;) {
            const ssize_t written = ::write(Fd, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return SystemErrorText(errno);
            if (written == 0)
                return QStringLiteral("the system took %1 of %2 bytes").arg(done).arg(got);
            done += written;
        }
    }
    return ::fsync(Fd) == 0 ? QString() : SystemErrorText(errno);
}

} // namespace

QString TUnreadFileKeeper::KeepCopy(const QString& FileName, const std::function<void(const QString&)>& Taken)
{
    QFile source(FileName);
    QString backup = FreeBackupName(FileName);
    const auto refuse = [&](const QString& Why) {
        return EFCreateError(
            QStringLiteral("Cannot keep a copy of \"%1\" as \"%2\" (%3), so it was not replaced.")
                .arg(FileName, backup, Why));
    };
    if (!source.open(QIODevice::ReadOnly))
        throw refuse(source.errorString());
    // The copy is its owner's alone from the moment it exists, whatever the
    // file's own mode: a settings file may hold a password. O_EXCL neither
    // writes through a link planted at the name nor over a file made there
    // since the name was chosen; such a name is passed over.
    TDescriptor copy;
    for (int tries = 0; tries < 100; ++tries) {
        copy.Fd =
            ::open(QFile::encodeName(backup).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (copy.Fd >= 0 || errno != EEXIST)
            break;
        backup = FreeBackupName(FileName);
    }
    if (copy.Fd < 0)
        throw refuse(SystemErrorText(errno));
    if (Taken)
        Taken(backup);
    // Every byte goes through the descriptor that made the name, never by
    // the name again: whatever is put at the name meanwhile (a link) is not
    // written through. The name must still be the copy's at the end, and
    // on the disk, before the file is replaced.
    const QByteArray name = QFile::encodeName(backup);
    const auto named = [&] {
        struct stat made
        {
        };
        struct stat there
        {
        };
        return ::fstat(copy.Fd, &made) == 0 && ::lstat(name.constData(), &there) == 0 &&
               IsSameFile(made, there);
    };
    QString why =
        ::fchmod(copy.Fd, S_IRUSR | S_IWUSR) == 0 ? CopyAll(source, copy.Fd) : SystemErrorText(errno);
    if (why.isEmpty() && !named())
        why = QStringLiteral("something else took its name while it was written");
    if (why.isEmpty())
        why = SyncFolderOf(backup);
    if (!why.isEmpty()) {
        // Only the copy goes: what took its name stays.
        if (named())
            ::unlink(name.constData());
        throw refuse(why);
    }
    return backup;
}

} // namespace trv
