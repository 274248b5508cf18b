/*
 * Tests the archive writer and reader against each other and against archives built by hand. An
 * archive is a 17-byte header followed, for each file, by a 225-byte record and its zlib stream.
 * TTrevCompressor lists files with AddFile and reads them only in SaveToFile; TTrevDecompressor
 * checks the header and records when it is constructed and the data when an entry is extracted.
 * Archive() and RawEntry make files with chosen damage that the writer would not produce. Errors
 * while opening or saving are raised, whereas failed extraction returns false and leaves its
 * reason in LastExtractError.
 */
#include "trvCompress.h"
#include "trvColor.h"

#include "CoreSvcTestHelpers.h"
#include "FileModeScope.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <unistd.h>

using namespace trv;
using coretest::MessageOf;

namespace {

// An unreadable file gives a marker text rather than empty bytes, so a missing output cannot pass
// for an extracted empty file.
QByteArray ReadArchiveBytes(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the parent folders first. A failed ASSERT leaves only this helper; the calling test
// carries on.
void WriteArchiveBytes(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
    file.write(Bytes);
}

// Overwrites bytes in place without checking bounds, so Offset plus the size of T must lie within
// Bytes. Callers name T explicitly because it sets the width of the field.
template <typename T> void Put(QByteArray& Bytes, int Offset, T Value)
{
    qToLittleEndian<T>(Value, Bytes.data() + Offset);
}

template <typename T> T Get(const QByteArray& Bytes, int Offset)
{
    return qFromLittleEndian<T>(Bytes.constData() + Offset);
}

// A zlib stream (qCompress puts a 4-byte length in front of one).
QByteArray Zlib(const QByteArray& Data)
{
    return qCompress(Data).mid(4);
}

// One entry of a hand-made archive; sizes and position default to the truth.
struct RawEntry
{
    QByteArray Name;
    QByteArray Packed;
    // Archive() writes this value as it stands; Entry() fills in the real length.
    int32_t OriginalSize = -1;
    // When negative, Archive() writes the offset just behind the entry's own record.
    int64_t Position = -1;
    // When negative, Archive() writes the length of Packed, so shortening Packed also shortens the
    // recorded size.
    int32_t CompressedSize = -1;
};

// Builds the header and then each record with its data. A negative NumFiles means the real number
// of entries; another value lets the header disagree with what follows.
QByteArray Archive(bool HasSubfolders, const std::vector<RawEntry>& Entries, int32_t NumFiles = -1)
{
    QByteArray bytes(17, '\0');
    // The header holds an id at 0, the file count at 4, the subfolder flag at 8, the compression
    // level at 9 and a second id at 13, all little-endian and unpadded, which makes 17 bytes.
    Put<int32_t>(bytes, 0, 2835);
    Put<int32_t>(bytes, 4, NumFiles >= 0 ? NumFiles : int32_t(Entries.size()));
    bytes[8] = HasSubfolders ? 1 : 0;
    Put<int32_t>(bytes, 9, 2);
    Put<int32_t>(bytes, 13, 122);
    for (const RawEntry& e : Entries) {
        QByteArray record(225, '\0');
        Put<int32_t>(record, 0, 2725);
        // The name has one length byte and a field of 200 bytes, from 5 up to 205 where the sizes
        // begin. The replacement below is as long as what it replaces, so the record stays at 225
        // bytes.
        record[4] = char(e.Name.size());
        record.replace(5, int(e.Name.size()), e.Name);
        Put<int32_t>(record, 205, e.CompressedSize >= 0 ? e.CompressedSize : int32_t(e.Packed.size()));
        Put<int32_t>(record, 209, e.OriginalSize);
        // bytes does not yet include this record, so its data starts 225 bytes further on: at 17 +
        // 225 = 242 for the first entry.
        Put<int64_t>(record, 213, e.Position >= 0 ? e.Position : bytes.size() + 225);
        Put<int32_t>(record, 221, 2801);
        bytes += record + e.Packed;
    }
    return bytes;
}

RawEntry Entry(const QByteArray& Name, const QByteArray& Data)
{
    return {Name, Zlib(Data), int32_t(Data.size())};
}

// Each test gets its own temporary folder, which is removed with the fixture, so tests can reuse
// file names freely.
class CompressTest : public testing::Test
{
protected:
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QString Source(const QString& Name, const QByteArray& Data)
    {
        WriteArchiveBytes(Path(Name), Data);
        return Path(Name);
    }
    // The name is fixed, so a second call within one test would write over the first archive.
    QString ArchiveFile(const QByteArray& Bytes)
    {
        return coretest::WriteBytes(Dir, QStringLiteral("a.trv"), Bytes);
    }

    QTemporaryDir Dir;
};

// Makes the same bytes on each run. The shift changes the pattern slowly, so the data is not one
// repeated block, yet it still shrinks at the levels that compress.
QByteArray Binary(int Size)
{
    QByteArray data(Size, Qt::Uninitialized);
    for (int i = 0; i < Size; ++i)
        data[i] = char((i * 131) ^ (i >> 3));
    return data;
}

} // namespace

// The colour constants and the compression levels share two names; both
// headers are included above, and each name keeps its own meaning.
TEST(CompressionLevels, LiveBesideTheColourConstants)
{
    EXPECT_EQ(uint32_t(clNone), 0x1FFFFFFFu);
    EXPECT_EQ(uint32_t(clDefault), 0x20000000u);
    EXPECT_EQ(int32_t(TCompressionLevel::clNone), 0);
    EXPECT_EQ(int32_t(TCompressionLevel::clDefault), 2);
    // The default level is 2, the value Archive() writes at offset 9.
    EXPECT_EQ(TTrevCompressor().CompressionLevel(), TCompressionLevel::clDefault);
}

TEST_F(CompressTest, AnEmptyArchiveIsTheBareHeader)
{
    TTrevCompressor compressor;
    compressor.SaveToFile(Path(QStringLiteral("empty.trv")));
    const QByteArray bytes = ReadArchiveBytes(Path(QStringLiteral("empty.trv")));
    // Reads as 2835, no files, no subfolders, level 2 and 122, each number with its low byte
    // first.
    EXPECT_EQ(bytes, QByteArray::fromHex("130b0000"
                                         "00000000"
                                         "00"
                                         "02000000"
                                         "7a000000"));

    TTrevDecompressor decompressor(Path(QStringLiteral("empty.trv")));
    EXPECT_EQ(decompressor.FileEntryCount(), 0);
    // The folder does not exist, but with no entries there is nothing that could fail.
    EXPECT_TRUE(decompressor.ExtractAllTo(Path(QStringLiteral("out"))));
}

TEST_F(CompressTest, FilesComeBackByteForByteAtEveryLevel)
{
    const QByteArray big = Binary(200000);
    const QString a = Source(QStringLiteral("src/a.bin"), big);
    const QString b = Source(QStringLiteral("src/b.txt"), "hello\r\n");
    // An empty file must get its own entry and be created again on extraction.
    const QString e = Source(QStringLiteral("src/empty"), {});
    for (const TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                          TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
        TTrevCompressor compressor;
        compressor.SetCompressionLevel(level);
        for (const QString& file : {a, b, e})
            compressor.AddFile(file);
        const QString archive = Path(QStringLiteral("l%1.trv").arg(int(level)));
        compressor.SaveToFile(archive);
        const QByteArray bytes = ReadArchiveBytes(archive);
        EXPECT_EQ(Get<int32_t>(bytes, 4), 3);
        EXPECT_EQ(Get<int32_t>(bytes, 9), int32_t(level));

        TTrevDecompressor decompressor(archive);
        ASSERT_EQ(decompressor.FileEntryCount(), 3);
        const TFileEntry first = decompressor.GetFileEntryAt(0);
        EXPECT_EQ(first.FileName, QStringLiteral("a.bin"));
        EXPECT_EQ(first.OriginalSize, big.size());
        EXPECT_EQ(first.Position, 17 + 225);
        // The second record starts where the first entry's data ends, and its own data lies
        // another 225 bytes on.
        EXPECT_EQ(decompressor.GetFileEntryAt(1).Position, 17 + 225 + first.CompressedSize + 225);
        if (level == TCompressionLevel::clNone) {
            // Level 0 still wraps the data in zlib headers and a checksum, so the result is a
            // little larger than the input.
            EXPECT_GT(first.CompressedSize, big.size()) << "level 0 stores the data";
        } else {
            EXPECT_LT(first.CompressedSize, big.size());
        }

        const QString out = Path(QStringLiteral("out%1").arg(int(level)));
        // An archive without subfolders is not extracted into a missing folder, so it has to be
        // made first.
        QDir().mkpath(out);
        ASSERT_TRUE(decompressor.ExtractAllTo(out));
        EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/a.bin")), big);
        EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/b.txt")), QByteArray("hello\r\n"));
        EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/empty")), QByteArray());
        QStringList log;
        decompressor.GetLog(log);
        EXPECT_EQ(log.size(), 3);
        decompressor.ClearLog();
        // log still holds three lines here; that it ends up empty shows GetLog replaces the list
        // and does not append to it.
        decompressor.GetLog(log);
        EXPECT_TRUE(log.isEmpty());
    }
}

TEST_F(CompressTest, TheStoredStreamIsPlainZlib)
{
    const QByteArray data = Binary(5000);
    TTrevCompressor compressor;
    compressor.AddFile(Source(QStringLiteral("d.bin"), data));
    compressor.SaveToFile(Path(QStringLiteral("z.trv")));
    const QByteArray bytes = ReadArchiveBytes(Path(QStringLiteral("z.trv")));
    const int32_t packedSize = Get<int32_t>(bytes, 17 + 205);
    // qUncompress expects the unpacked length as four big-endian bytes in front of the stream, the
    // part that Zlib() cuts off. Adding it here lets Qt's own decoder read the archive's data.
    QByteArray prefixed(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), prefixed.data());
    EXPECT_EQ(qUncompress(prefixed + bytes.mid(17 + 225, packedSize)), data);
    // Nothing follows the last stream: the file is header, record and data only.
    EXPECT_EQ(bytes.size(), 17 + 225 + packedSize);
}

