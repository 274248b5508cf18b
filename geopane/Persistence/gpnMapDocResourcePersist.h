#pragma once

// The archive of a map document: a zip file holding the manifest and the
// layers' binary resources, each entry named "folder\name".
//
// Documents come from outside, so every entry is read against a cap on its
// inflated size. Writing never touches an existing document until Commit:
// the archive is built in memory and handed to trv::ReplaceFile, so a
// refused write (a full disk) leaves the old file byte for byte and nothing
// beside it; an archive dropped without Commit leaves the old file too.

#include "trvSysUtils.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>

struct zip;
struct zip_source;

namespace gpn {

enum TMapDocPersistMode
{
    pmRead,
    pmWrite
};

enum TMapDocExternalResourcePolicy
{
    erpKeepExternal,
    erpEmbedIfPossible
};

class EMapDocResourceNotFoundException : public trv::Exception
{
public:
    EMapDocResourceNotFoundException();
    // Names the entry that was looked for.
    explicit EMapDocResourceNotFoundException(const QString& EntryName);
};

class TMapDocResourcePersist
{
public:
    static constexpr int64_t DefaultMaxEntrySize = 512 * 1024 * 1024;
    static constexpr int64_t DefaultMaxGridCells = 64 * 1024 * 1024;

    // Opens FileName for reading, or starts a new archive for FileName.
    // Raises with the file name and libzip's reason when it cannot.
    TMapDocResourcePersist(const QString& FileName, TMapDocPersistMode Mode);
    // Discards an archive being written that was not committed.
    ~TMapDocResourcePersist();
    TMapDocResourcePersist(const TMapDocResourcePersist&) = delete;
    TMapDocResourcePersist& operator=(const TMapDocResourcePersist&) = delete;

    const QString& FileName() const { return FFileName; }
    TMapDocPersistMode Mode() const { return FMode; }
    // The largest inflated size an entry may have; larger entries are
    // refused before they are read.
    int64_t MaxEntrySize() const { return FMaxEntrySize; }
    void SetMaxEntrySize(int64_t Value) { FMaxEntrySize = Value; }
    // The most cells (rows x columns) an embedded grid may have.
    int64_t MaxGridCells() const { return FMaxGridCells; }
    void SetMaxGridCells(int64_t Value) { FMaxGridCells = Value; }
    // The folder of the document, against which linked file names resolve.
    QString Folder() const;

    // An empty Item means the folder "_meta". A missing entry raises
    // EMapDocResourceNotFoundException.
    QByteArray Read(const QString& Item, const QString& Name) const;
    QString ReadText(const QString& Item, const QString& Name) const;
    // Adds a deflated entry.
    void Write(const QString& Item, const QString& Name, const QByteArray& Data);
    void WriteText(const QString& Item, const QString& Name, const QString& Text);
    // Writes the archive and puts it in place of FileName; EWriteError naming
    // the file and the system's reason when it cannot.
    void Commit();

    static QString EntryName(const QString& Item, const QString& Name);

private:
    void CheckMode(TMapDocPersistMode Wanted) const;
    QString ZipError() const;

    QString FFileName;
    TMapDocPersistMode FMode;
    zip* FZip = nullptr;
    // The archive being written, in memory.
    zip_source* FTarget = nullptr;
    int64_t FMaxEntrySize = DefaultMaxEntrySize;
    int64_t FMaxGridCells = DefaultMaxGridCells;
    // Entry data stays alive until the archive is written.
    std::deque<QByteArray> FPending;
};

} // namespace gpn
