#pragma once

// The system's own archive format: a 17-byte header, then per file a 225-byte
// entry record followed by the file's content as one zlib stream. All
// integers are little-endian. Entry names are one byte per character
// (Latin-1 here), at most 200, with "\\" between folder parts.

#include "trvSysUtils.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace trv {

enum TCompressorError
{
    ceNone,
    ceUnknown,
    ceUnableToCreateArchive,
    ceInvalidArchive,
    ceCannotOpenArchive,
    ceUnableToCreateDirectory,
    ceDecompressionError,
    ceDuplicateSourceFile,
    ceNotInsideBaseDirectory,
    ceCannotOpenInputFile,
    ceCannotCreateDestinationFile
};

// The level stored in the header: none (zlib 0), fastest (1), zlib's
// default, maximum (9). Scoped, as the colour constants of trvColor.h hold
// the names clNone and clDefault in the same namespace.
enum class TCompressionLevel : int32_t
{
    clNone,
    clFastest,
    clDefault,
    clMax
};

class ETrevCompress : public Exception
{
public:
    explicit ETrevCompress(TCompressorError Error);
    TCompressorError Error() const { return FError; }
    static QString ErrorToString(TCompressorError Error);

private:
    TCompressorError FError;
};

namespace TrevArchive {
constexpr int32_t HeaderID1 = 2835;
constexpr int32_t HeaderID2 = 122;
constexpr int32_t EntryID1 = 2725;
constexpr int32_t EntryID2 = 2801;
constexpr int HeaderSize = 17;
constexpr int EntrySize = 225;
constexpr int MaxNameLength = 200;
} // namespace TrevArchive

struct TFileEntry
{
    int32_t ID1 = TrevArchive::EntryID1;
    QString FileName;
    int32_t CompressedSize = 0;
    int32_t OriginalSize = 0;
    int64_t Position = 0; // absolute offset of the compressed data
    int32_t ID2 = TrevArchive::EntryID2;
};

struct TFileToCompress
{
    QString FileName;    // the source file
    QString NewFileName; // its name in the archive
};

enum TOverwriteType
{
    otAlreadyExists,
    otAlreadyExtracted
};

// Sender, the error, and a flag (true at the call) the handler clears to let
// the operation go on.
using TCompressorErrorEvent = std::function<void(void* Sender, TCompressorError Error, bool& StopProcess)>;
using TCompressorProgress = std::function<void(int32_t FileNo, int32_t Total)>;
// Sender, the output file, the entry; AllowOverwrite starts true and
// CancelExtract false.
using TOverwriteEvent = std::function<void(void* Sender, const QString& FileName, const TFileEntry& FileEntry,
                                           bool& AllowOverwrite, bool& CancelExtract)>;

class TTrevBaseCompressor
{
public:
    TTrevBaseCompressor() = default;
    virtual ~TTrevBaseCompressor() = default;
    TTrevBaseCompressor(const TTrevBaseCompressor&) = delete;
    TTrevBaseCompressor& operator=(const TTrevBaseCompressor&) = delete;

    TCompressorError LastError() const { return FLastError; }
    const TCompressorErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TCompressorErrorEvent Value) { FOnError = std::move(Value); }
    const TCompressorProgress& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TCompressorProgress Value) { FOnProgress = std::move(Value); }
    TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TCompressionLevel Value) { FCompressionLevel = Value; }

protected:
    // Opens the file in Mode; on failure reports Error (not forced) and
    // returns null when that did not raise.
    std::unique_ptr<QFile> CreateFileStream(const QString& FileName, int Mode, TCompressorError Error);
    // Records Error and raises ETrevCompress unless OnError clears its flag;
    // ForceRaise raises in any case.
    void DoError(TCompressorError Error, bool ForceRaise);
    void DoProgress(int32_t FileNo, int32_t Total);

private:
    TCompressorError FLastError = ceNone;
    TCompressorErrorEvent FOnError;
    TCompressorProgress FOnProgress;
    TCompressionLevel FCompressionLevel = TCompressionLevel::clDefault;
};

class TTrevCompressor : public TTrevBaseCompressor
{
public:
    TTrevCompressor() = default;
    TTrevCompressor(const QString& BaseDirectory, bool KeepSubfolders, bool RestrictAddingToBase);