struct InvalidArchiveRow
{
    const char* What;
    // A function, so the bytes are built when the test runs and not while the rows are being
    // registered.
    std::function<QByteArray()> Bytes;
};

class CompressInvalidArchives : public CompressTest, public testing::WithParamInterface<InvalidArchiveRow>
{
};

TEST_P(CompressInvalidArchives, FailToOpen)
{
    // Constructing the decompressor is enough to raise the error; no entry needs to be extracted.
    const QString path = ArchiveFile(GetParam().Bytes());
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { TTrevDecompressor d(path); }),
              QStringLiteral("The archive is not in a valid format."));
}

// The rows damage one thing at a time: a header one byte short of 17, a wrong id at either end of
// the header, a count with no record behind it, and a wrong id at the end of a record. The last
// field of a record is its id, at 17 + 221 for the first one.
INSTANTIATE_TEST_SUITE_P(
    Compress, CompressInvalidArchives,
    testing::Values(InvalidArchiveRow{"16 bytes", [] { return Archive(false, {}).left(16); }},
                    InvalidArchiveRow{"first id",
                                      [] {
                                          QByteArray b = Archive(false, {});
                                          Put<int32_t>(b, 0, 2836);
                                          return b;
                                      }},
                    InvalidArchiveRow{"second id",
                                      [] {
                                          QByteArray b = Archive(false, {});
                                          Put<int32_t>(b, 13, 0);
                                          return b;
                                      }},
                    InvalidArchiveRow{"missing entry", [] { return Archive(false, {}, 1); }},
                    InvalidArchiveRow{"entry id",
                                      [] {
                                          QByteArray b = Archive(false, {Entry("a", "x")});
                                          Put<int32_t>(b, 17 + 221, 2800);
                                          return b;
                                      }},
                    InvalidArchiveRow{
                        "negative count",
                        [] { return Archive(false, {}, -1).replace(4, 4, "\xff\xff\xff\xff"); }},
                    InvalidArchiveRow{"a size walking back onto its own record", [] {
                                          RawEntry e = Entry("a", "x");
                                          e.CompressedSize = -225;
                                          return Archive(false, {e}, 0x7fffffff);
                                      }}));

