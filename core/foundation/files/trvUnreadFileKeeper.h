#pragma once

// A user's file that did not read whole (not XML, entries left out) must not
// be lost to the next save: that save first keeps it as it was beside it,
// "<name>-backup.<ext>" (then "-backup-2", ...), and the user is told once
// where it goes: at the start when UnreadText is shown there, else by the
// save.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace trv {

class TUnreadFileKeeper
{
public:
    // What: the file's contents in the user's words ("places"); Title: the
    // title of the box that tells the user.
    TUnreadFileKeeper(const QString& What, const QString& Title);

    // FileName did not read whole, for Reason. An empty Reason means it did
    // (or was not there).
    void SetUnread(const QString& FileName, const QString& Reason);
    const QString& UnreadReason() const { return FUnreadReason; }
    const QString& UnreadFileName() const { return FUnreadFileName; }
    // FileName was read without the entries Problems names, one text each
    // ("place 3: Invalid Place Node"); none: it read whole. Many are summed
    // up as their number and the first few, each cut short: a box lays its
    // whole text out at once, and a file of a few hundred kilobytes can
    // hold a hundred thousand entries.
    void SetSkipped(const QString& FileName, const QStringList& Problems);
    // The reason SetSkipped gives.
    QString SkippedReason(const QStringList& Problems) const;

    // Runs Read, which reads FileName. Whatever Read raises (an error of
    // ours, a failed allocation, anything else) stays here: the file counts
    // as unread with the reason in words, unless it is not there (nothing to
    // keep). A file read at start must never stop the start. Returns what
    // Read raised in words, empty when it ran through.
    QString Read(const QString& FileName, const std::function<void()>& Read);
    // The words that tell the user the file did not read whole, naming it,
    // saying why and naming the copy the next save keeps; empty when it
    // did. Asking for them counts as telling the user: the save then says
    // nothing more, unless the copy had to go under another name.
    QString UnreadText() const;
    // The user is told of this file by other means than this object (the
    // start of the program names it, through another reader of the same
    // file): the save then says nothing more, unless the copy had to go
    // under another name than that text named.
    void MarkToldElsewhere() { FToldBackupFileName = FPlannedBackupFileName; }
    // An exception's cause in words.
    static QString Reason(const std::exception_ptr& Error);

    // Runs Write, which replaces FileName. When FileName is the file that did
    // not read whole and it is still there, it is first copied to a backup
    // (EFCreateError naming both when that fails; Write then does not run),
    // and once Write has succeeded the user is told, with the reason and the
    // backup's name, unless UnreadText already named it. Write's errors
    // pass on; the backup is then kept again by the next save.
    void Save(const QString& FileName, const std::function<void()>& Write);

    // The backup the last save made (empty when none was needed).
    const QString& BackupFileName() const { return FBackupFileName; }

    // Copies FileName to the first free backup name beside it and returns
    // that name. The copy is made readable and writable by its owner only
    // (mode 0600) from the moment it exists, whatever the file's own mode,
    // is written only through the descriptor that made it, and is on the
    // disk, with its name, before this returns. EFCreateError naming both
    // files and why when the copy fails, or when its name no longer leads
    // to it; no part of it is left. Taken, when given, runs once the name
    // is the copy's and before a byte is copied: what another program could
    // do to the name then.
    static QString KeepCopy(const QString& FileName,
                            const std::function<void(const QString& Backup)>& Taken = nullptr);
    // The first backup name beside FileName that nothing has, not even a
    // link to nowhere.
    static QString FreeBackupName(const QString& FileName);

private:
    QString FWhat;
    QString FTitle;
    QString FUnreadFileName;
    QString FUnreadReason;
    QString FBackupFileName;
    // The copy the next save makes, as UnreadText names it.
    QString FPlannedBackupFileName;
    // The backup name UnreadText gave the user (empty: not told yet).
    mutable QString FToldBackupFileName;
};

} // namespace trv
