/*
 * Packs files into one archive and unpacks them again. An archive is a fixed-size header followed,
 * for each stored file, by a fixed-size record and that file's zlib stream. The compressor gathers
 * paths through AddFile and does the work in SaveToFile. The decompressor reads the header and all
 * records in its constructor, then serves extraction from that table and the stream it keeps open.
 * The extraction calls end in ExtractEntry, which leaves the unpacking to DecompressTo and turns
 * exceptions into a false result with a stored reason.
 */
#include "trvCompress.h"

#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvSafePath.h"
#include "trvString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtEndian>

#include <exception>
#include <optional>
#include <zlib.h>

namespace trv {

Q_LOGGING_CATEGORY(lcCompress, "trv.compress")

namespace {

using namespace TrevArchive;

// Writes byte by byte, so Offset need not be aligned (the header has a 32-bit field at 9). Nothing
// here checks the range: Bytes must already hold Offset + sizeof(T) bytes.
template <typename T> void PutLE(QByteArray& Bytes, int Offset, T Value)
{
    qToLittleEndian<T>(Value, Bytes.data() + Offset);
}

template <typename T> T GetLE(const QByteArray& Bytes, int Offset)
{
    return qFromLittleEndian<T>(Bytes.constData() + Offset);
}

// clDefault, and any value without a label here, ends in zlib's own default level.
int ZlibLevel(TCompressionLevel Level)
{
    switch (Level) {
    case TCompressionLevel::clNone:
        return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest:
        return Z_BEST_SPEED;
    case TCompressionLevel::clMax:
        return Z_BEST_COMPRESSION;
    case TCompressionLevel::clDefault:
        break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// The fields are packed without padding: the one-byte flag at 8 puts the level at 9 and the second
// mark at 13. SaveToFile later overwrites the count at offset 4, so moving that field means
// changing both places, as well as the decompressor's constructor.
QByteArray HeaderBytes(int32_t NumFiles, bool HasSubfolders, TCompressionLevel Level)
{
    QByteArray header(HeaderSize, '\0');
    PutLE<int32_t>(header, 0, HeaderID1);
    PutLE<int32_t>(header, 4, NumFiles);
    header[8] = HasSubfolders ? 1 : 0;
    PutLE<int32_t>(header, 9, int32_t(Level));
    PutLE<int32_t>(header, 13, HeaderID2);
    return header;
}

// The name is stored as a length byte at 4 and its characters from 5 on; the zero fill covers what
// the name leaves unused before the sizes at 205. These offsets must match those in
// EntryFromBytes.
QByteArray EntryBytes(const TFileEntry& Entry)
{
    QByteArray record(EntrySize, '\0');
    const QByteArray name = Entry.FileName.left(MaxNameLength).toLatin1();
    PutLE<int32_t>(record, 0, Entry.ID1);
    record[4] = char(uint8_t(name.size()));
    std::copy(name.begin(), name.end(), record.begin() + 5);
    PutLE<int32_t>(record, 205, Entry.CompressedSize);
    PutLE<int32_t>(record, 209, Entry.OriginalSize);
    PutLE<int64_t>(record, 213, Entry.Position);
    PutLE<int32_t>(record, 221, Entry.ID2);
    return record;
}

TFileEntry EntryFromBytes(const QByteArray& Record)
{
    TFileEntry entry;
    entry.ID1 = GetLE<int32_t>(Record, 0);
    // The cast keeps a length above 127 from turning negative where char is signed (150 would read
    // as -106). The cap stops a length byte of up to 255 from pulling the size fields into the
    // name.
    const int length = std::min<int>(uint8_t(Record[4]), MaxNameLength);
    entry.FileName = QString::fromLatin1(Record.constData() + 5, length);
    entry.CompressedSize = GetLE<int32_t>(Record, 205);
    entry.OriginalSize = GetLE<int32_t>(Record, 209);
    entry.Position = GetLE<int64_t>(Record, 213);
    entry.ID2 = GetLE<int32_t>(Record, 221);
    return entry;
}

// The whole of Data as one zlib stream.
QByteArray ZlibCompress(const QByteArray& Data, TCompressionLevel Level)
{
    // compressBound gives the worst case, so the output always fits. compress2 takes length as the
    // room available and sets it to the bytes used, hence the truncation afterwards.
    uLongf length = compressBound(uLong(Data.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(Data.constData()), uLong(Data.size()),
                  ZlibLevel(Level)) != Z_OK)
        throw ETrevCompress(ceUnknown);
    out.truncate(qsizetype(length));
    return out;
}

// A path with "/" separators, "." and ".." resolved, for comparing.
QString CleanPath(const QString& Path)
{
    return QDir::cleanPath(NormalizePathSeparators(Path));
}

// Runs Step on the archive being written; its failure is the archive's,
// with the cause nested.
template <typename F> void ArchiveStep(F&& Step)
{
    // The order of the handlers matters: ETrevCompress is itself an Exception, so the second
    // handler alone would wrap an error that already carries its own code.
    try {
        Step();
    } catch (const ETrevCompress&) {
        throw;
    } catch (const Exception&) {
        std::throw_with_nested(ETrevCompress(ceUnableToCreateArchive));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// ETrevCompress

ETrevCompress::ETrevCompress(TCompressorError Error) : Exception(ErrorToString(Error)), FError(Error) {}

QString ETrevCompress::ErrorToString(TCompressorError Error)
{
    switch (Error) {
    case ceNone:
        return QStringLiteral("No error has occured");
    case ceUnableToCreateArchive:
        return QStringLiteral("The output archive file could not be created");
    case ceInvalidArchive:
        return QStringLiteral("The archive is not in a valid format.");
    case ceCannotOpenArchive:
        return QStringLiteral("The archive cannot be accessed");
    case ceUnableToCreateDirectory:
        return QStringLiteral("Unable to create output directory");
    case ceDuplicateSourceFile:
        return QStringLiteral("This file is already in the source file list");
    case ceNotInsideBaseDirectory:
        return QStringLiteral("This was is not contained within the specified base directory");
    case ceCannotOpenInputFile:
        return QStringLiteral("A file to be compressed can not be accessed");
    case ceCannotCreateDestinationFile:
        return QStringLiteral("Cannot create the destination file to extract to");
    // These two share the general text at the end, as does a value that has no label.
    case ceUnknown:
    case ceDecompressionError:
        break;
    }
    return QStringLiteral("An unknown error has occured");
}

// ---------------------------------------------------------------------------
// TTrevBaseCompressor

std::unique_ptr<QFile> TTrevBaseCompressor::CreateFileStream(const QString& FileName, int Mode,
                                                             TCompressorError Error)
{
    // Returns null only when an error handler chose to go on; otherwise DoError raises. Callers
    // must therefore test the result.
    auto file = std::make_unique<QFile>(FileName);
    if (file->open(QIODevice::OpenMode(Mode)))
        return file;
    DoError(Error, false);
    return nullptr;
}

void TTrevBaseCompressor::DoError(TCompressorError Error, bool ForceRaise)
{
    FLastError = Error;
    // Starting from true makes every error raise when no handler is set. A handler can clear it to
    // carry on, but ForceRaise overrides that choice.
    bool stopProcess = true;
    if (FOnError)
        FOnError(this, Error, stopProcess);
    if (stopProcess || ForceRaise)
        throw ETrevCompress(Error);
}

void TTrevBaseCompressor::DoProgress(int32_t FileNo, int32_t Total)
{
    if (FOnProgress)
        FOnProgress(FileNo, Total);
}

// ---------------------------------------------------------------------------
// TTrevCompressor

TTrevCompressor::TTrevCompressor(const QString& BaseDirectory, bool KeepSubfolders, bool RestrictAddingToBase)
    : FBaseDirectory(BaseDirectory), FKeepSubfolders(KeepSubfolders), FRestrictToBase(RestrictAddingToBase)
{}

// An empty result means "not below the base directory", or that no base is set. The added
// delimiter keeps sibling folders apart: with base "/data/a", "/data/a/x/y.txt" gives "x/y.txt",
// while "/data/ab/y.txt" gives an empty string. The base directory itself also gives an empty
// string, and the comparison is case-sensitive.
QString TTrevCompressor::RelativeToBase(const QString& Path) const
{
    if (FBaseDirectory.isEmpty())
        return {};
    const QString base = IncludeTrailingPathDelimiter(CleanPath(FBaseDirectory));
    const QString path = CleanPath(Path);
    return path.startsWith(base) && path.length() > base.length() ? path.mid(base.length()) : QString();
}

void TTrevCompressor::AddFile(const QString& FileName)
{
    // A duplicate raises even if the handler wants to go on. The check is made only in this
    // overload; the one taking a new name adds the same source again.
    if (IndexOf(FileName) >= 0)
        DoError(ceDuplicateSourceFile, true);
    QString newName = FKeepSubfolders ? RelativeToBase(FileName) : QString();
    // Falls back to the bare name when subfolders are not kept, or when the file lies outside the
    // base directory.
    if (newName.isEmpty())
        newName = ExtractFileName(FileName);
    AddFile(FileName, newName);
}

void TTrevCompressor::AddFile(const QString& FileName, const QString& NewFileName)
{
    // A path that is no existing file is passed over without an error, so FileCount may not grow
    // after a call.
    if (!QFileInfo(FileName).isFile())
        return;
    if (FRestrictToBase && !FBaseDirectory.isEmpty() && RelativeToBase(FileName).isEmpty())
        DoError(ceNotInsideBaseDirectory, true);
    // Only the names are stored. The contents are read in SaveToFile, so changes made to a file
    // until then end up in the archive.
    FFiles.push_back({FileName, NewFileName});
}

int32_t TTrevCompressor::IndexOf(const QString& FileName) const
{
    for (std::size_t i = 0; i < FFiles.size(); ++i) {
        if (SameText(FFiles[i].FileName, FileName))
            return int32_t(i);
    }
    return -1;
}

// Compares the last path part alone, so looking for "b/x.txt" finds a listed "a/x.txt". The first
// match wins.
int32_t TTrevCompressor::IndexOfJustFileName(const QString& FileName) const
{
    const QString name = ExtractFileName(FileName);
    for (std::size_t i = 0; i < FFiles.size(); ++i) {
        if (SameText(ExtractFileName(FFiles[i].FileName), name))
            return int32_t(i);
    }
    return -1;
}

void TTrevCompressor::SaveToFile(const QString& FileName)
{
    std::optional<TFileReplacer> archive;
    try {
        archive.emplace(FileName);
    } catch (const Exception&) {
        // If the handler lets processing go on, the next line raises all the same, because there
        // is nothing to write to.
        DoError(ceUnableToCreateArchive, false);
        std::throw_with_nested(ETrevCompress(ceUnableToCreateArchive));
    }
    // The count is written again at the end: skipped files get no entry.
    ArchiveStep([&] { archive->Write(HeaderBytes(0, FKeepSubfolders, CompressionLevel())); });
    int32_t written = 0;
    for (std::size_t i = 0; i < FFiles.size(); ++i) {
        const TFileToCompress& item = FFiles[i];
        // A file that vanished after it was added is dropped without an error or a progress call;
        // one that exists but cannot be read goes through DoError below.
        if (!QFileInfo(item.FileName).isFile())
            continue;
        QFile source(item.FileName);
        // Files beyond what the 32-bit size fields hold cannot be stored.
        if (source.open(QIODevice::ReadOnly) && source.size() <= INT32_MAX) {
            const QByteArray data = source.readAll();
            const QByteArray packed = ZlibCompress(data, CompressionLevel());
            // Incompressible data grows slightly when packed, so a source just under the limit can
            // still exceed the 32-bit field. This ends the whole save without asking the handler.
            if (packed.size() > INT32_MAX)
                throw ETrevCompress(ceUnknown);
            TFileEntry entry;
            // In the archive folder parts are separated by "\".
            entry.FileName = FKeepSubfolders
                                 ? QString(item.NewFileName).replace(QLatin1Char('/'), QLatin1Char('\\'))
                                 : ExtractFileName(item.NewFileName);
            entry.CompressedSize = int32_t(packed.size());
            entry.OriginalSize = int32_t(data.size());
            // Has to be taken before the record is written: the packed data begins right behind
            // it. With the device at 1000 and a record of 225 bytes, Position would be 1225.
            entry.Position = archive->Device().pos() + EntrySize;
            ArchiveStep([&] {
                archive->Write(EntryBytes(entry));
                archive->Write(packed);
            });
            ++written;
        } else {
            DoError(ceCannotOpenInputFile, false);
        }
        // Counts list positions, not stored files, so the numbers jump over a file that has
        // vanished.
        DoProgress(int32_t(i) + 1, FileCount());
    }
    QByteArray count(4, '\0');
    PutLE<int32_t>(count, 0, written);
    ArchiveStep([&] {
        // Offset 4 is the count field in HeaderBytes. It must be corrected before Commit, since
        // the header written at the start says 0 and a reader would then find no entries.
        if (!archive->Device().seek(4))
            throw EWriteError(archive->WriteFailure().isEmpty() ? archive->Device().errorString()
                                                                : archive->WriteFailure());
        archive->Write(count);
        archive->Commit();
    });
}

// ---------------------------------------------------------------------------
// TTrevDecompressor

TTrevDecompressor::TTrevDecompressor(const QString& FileName) : FFileName(FileName)
{
    if (QFileInfo(FileName).isFile())
        FFileIn = CreateFileStream(FileName, QIODevice::ReadOnly, ceCannotOpenArchive);
    else
        DoError(ceCannotOpenArchive, false);
    // The constructor cannot go on without a stream, so it raises even where DoError returned.
    if (!FFileIn)
        throw ETrevCompress(ceCannotOpenArchive);
    const QByteArray header = FFileIn->read(HeaderSize);
    // The length is tested first, because GetLE would otherwise read past the end of a short
    // header.
    if (header.size() < HeaderSize || GetLE<int32_t>(header, 0) != HeaderID1 ||
        GetLE<int32_t>(header, 13) != HeaderID2)
        throw ETrevCompress(ceInvalidArchive);
    FKeeySubdirs = header[8] != 0;
    SetCompressionLevel(TCompressionLevel(GetLE<int32_t>(header, 9)));
    ReadEntryTable(GetLE<int32_t>(header, 4));
}

TTrevDecompressor::~TTrevDecompressor() = default;

void TTrevDecompressor::ReadEntryTable(int32_t NumFiles)
{
    if (NumFiles < 0)
        throw ETrevCompress(ceInvalidArchive);
    // Records are found by walking, not through their Position: each one starts where the previous
    // one's data ends. With 225-byte records, one at 1000 holding 300 packed bytes puts the next
    // at 1525. The 64-bit offset lets the sum pass the 32-bit range.
    int64_t offset = HeaderSize;
    for (int32_t i = 0; i < NumFiles; ++i) {
        // A failed seek or a short read leaves zeros in place, so EntryFromBytes still gets a
        // record of full length to index.
        QByteArray record(EntrySize, '\0');
        if (FFileIn->seek(offset)) {
            const QByteArray got = FFileIn->read(EntrySize);
            std::copy(got.begin(), got.end(), record.begin());
        }
        const TFileEntry entry = EntryFromBytes(record);
        // Negative sizes would walk the table backwards, round one record.
        if (entry.ID1 != EntryID1 || entry.ID2 != EntryID2 || entry.CompressedSize < 0 ||
            entry.OriginalSize < 0)
            throw ETrevCompress(ceInvalidArchive);
        FFileEntries.push_back(entry);
        offset += EntrySize + int64_t(entry.CompressedSize);
    }
}

TFileEntry TTrevDecompressor::GetFileEntryAt(int32_t Index) const
{
    // Raises instead of returning false. ExtractEntry calls this inside its try block, while
    // ExtractTo tests the index beforehand.
    if (Index < 0 || Index >= FileEntryCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FFileEntries[std::size_t(Index)];
}

int32_t TTrevDecompressor::IndexOfFileName(const QString& FileName) const
{
    for (std::size_t i = 0; i < FFileEntries.size(); ++i) {
        if (SameText(FFileEntries[i].FileName, FileName))
            return int32_t(i);
    }
    return -1;
}

QString TTrevDecompressor::OutputName(int32_t Index, const QString& Directory) const
{
    // Builds the output path from the stored name, with an empty result meaning refusal. When
    // subfolders are kept, "docs\a.txt" for folder "out" becomes "out/docs/a.txt"; otherwise only
    // "a.txt" is used. A name without "\" stays whole, as lastIndexOf then gives -1 and mid starts
    // at 0.
    QString name = GetFileEntryAt(Index).FileName;
    if (!FKeeySubdirs)
        name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    // Each folder part must be a plain name: no "..", no drive, no root.
    const QStringList parts = name.split(QLatin1Char('\\'));
    for (const QString& part : parts) {
        if (!IsSafeNameElement(part))
            return {};
    }
    // An empty Directory stands for the current folder.
    const QString folder = Directory.isEmpty() ? QStringLiteral(".") : Directory;
    const QString path = IncludeTrailingPathDelimiter(folder) + parts.join(QLatin1Char('/'));
    // A dangling link would be followed when the file is written.
    const QFileInfo info(path);
    // exists() follows the link, so a link for which it is false has no target.
    if (info.isSymLink() && !info.exists())
        return {};
    return IsInsideFolder(folder, path) ? path : QString();
}

bool TTrevDecompressor::Fail(const QString& Reason)
{
    // The false result lets callers record the reason and leave in one return statement.
    FLastExtractError = Reason;
    return false;
}

bool TTrevDecompressor::Extract(int32_t Index, const QString& NewFileName)
{
    // The caller names the output file here, so the stored name and OutputName play no part.
    return ExtractEntry(Index, NewFileName);
}

bool TTrevDecompressor::Extract(const QString& FileName, const QString& NewFileName)
{
    const int32_t index = IndexOfFileName(FileName);
    if (index < 0)
        return Fail(QStringLiteral("The archive holds no entry named %1").arg(FileName));
    return ExtractEntry(index, NewFileName);
}

bool TTrevDecompressor::ExtractTo(int32_t Index, const QString& Directory)
{
    if (Index < 0 || Index >= FileEntryCount())
        return Fail(QStringLiteral("The archive holds no entry %1").arg(Index));
    const QString output = OutputName(Index, Directory);
    // OutputName gives no reason with its empty result, so the message is made here from the
    // stored name.
    if (output.isEmpty()) {
        qCWarning(lcCompress, "Refused to extract entry %d: its name leads outside the folder", Index);
        return Fail(QStringLiteral("The name of entry %1 (%2) leads outside the folder %3")
                        .arg(Index)
                        .arg(FFileEntries[std::size_t(Index)].FileName, Directory));
    }
    return ExtractEntry(Index, output);
}

bool TTrevDecompressor::ExtractTo(const QString& FileName, const QString& Directory)
{
    const int32_t index = IndexOfFileName(FileName);
    if (index < 0)
        return Fail(QStringLiteral("The archive holds no entry named %1").arg(FileName));
    return ExtractTo(index, Directory);
}

bool TTrevDecompressor::ExtractAllTo(const QString& Directory)
{
    for (int32_t i = 0; i < FileEntryCount(); ++i) {
        // Stops at the first failure and leaves the files already extracted in place. A file whose
        // overwriting was declined counts as success unless the handler also cancelled.
        if (!ExtractTo(i, Directory))
            return false;
        DoProgress(i + 1, FileEntryCount());
    }
    return true;
}

void TTrevDecompressor::ExtractAllTo(const QString& Directory, QStringList& Errors)
{
    Errors.clear();
    QString firstError;
    for (int32_t i = 0; i < FileEntryCount(); ++i) {
        if (!ExtractTo(i, Directory)) {
            Errors.append(FFileEntries[std::size_t(i)].FileName);
            // Each ExtractEntry call clears FLastExtractError, so the first reason is kept aside
            // and put back after the loop. With no failure, that leaves it empty.
            if (firstError.isEmpty())
                firstError = FLastExtractError;
        }
        DoProgress(i + 1, FileEntryCount());
    }
    FLastExtractError = firstError;
}

bool TTrevDecompressor::ExtractEntry(int32_t Index, const QString& NewFileName)
{
    FLastExtractError.clear();
    // Declared outside the try block so that the handler below can report its fields; for a bad
    // index they are still the defaults.
    TFileEntry entry;
    try {
        entry = GetFileEntryAt(Index);
        // Folders are made only for an archive that keeps subfolders.
        if (FKeeySubdirs) {
            MakeFolder(QFileInfo(NewFileName).absolutePath());
        }
        if (QFileInfo::exists(NewFileName)) {
            if (!FOnOverwriteRequest)
                return Fail(QStringLiteral("%1 exists, and nothing allows replacing it").arg(NewFileName));
            // A handler that changes neither flag allows the overwrite. Declining returns true, a
            // skip rather than a failure, and the file does not enter the log. The cancel flag
            // counts only together with a refusal.
            bool allowOverwrite = true;
            bool cancelExtract = false;
            FOnOverwriteRequest(this, NewFileName, entry, allowOverwrite, cancelExtract);
            if (!allowOverwrite)
                return cancelExtract ? Fail(QStringLiteral("Extraction cancelled at %1").arg(NewFileName))
                                     : true;
        }
        bool complete = false;
        DecompressTo(entry, NewFileName, complete);
        // Logged before the completeness test because DecompressTo keeps a short file: such a file
        // is in the log although the call returns false.
        FExtractedFiles.append(NewFileName);
        if (!complete)
            return Fail(QStringLiteral("Entry %1 (%2) gave fewer bytes than its original size of %3: %4 is "
                                       "incomplete")
                            .arg(Index)
                            .arg(entry.FileName)
                            .arg(entry.OriginalSize)
                            .arg(NewFileName));
        return true;
    } catch (const std::exception& e) {
        qCWarning(
            lcCompress, "%s",
            qUtf8Printable(QString::asprintf("Failed to extract: Index=%d, NewFileName=%s, Entry.Pos=%lld, "
                                             "Entry.CSize=%d, Entry.OSize=%d, Error=%s",
                                             Index, qUtf8Printable(NewFileName), qlonglong(entry.Position),
                                             entry.CompressedSize, entry.OriginalSize, e.what())));
        return Fail(QStringLiteral("Entry %1 (%2) could not be extracted to %3: %4")
                        .arg(Index)
                        .arg(entry.FileName, NewFileName, ExceptionMessage(e)));
    }
}

// Writes the entry's data to NewFileName through a temporary file, so a
// failure leaves no partial output and an overwritten file whole. Complete
// tells whether the length matched OriginalSize (a shorter file is kept).
void TTrevDecompressor::DecompressTo(const TFileEntry& Entry, const QString& NewFileName, bool& Complete)
{
    // Both sizes come from the archive, so they are held against the limit before the read below
    // allocates memory for the packed data.
    if (Entry.CompressedSize > FMaxEntrySize || Entry.OriginalSize > FMaxEntrySize)
        throw Exception(QStringLiteral("The entry is larger than the extraction limit"));
    if (Entry.Position < HeaderSize || Entry.Position + Entry.CompressedSize > FFileIn->size() ||
        !FFileIn->seek(Entry.Position))
        throw Exception(QStringLiteral("The entry's data lies outside the archive"));
    const QByteArray packed = FFileIn->read(Entry.CompressedSize);
    if (packed.size() != Entry.CompressedSize)
        throw Exception(QStringLiteral("The entry's data cannot be read"));

    std::optional<TFileReplacer> output;
    try {
        output.emplace(NewFileName);
    } catch (const Exception&) {
        // When the handler lets this return, the next line still raises and adds the file name, as
        // there is no output to write to.
        DoError(ceCannotCreateDestinationFile, false);
        std::throw_with_nested(Exception(QStringLiteral("Failed to create output file: ") + NewFileName));
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Exception(QStringLiteral("Cannot start decompression"));
    // Set up only after inflateInit has succeeded; from here on each way out, including the throws
    // in the loop, releases zlib's state.
    std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&zs, inflateEnd);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    int64_t total = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Each pass offers the whole chunk again, and what avail_out no longer shows as free was
        // produced. An entry of 100000 bytes comes out as 65536 and then 34464.
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        status = inflate(&zs, Z_NO_FLUSH);
        // This also catches Z_BUF_ERROR, which inflate returns when it can make no progress, for
        // example when the packed data is empty.
        if (status != Z_OK && status != Z_STREAM_END)
            throw Exception(QStringLiteral("The compressed data is corrupt"));
        const qsizetype produced = chunk.size() - qsizetype(zs.avail_out);
        total += produced;
        // More than the entry declares: stop before it fills the disk.
        if (total > Entry.OriginalSize)
            throw Exception(QStringLiteral("The entry holds more data than its recorded size"));
        output->Write(chunk.constData(), produced);
        // The input is used up without an end mark and nothing came out. An empty file does not
        // end here, as its first pass returns Z_STREAM_END.
        if (status == Z_OK && produced == 0 && zs.avail_in == 0)
            throw Exception(QStringLiteral("The compressed data ends early"));
    }
    // Reached only after Z_STREAM_END, which zlib reports once the stream's checksum has matched.
    // A throw before this point leaves an existing target as it was.
    output->Commit();
    Complete = total == Entry.OriginalSize;
}

void TTrevDecompressor::GetLog(QStringList& Items) const
{
    // Replaces what Items held. The log keeps growing over successive extractions until ClearLog
    // is called.
    Items = FExtractedFiles;
}

void TTrevDecompressor::ClearLog()
{
    FExtractedFiles.clear();
}

} // namespace trv