TEST_F(CompressTest, MissingArchivesCannotBeAccessedWhateverTheHandlerSays)
{
    int calls = 0;
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { TTrevDecompressor d(Path(QStringLiteral("none.trv"))); }),
              QStringLiteral("The archive cannot be accessed"));
    // The handler only learns of it first; creating fails all the same.
    TTrevCompressor compressor;
    compressor.SetOnError([&](void*, TCompressorError Error, bool& Stop) {
        ++calls;
        EXPECT_EQ(Error, ceUnableToCreateArchive);
        // Stop = false lets saving go on after an unreadable input file, but has no effect when
        // the archive itself cannot be created.
        Stop = false;
    });
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.SaveToFile(Path(QStringLiteral("no/such/x.trv"))); }),
              QStringLiteral("The output archive file could not be created"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(compressor.LastError(), ceUnableToCreateArchive);
}

TEST_F(CompressTest, SubfoldersFollowTheBaseFolder)
{
    const QString base = Path(QStringLiteral("base"));
    const QString file = Source(QStringLiteral("base/sub/a.txt"), "A");
    // The second argument decides whether the path below the base folder is kept: "sub/a.txt" with
    // true, "a.txt" with false.
    TTrevCompressor keep(base, true, false);
    keep.AddFile(file);
    EXPECT_EQ(keep.Files().at(0).NewFileName, QStringLiteral("sub/a.txt"));
    keep.SaveToFile(Path(QStringLiteral("keep.trv")));
    // The trailing slash on the base folder must make no difference.
    TTrevCompressor flat(base + QLatin1Char('/'), false, false);
    flat.AddFile(file);
    EXPECT_EQ(flat.Files().at(0).NewFileName, QStringLiteral("a.txt"));
    flat.SaveToFile(Path(QStringLiteral("flat.trv")));

    TTrevDecompressor kept(Path(QStringLiteral("keep.trv")));
    EXPECT_TRUE(kept.HasSubfolders());
    // The list holds "/" while the archive stores a backslash, and extraction turns it back into a
    // folder.
    EXPECT_EQ(kept.GetFileEntryAt(0).FileName, QStringLiteral("sub\\a.txt"))
        << "folders are stored with \"\\\"";
    // With subfolders stored, extraction creates the missing folders, out1 itself included.
    // Compare the flat archive below, which refuses.
    EXPECT_TRUE(kept.ExtractAllTo(Path(QStringLiteral("out1"))));
    EXPECT_EQ(ReadArchiveBytes(Path(QStringLiteral("out1/sub/a.txt"))), QByteArray("A"));

    TTrevDecompressor flattened(Path(QStringLiteral("flat.trv")));
    EXPECT_FALSE(flattened.ExtractAllTo(Path(QStringLiteral("out2")))) << "the folder must exist";
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out2"))));
    QDir().mkpath(Path(QStringLiteral("out2")));
    // Entries are found without regard to case, but the file is written under its stored name,
    // "a.txt".
    EXPECT_TRUE(flattened.ExtractTo(QStringLiteral("A.TXT"), Path(QStringLiteral("out2"))));
    EXPECT_EQ(ReadArchiveBytes(Path(QStringLiteral("out2/a.txt"))), QByteArray("A"));
}