    const QString& BaseDirectory() const { return FBaseDirectory; }
    void SetBaseDirectory(const QString& Value) { FBaseDirectory = Value; }
    bool KeepSubfolders() const { return FKeepSubfolders; }
    void SetKeepSubfolders(bool Value) { FKeepSubfolders = Value; }
    bool RestrictAddingToBaseDirectory() const { return FRestrictToBase; }
    void SetRestrictAddingToBaseDirectory(bool Value) { FRestrictToBase = Value; }
    int32_t FileCount() const { return int32_t(FFiles.size()); }
    const std::vector<TFileToCompress>& Files() const { return FFiles; }

    // Lists the file under its path below BaseDirectory (KeepSubfolders) or
    // its bare name. A path listed already raises ceDuplicateSourceFile.
    void AddFile(const QString& FileName);
    // Lists the file under NewFileName; a missing file is ignored, one outside
    // the base folder (when restricted) raises ceNotInsideBaseDirectory.
    void AddFile(const QString& FileName, const QString& NewFileName);
    // Compare A to Z folded: the whole paths, or only their file names.
    int32_t IndexOf(const QString& FileName) const;
    int32_t IndexOfJustFileName(const QString& FileName) const;

    // Writes the archive through a temporary file: a failure leaves any
    // earlier file of that name whole.
    void SaveToFile(const QString& FileName);

private:
    // The part of Path below the base folder, or empty when it is not below.
    QString RelativeToBase(const QString& Path) const;

    std::vector<TFileToCompress> FFiles;
    QString FBaseDirectory;
    bool FKeepSubfolders = false;
    bool FRestrictToBase = false;
};

class TTrevDecompressor : public TTrevBaseCompressor
{
public:
    // Opens the archive and reads its entry table; ETrevCompress
    // (ceCannotOpenArchive, ceInvalidArchive) when that fails.
    explicit TTrevDecompressor(const QString& FileName);
    ~TTrevDecompressor() override;

    // Entries whose recorded sizes pass this many bytes are not extracted.
    static constexpr int64_t DefaultMaxEntrySize = int64_t(1) << 30;

    int32_t FileEntryCount() const { return int32_t(FFileEntries.size()); }
    // EArgumentOutOfRangeException outside 0 to FileEntryCount - 1.
    TFileEntry GetFileEntryAt(int32_t Index) const;
    int32_t IndexOfFileName(const QString& FileName) const;
    bool HasSubfolders() const { return FKeeySubdirs; }
    int64_t MaxEntrySize() const { return FMaxEntrySize; }
    void SetMaxEntrySize(int64_t Value) { FMaxEntrySize = Value; }
    const TOverwriteEvent& OnOverwriteRequest() const { return FOnOverwriteRequest; }
    void SetOnOverwriteRequest(TOverwriteEvent Value) { FOnOverwriteRequest = std::move(Value); }

    // Extraction never raises: failures give false, a warning line, and the
    // reason in LastExtractError.
    bool Extract(int32_t Index, const QString& NewFileName);
    bool Extract(const QString& FileName, const QString& NewFileName);
    // Into Directory under the entry's own name, which must stay inside it.
    bool ExtractTo(int32_t Index, const QString& Directory);
    bool ExtractTo(const QString& FileName, const QString& Directory);
    // Stops at the first failure.
    bool ExtractAllTo(const QString& Directory);
    // Tries every entry; Errors receives the names of those that failed.
    void ExtractAllTo(const QString& Directory, QStringList& Errors);

    // Why the last extraction call gave false: what failed, for which entry
    // and output file, and why. Empty when it succeeded.
    const QString& LastExtractError() const { return FLastExtractError; }

    // The output files written since creation or the last ClearLog.
    void GetLog(QStringList& Items) const;
    void ClearLog();

private:
    void ReadEntryTable(int32_t NumFiles);
    // The entry's output name in Directory; empty when the name would lead
    // outside it.
    QString OutputName(int32_t Index, const QString& Directory) const;
    bool ExtractEntry(int32_t Index, const QString& NewFileName);
    bool Fail(const QString& Reason);
    void DecompressTo(const TFileEntry& Entry, const QString& NewFileName, bool& Complete);

    std::vector<TFileEntry> FFileEntries;
    QString FFileName;
    std::unique_ptr<QFile> FFileIn;
    QStringList FExtractedFiles;
    QString FLastExtractError;
    TOverwriteEvent FOnOverwriteRequest;
    bool FKeeySubdirs = false;
    int64_t FMaxEntrySize = DefaultMaxEntrySize;
};

} // namespace trv
