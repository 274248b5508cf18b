/*
 * Stores and fetches named entries of a zip archive through libzip. For reading, the file is
 * opened directly and each entry's size is checked before its bytes are loaded. For writing, the
 * archive exists only in memory: Write queues entries, and Commit has libzip build the archive and
 * then replaces the target file with the result. The mode is fixed at construction, and after
 * Commit has closed the archive, Read, Write and Commit are all refused.
 */
#include "gpnMapDocResourcePersist.h"

#include "trvFileReplacer.h"
#include "trvZipUtils.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace gpn {

EMapDocResourceNotFoundException::EMapDocResourceNotFoundException()
    : Exception(QStringLiteral("The specified MapDoc resource was not found"))
{}

EMapDocResourceNotFoundException::EMapDocResourceNotFoundException(const QString& EntryName)
    : Exception(QStringLiteral("The specified MapDoc resource was not found: ") + EntryName)
{}

namespace {

// A failed open leaves no archive to ask for a message, so a temporary error object is built from
// the code. The text belongs to that object and is copied before it is released.
QString ZipOpenError(int Code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, Code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

TMapDocResourcePersist::TMapDocResourcePersist(const QString& FileName, TMapDocPersistMode Mode)
    : FFileName(FileName), FMode(Mode)
{
    int code = 0;
    if (Mode == pmRead) {
        FZip = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &code);
    } else {
        // A new archive is built in memory; Commit hands its bytes to the
        // one save routine, which replaces the file only once they are all
        // on the disk.
        zip_error_t error;
        zip_error_init(&error);
        FTarget = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (FTarget)
            FZip = zip_open_from_source(FTarget, ZIP_TRUNCATE, &error);
        // On success the archive has taken over the reference to FTarget, and the extra one taken
        // here is given back by the destructor. On failure the first reference is still held here;
        // it must be freed at once, as no destructor runs when a constructor throws.
        if (FZip) {
            zip_source_keep(FTarget); // the bytes outlive zip_close
        } else if (FTarget) {
            zip_source_free(FTarget);
            FTarget = nullptr;
        }
        code = zip_error_code_zip(&error);
        zip_error_fini(&error);
    }
    if (!FZip)
        throw trv::Exception(QStringLiteral("Cannot %1 the map document \"%2\": %3")
                                 .arg(Mode == pmRead ? QStringLiteral("open") : QStringLiteral("create"),
                                      FileName, ZipOpenError(code)));
}

TMapDocResourcePersist::~TMapDocResourcePersist()
{
    // Discarding drops queued entries without writing them, so an archive that was never committed
    // disappears. Commit sets FZip to null, which keeps it from being released twice.
    if (FZip)
        zip_discard(FZip);
    if (FTarget)
        zip_source_free(FTarget);
}

QString TMapDocResourcePersist::Folder() const
{
    return QFileInfo(FFileName).absolutePath();
}

QString TMapDocResourcePersist::EntryName(const QString& Item, const QString& Name)
{
    // An empty Item selects the document's own folder, so the manifest is stored as
    // "_meta\manifest". The separator is a backslash and is part of the stored name, so changing
    // it would make existing entries impossible to find.
    return (Item.isEmpty() ? QStringLiteral("_meta") : Item) + QLatin1Char('\\') + Name;
}

void TMapDocResourcePersist::CheckMode(TMapDocPersistMode Wanted) const
{
    if (!FZip)
        throw trv::EInvalidOperation(QStringLiteral("The map document \"%1\" is closed").arg(FFileName));
    if (FMode != Wanted)
        throw trv::EInvalidOperation(
            QStringLiteral("The map document \"%1\" is open for %2")
                .arg(FFileName, FMode == pmRead ? QStringLiteral("reading") : QStringLiteral("writing")));
}

QString TMapDocResourcePersist::ZipError() const
{
    return FZip ? QString::fromUtf8(zip_strerror(FZip)) : QString();
}

QByteArray TMapDocResourcePersist::Read(const QString& Item, const QString& Name) const
{
    CheckMode(pmRead);
    const QString entry = EntryName(Item, Name);
    const int32_t index = trv::ZipFileIndexOf(FZip, entry);
    if (index < 0)
        throw EMapDocResourceNotFoundException(entry);
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip flags which fields it filled in, so the size counts only when its flag is set.
    if (zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw trv::EReadError(
            QStringLiteral("Cannot read the entry %1 of \"%2\": %3").arg(entry, FFileName, ZipError()));
    // This test has to come before the buffer is allocated, because the buffer takes its length
    // from the size the archive states.
    if (st.size > zip_uint64_t(FMaxEntrySize))
        throw trv::EReadError(QStringLiteral("The entry %1 of \"%2\" is larger than %3 bytes")
                                  .arg(entry, FFileName)
                                  .arg(FMaxEntrySize));
    zip_file_t* file = zip_fopen_index(FZip, zip_uint64_t(index), 0);
    if (!file)
        throw trv::EReadError(
            QStringLiteral("Cannot read the entry %1 of \"%2\": %3").arg(entry, FFileName, ZipError()));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = st.size ? zip_fread(file, data.data(), st.size) : 0;
    // The directory's size is what was checked: one byte more means a lie.
    char extra;
    const zip_int64_t more = zip_fread(file, &extra, 1);
    zip_fclose(file);
    // For a stated size of 10, the entry is accepted when the first read gives 10 bytes and the
    // second gives 0. Eight bytes, an eleventh byte, or a failed read, which returns -1, are all
    // refused.
    if (got != zip_int64_t(st.size) || more != 0)
        throw trv::EReadError(QStringLiteral("The entry %1 of \"%2\" is damaged").arg(entry, FFileName));
    return data;
}

QString TMapDocResourcePersist::ReadText(const QString& Item, const QString& Name) const
{
    return QString::fromUtf8(Read(Item, Name));
}

void TMapDocResourcePersist::Write(const QString& Item, const QString& Name, const QByteArray& Data)
{
    CheckMode(pmWrite);
    const QString entry = EntryName(Item, Name);
    // libzip neither copies the bytes nor reads them before zip_close, so they are held in
    // FPending until Commit has closed the archive.
    FPending.push_back(Data);
    const QByteArray& kept = FPending.back();
    zip_source_t* source = zip_source_buffer(FZip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        throw trv::EWriteError(
            QStringLiteral("Cannot add %1 to \"%2\": %3").arg(entry, FFileName, ZipError()));
    // Once added, the source belongs to the archive; only after a failure must it be freed here. A
    // name that is already present fails as well, since overwriting is not requested.
    const zip_int64_t index = zip_file_add(FZip, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw trv::EWriteError(
            QStringLiteral("Cannot add %1 to \"%2\": %3").arg(entry, FFileName, ZipError()));
    }
    zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
}

void TMapDocResourcePersist::WriteText(const QString& Item, const QString& Name, const QString& Text)
{
    Write(Item, Name, Text.toUtf8());
}

void TMapDocResourcePersist::Commit()
{
    CheckMode(pmWrite);
    const auto fail = [this](const QString& Reason) {
        throw trv::EWriteError(
            QStringLiteral("Cannot write the map document \"%1\": %2").arg(FFileName, Reason));
    };
    // The queued entries are compressed and written into FTarget at this point. A failed close
    // leaves the archive open, so its error text is fetched before the discard destroys it.
    const bool closed = zip_close(FZip) == 0;
    const QString reason = closed ? QString() : ZipError();
    if (!closed)
        zip_discard(FZip);
    FZip = nullptr;
    // The queued bytes may go only now, after libzip has finished reading them.
    FPending.clear();
    if (!closed)
        fail(reason);
    // libzip leaves no archive at all for one without entries.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(FTarget, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size == 0)
        fail(QStringLiteral("the archive has no entries"));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    // FTarget can still be read after the close because of the extra reference taken in the
    // constructor.
    bool read = zip_source_open(FTarget) == 0;
    if (read) {
        read = zip_source_read(FTarget, bytes.data(), st.size) == zip_int64_t(st.size);
        zip_source_close(FTarget);
    }
    if (!read)
        fail(QString::fromUtf8(zip_error_strerror(zip_source_error(FTarget))));
    // Reached only with the complete archive in memory, so the failures above leave an existing
    // file as it was.
    trv::ReplaceFile(FFileName, bytes);
}

} // namespace gpn