TEST_F(CompressTest, ListingRules)
{
    const QString base = Path(QStringLiteral("base"));
    const QString inside = Source(QStringLiteral("base/a.txt"), "a");
    const QString sibling = Source(QStringLiteral("base2/b.txt"), "b");
    TTrevCompressor compressor(base, true, true);
    compressor.AddFile(inside);
    // Where file names are case-sensitive the upper-case path names no file, so this error also
    // shows that duplicates are looked for before a missing file is skipped.
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.AddFile(inside.toUpper()); }),
              QStringLiteral("This file is already in the source file list"))
        << "A to Z folded, and raised whatever the handler says";
    // A file that does not exist is passed over without an error, so the count stays at 1.
    compressor.AddFile(Path(QStringLiteral("base/missing.txt")));
    EXPECT_EQ(compressor.FileCount(), 1);
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.AddFile(sibling); }),
              QStringLiteral("This was is not contained within the specified base directory"))
        << "a folder whose name merely begins like the base is outside it";
    // The text begins with the base folder, but the path leads out of it; the ".." must be
    // resolved before comparing.
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.AddFile(base + QStringLiteral("/../base2/b.txt")); }),
              QStringLiteral("This was is not contained within the specified base directory"));
    EXPECT_EQ(compressor.IndexOf(inside), 0);
    TTrevCompressor noBase(QString(), false, true);
    noBase.AddFile(sibling);
    EXPECT_EQ(noBase.FileCount(), 1) << "without a base folder nothing is outside it";
    // Only the last part of the path is compared, again without regard to case.
    EXPECT_EQ(compressor.IndexOfJustFileName(QStringLiteral("/elsewhere/A.TXT")), 0);
    EXPECT_EQ(compressor.IndexOfJustFileName(QStringLiteral("b.txt")), -1);
}

TEST_F(CompressTest, LongNamesAreCutTo200Characters)
{
    const QString name(250, QLatin1Char('n'));
    TTrevCompressor compressor;
    compressor.AddFile(Source(QStringLiteral("x"), "x"), name);
    compressor.SaveToFile(Path(QStringLiteral("n.trv")));
    TTrevDecompressor decompressor(Path(QStringLiteral("n.trv")));
    // 200 is the size of the name field in the record; the rest of the name is lost.
    EXPECT_EQ(decompressor.GetFileEntryAt(0).FileName, name.left(200));
}

TEST_F(CompressTest, SkippedFilesAreNotCountedAndEveryFileReportsProgress)
{
    const QString gone = Source(QStringLiteral("gone.txt"), "g");
    TTrevCompressor compressor;
    compressor.AddFile(Source(QStringLiteral("one.txt"), "1"));
    compressor.AddFile(gone);
    compressor.AddFile(Source(QStringLiteral("two.txt"), "2"));
    // Removed after AddFile accepted it, so that SaveToFile is the one to find it missing.
    QFile::remove(gone);
    std::vector<std::pair<int, int>> progress;
    compressor.SetOnProgress([&](int32_t No, int32_t Total) { progress.emplace_back(No, Total); });
    compressor.SaveToFile(Path(QStringLiteral("s.trv")));
    // The first number is the position in the source list and the second the length of that list.
    // The vanished file reports nothing, so 2 is skipped. The header still has to count only the
    // two entries written.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {3, 3}}));
    TTrevDecompressor decompressor(Path(QStringLiteral("s.trv")));
    EXPECT_EQ(decompressor.FileEntryCount(), 2);
    EXPECT_EQ(decompressor.GetFileEntryAt(1).FileName, QStringLiteral("two.txt"));
}

TEST_F(CompressTest, AFailedSaveLeavesTheEarlierArchiveWhole)
{
    const QByteArray earlier = Archive(false, {Entry("old.txt", "old")});
    const QString archive = ArchiveFile(earlier);
    TTrevCompressor compressor;
    compressor.AddFile(Source(QStringLiteral("f.txt"), "f"));
    compressor.AddFile(Source(QStringLiteral("g.txt"), "g"));
    compressor.SetOnProgress([](int32_t No, int32_t) {
        // An exception from the progress handler breaks off the save partway, once the second file
        // is reached.
        if (No == 2)
            throw EAbort();
    });
    EXPECT_THROW(compressor.SaveToFile(archive), EAbort);
    EXPECT_EQ(ReadArchiveBytes(archive), earlier);
    // The three files are the earlier archive a.trv and the sources f.txt and g.txt.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 3) << "no temporary file is left behind";
}

TEST_F(CompressTest, OverwritingAsksTheHandler)
{
    const QString out = Path(QStringLiteral("out"));
    WriteArchiveBytes(out + QStringLiteral("/a.txt"), "existing");
    TTrevDecompressor decompressor(ArchiveFile(Archive(false, {Entry("a.txt", "new")})));
    // With no handler set, an existing file is kept and the extraction counts as failed.
    EXPECT_FALSE(decompressor.ExtractTo(0, out));
    EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/a.txt")), QByteArray("existing"));

    // Refusing the overwrite alone still counts as success, and only Cancel makes the call fail.
    // The row that allows it must come last, because it changes the file the other rows expect to
    // find.
    struct Row
    {
        bool Allow, Cancel, Result;
        const char* Content;
    } rows[] = {
        {false, false, true, "existing"}, {false, true, false, "existing"}, {true, false, true, "new"}};
    for (const Row& row : rows) {
        decompressor.SetOnOverwriteRequest(
            [&](void*, const QString& FileName, const TFileEntry& Entry, bool& Allow, bool& Cancel) {
                EXPECT_EQ(FileName, out + QStringLiteral("/a.txt"));
                EXPECT_EQ(Entry.FileName, QStringLiteral("a.txt"));
                // The handler starts from Allow = true and Cancel = false, so one that changes
                // neither lets the file be replaced.
                EXPECT_TRUE(Allow);
                EXPECT_FALSE(Cancel);
                Allow = row.Allow;
                Cancel = row.Cancel;
            });
        EXPECT_EQ(decompressor.ExtractTo(0, out), row.Result);
        EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/a.txt")), QByteArray(row.Content));
    }
}

struct HostileNameRow
{
    const char* Name;
    bool HasSubfolders;
    const char* SafeResult; // the file it may write inside the folder, or "" when refused
};

class CompressHostileNames : public CompressTest, public testing::WithParamInterface<HostileNameRow>
{
};

TEST_P(CompressHostileNames, NeverLeadOutsideTheFolder)
{
    // The target lies two levels down so that escapes land where the test looks: one ".." leads
    // into box and two lead into the test's own folder.
    const QString out = Path(QStringLiteral("box/out"));
    QDir().mkpath(out);
    TTrevDecompressor decompressor(
        ArchiveFile(Archive(GetParam().HasSubfolders, {Entry(GetParam().Name, "evil")})));
    QStringList errors;
    decompressor.ExtractAllTo(out, errors);
    const QString safe = QLatin1String(GetParam().SafeResult);
    // A refused name must turn up in errors, and an accepted one must leave the list empty.
    EXPECT_EQ(errors.isEmpty(), !safe.isEmpty());
    if (!safe.isEmpty()) {
        EXPECT_EQ(ReadArchiveBytes(out + QLatin1Char('/') + safe), QByteArray("evil"));
    }
    // Nothing at all was written outside the folder.
    QStringList written;
    for (const QString& entry :
         QDir(Path(QStringLiteral("box"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        written << entry;
    EXPECT_EQ(written, QStringList{QStringLiteral("out")});
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("evil.txt"))));
}

// With subfolders, paths that climb out, start at a root or name a drive are refused. Without them
// only the part after the last backslash is used, so "..\\..\\evil.txt" becomes a harmless
// "evil.txt", while a name with a forward slash, ".." or an empty name is refused.
INSTANTIATE_TEST_SUITE_P(
    Compress, CompressHostileNames,
    testing::Values(HostileNameRow{"..\\evil.txt", true, ""},
                    HostileNameRow{"sub\\..\\..\\evil.txt", true, ""}, HostileNameRow{"\\evil.txt", true, ""},
                    HostileNameRow{"C:\\evil.txt", true, ""}, HostileNameRow{"sub/../../evil.txt", true, ""},
                    HostileNameRow{"../evil.txt", false, ""}, HostileNameRow{"..", false, ""},
                    HostileNameRow{"", false, ""}, HostileNameRow{"..\\..\\evil.txt", false, "evil.txt"},
                    HostileNameRow{"sub\\ok.txt", true, "sub/ok.txt"}));

TEST_F(CompressTest, LinksOutOfTheFolderAreNotFollowed)
{
    const QString out = Path(QStringLiteral("out"));
    QDir().mkpath(out);
    QDir().mkpath(Path(QStringLiteral("outside")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), out + QStringLiteral("/link")));
    // The target of this link does not exist, so a plain check for an existing file would miss it,
    // and writing through the link would create new.txt outside.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside/new.txt")), out + QStringLiteral("/dangling.txt")));
    TTrevDecompressor decompressor(
        ArchiveFile(Archive(true, {Entry("link\\evil.txt", "evil"), Entry("dangling.txt", "evil")})));
    QStringList errors;
    decompressor.ExtractAllTo(out, errors);
    // Both entries are refused, and errors gives the names as stored, with the backslash.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("link\\evil.txt"), QStringLiteral("dangling.txt")}));
    EXPECT_TRUE(QDir(Path(QStringLiteral("outside"))).isEmpty());
}

struct BadDataRow
{
    const char* What;
    std::function<RawEntry()> Make;
    bool KeepsOutput;   // a stream shorter than recorded stays in place
    const char* Reason; // what LastExtractError says after "Entry 0 (<name>) "
};

class CompressBadData : public CompressTest, public testing::WithParamInterface<BadDataRow>
{
};

// Each row opens without trouble and fails only on extraction, which must return false and not
// raise. The log gains a line only where an output file stays behind.
TEST_P(CompressBadData, FailsWithoutRaising)
{
    TTrevDecompressor decompressor(ArchiveFile(Archive(false, {GetParam().Make()})));
    // 1 << 20 is 1048576 bytes; the row for the size limit holds exactly one byte more.
    decompressor.SetMaxEntrySize(1 << 20);
    const QString out = Path(QStringLiteral("out.bin"));
    // Starts as true, so the check below proves that Extract returned false.
    bool result = true;
    EXPECT_NO_THROW(result = decompressor.Extract(0, out));
    EXPECT_FALSE(result);
    EXPECT_EQ(QFileInfo::exists(out), GetParam().KeepsOutput);
    QStringList log;
    decompressor.GetLog(log);
    EXPECT_EQ(log.size(), GetParam().KeepsOutput ? 1 : 0);
    const QString name = GetParam().Make().Name;
    EXPECT_EQ(decompressor.LastExtractError(),
              QStringLiteral("Entry 0 (%1) %2").arg(name, QString(GetParam().Reason).replace("$OUT", out)))
        << decompressor.LastExtractError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Compress, CompressBadData,
    testing::Values(
        BadDataRow{"more data than recorded",
                   [] {
                       // 524288 bytes unpacked, which is under the size limit, so it is the
                       // recorded size of 10 that stops it.
                       RawEntry e = Entry("bomb", QByteArray(1 << 19, 'z'));
                       e.OriginalSize = 10;
                       return e;
                   },
                   false, "could not be extracted to $OUT: The entry holds more data than its recorded size"},
        BadDataRow{"less data than recorded",
                   [] {
                       // Three bytes recorded as four: the stream itself is sound, so the output
                       // is kept and reported as incomplete.
                       RawEntry e = Entry("short", "abc");
                       e.OriginalSize = 4;
                       return e;
                   },
                   true, "gave fewer bytes than its original size of 4: $OUT is incomplete"},
        BadDataRow{"over the size limit", [] { return Entry("big", QByteArray((1 << 20) + 1, 'b')); }, false,
                   "could not be extracted to $OUT: The entry is larger than the extraction limit"},
        BadDataRow{"corrupt stream",
                   [] {
                       RawEntry e = Entry("c", Binary(3000));
                       // Byte 10 lies behind the two-byte zlib header, so the damage is in the
                       // compressed data and not in the header.
                       e.Packed[10] = char(e.Packed[10] ^ 0x55);
                       return e;
                   },
                   false, "could not be extracted to $OUT: The compressed data is corrupt"},
        BadDataRow{"truncated stream",
                   [] {
                       RawEntry e = Entry("t", Binary(3000));
                       // The recorded size follows the shortened data, so the record is consistent
                       // and only the stream ends too early.
                       e.Packed.chop(e.Packed.size() / 2);
                       return e;
                   },
                   false, "could not be extracted to $OUT: The compressed data is corrupt"},
        BadDataRow{"position past the end",
                   [] {
                       RawEntry e = Entry("p", "abc");
                       // The whole archive is under 300 bytes. It still opens, because the
                       // position is only checked when the entry is extracted.
                       e.Position = 1000;
                       return e;
                   },
                   false, "could not be extracted to $OUT: The entry's data lies outside the archive"}));

TEST_F(CompressTest, ExtractingEverythingCollectsTheFailures)
{
    RawEntry bad = Entry("bad.txt", "bad");
    // The entry unpacks to three bytes, so a recorded size of 1 makes it fail between two good
    // ones.
    bad.OriginalSize = 1;
    TTrevDecompressor decompressor(
        ArchiveFile(Archive(false, {Entry("one.txt", "1"), bad, Entry("three.txt", "3")})));
    std::vector<int> progress;
    decompressor.SetOnProgress([&](int32_t No, int32_t Total) {
        EXPECT_EQ(Total, 3);
        progress.push_back(No);
    });
    const QString out = Path(QStringLiteral("all"));
    QDir().mkpath(out);
    // The old text must disappear, since ExtractAllTo clears the list before collecting names.
    QStringList errors{QStringLiteral("stale")};
    decompressor.ExtractAllTo(out, errors);
    EXPECT_EQ(errors, QStringList{QStringLiteral("bad.txt")});
    // When failures are collected, the failed entry reports progress too and the third one is
    // still extracted.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ReadArchiveBytes(out + QStringLiteral("/three.txt")), QByteArray("3"));

    progress.clear();
    const QString out2 = Path(QStringLiteral("first"));
    QDir().mkpath(out2);
    // Without a list of errors the first failure ends the run; one.txt has been written by then,
    // which the overwrite check below relies on.
    EXPECT_FALSE(decompressor.ExtractAllTo(out2));
    EXPECT_EQ(progress, std::vector<int>{1}) << "stops at the first failure";
    EXPECT_FALSE(QFileInfo::exists(out2 + QStringLiteral("/three.txt")));
    EXPECT_EQ(
        decompressor.LastExtractError(),
        QStringLiteral("Entry 1 (bad.txt) could not be extracted to %1/bad.txt: The entry holds more data "
                       "than its recorded size")
            .arg(out2));
    EXPECT_FALSE(decompressor.Extract(QStringLiteral("nothing"), out2 + QStringLiteral("/x")));
    EXPECT_EQ(decompressor.LastExtractError(), QStringLiteral("The archive holds no entry named nothing"));
    // Extract answers an index past the end with false and a reason, while GetFileEntryAt raises
    // an exception for one.
    EXPECT_FALSE(decompressor.Extract(7, out2 + QStringLiteral("/x")));
    EXPECT_FALSE(decompressor.LastExtractError().isEmpty());
    EXPECT_FALSE(decompressor.Extract(0, out2 + QStringLiteral("/one.txt")));
    EXPECT_EQ(decompressor.LastExtractError(),
              QStringLiteral("%1/one.txt exists, and nothing allows replacing it").arg(out2));
    EXPECT_TRUE(decompressor.Extract(0, out2 + QStringLiteral("/one-again.txt")));
    // A success clears the reason left by the earlier failure.
    EXPECT_EQ(decompressor.LastExtractError(), QString());
    EXPECT_THROW(decompressor.GetFileEntryAt(3), EArgumentOutOfRangeException);
}

TEST_F(CompressTest, AnInputFileThatCannotBeReadIsLeftOutWhenTheHandlerAllows)
{
    const QString locked = Source(QStringLiteral("locked.txt"), "l");
    TTrevCompressor compressor;
    compressor.AddFile(locked);
    compressor.AddFile(Source(QStringLiteral("open.txt"), "o"));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const trvtest::TFileModeScope modesBind;
    // A process running as root can read a file whatever its mode, so the test goes no further
    // unless the scope reports that modes take effect.
    ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.SaveToFile(Path(QStringLiteral("x.trv"))); }),
              QStringLiteral("A file to be compressed can not be accessed"));
    // With Stop = false the unreadable file is left out and the rest is saved; without a handler
    // the same file ends the save.
    compressor.SetOnError([](void*, TCompressorError, bool& Stop) { Stop = false; });
    compressor.SaveToFile(Path(QStringLiteral("x.trv")));
    EXPECT_EQ(TTrevDecompressor(Path(QStringLiteral("x.trv"))).FileEntryCount(), 1);
}

TEST_F(CompressTest, FilesBeyondTheSizeFieldsAreReportedAsUnreadable)
{
    // A sparse file: its length passes what the 32-bit size fields hold.
    const QString huge = Source(QStringLiteral("huge.bin"), {});
    // INT32_MAX + 1 is 2147483648, the first length a signed 32-bit field cannot hold. Growing the
    // file with resize avoids writing that much data.
    ASSERT_TRUE(QFile(huge).resize(qint64(INT32_MAX) + 1));
    TTrevCompressor compressor;
    compressor.AddFile(huge);
    compressor.AddFile(Source(QStringLiteral("small.txt"), "s"));
    EXPECT_EQ(MessageOf<ETrevCompress>([&] { compressor.SaveToFile(Path(QStringLiteral("h.trv"))); }),
              QStringLiteral("A file to be compressed can not be accessed"));
    // The refused save must not leave a partial archive behind.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("h.trv"))));

    std::vector<int> progress;
    compressor.SetOnProgress([&](int32_t No, int32_t) { progress.push_back(No); });
    compressor.SetOnError([](void*, TCompressorError, bool& Stop) { Stop = false; });
    compressor.SaveToFile(Path(QStringLiteral("h.trv")));
    EXPECT_EQ(progress, (std::vector<int>{1, 2})) << "the left-out file still reports progress";
    TTrevDecompressor decompressor(Path(QStringLiteral("h.trv")));
    ASSERT_EQ(decompressor.FileEntryCount(), 1);
    EXPECT_EQ(decompressor.GetFileEntryAt(0).FileName, QStringLiteral("small.txt"));
    // The save succeeded, yet LastError still names the problem with the file that was left out.
    EXPECT_EQ(compressor.LastError(), ceCannotOpenInputFile);
}
