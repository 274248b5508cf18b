/*
 * Exercises the file layer on real files: zip lookup, versions, searching, copying, moving and
 * deleting, temporary and free names, starting programs, and the three path classes. Nearly all of
 * it works in a QTemporaryDir that goes away with the test; the temporary name tests use the
 * system's temporary folder and clean up after themselves. Several cases hold names that differ in
 * case alone, so they need a case-sensitive file system.
 */
#include "trvFileIO.h"
#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvIO.h"
#include "trvMessageBox.h"
#include "trvOpenUrl.h"
#include "trvPathArray.h"
#include "trvPathBreadcrumb.h"
#include "trvPathElements.h"
#include "trvZipUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

using namespace trv;
using coretest::MessageOf;
using coretest::WriteBytes;

namespace {

// A zip archive in memory with the given entry names.
class ZipFixture
{
public:
    // Writes the archive to a file in FDir, closes it and opens it again read-only, because libzip
    // writes the entries out when the archive is closed. An entry's index is its place in names.
    explicit ZipFixture(const QStringList& names)
    {
        const QString path = FDir.filePath("fixture.zip");
        int error = 0;
        zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const QString& name : names) {
            // The last argument 0 tells libzip not to free the data, which is a string literal.
            // The data must live until zip_close reads it; a literal does.
            zip_source_t* source = zip_source_buffer(archive, "x", 1, 0);
            EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        FArchive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        EXPECT_NE(FArchive, nullptr);
    }
    // Runs before FDir is destroyed, so the archive is let go before its folder is removed.
    // zip_discard closes without writing anything.
    ~ZipFixture()
    {
        if (FArchive)
            zip_discard(FArchive);
    }
    // Lent to the caller; the fixture keeps ownership, so it must not be closed outside.
    zip* Archive() const { return FArchive; }

private:
    QTemporaryDir FDir;
    zip* FArchive = nullptr;
};

} // namespace

TEST(ZipUtils, FindsEntriesWithEitherSeparator)
{
    ZipFixture zip({"Info.xml", "data\\precip\\01.grd", "coords/lat.bin", "mixed\\a/b.txt"});
    struct Case
    {
        const char* Name;
        int Index;
    };
    // A name is tried as given and with its separators turned one way or the other, so
    // "coords\lat.bin" finds "coords/lat.bin" at 2. Case counts: "info.xml" is not "Info.xml".
    const Case cases[] = {
        {"Info.xml", 0},       {"data/precip/01.grd", 1}, {"data\\precip\\01.grd", 1}, {"coords\\lat.bin", 2},
        {"coords/lat.bin", 2}, {"mixed\\a/b.txt", -1}, // neither converted form is the stored name
        {"mixed/a/b.txt", -1}, {"info.xml", -1},          {"absent.txt", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipFileIndexOf(zip.Archive(), c.Name), c.Index) << c.Name;
    // A null archive answers like a missing entry.
    EXPECT_EQ(ZipFileIndexOf(nullptr, "Info.xml"), -1);
}

TEST(FileIO, VersionOfTheProgramAndOfOtherFiles)
{
    // An empty name stands for the running program, so its own path must give the same version.
    // The short form is the first two of the four parts.
    const QString own = GetVersion("");
    EXPECT_EQ(own.split('.').size(), 4) << own.toStdString();
    EXPECT_EQ(GetVersion(QCoreApplication::applicationFilePath()), own);
    EXPECT_EQ(GetVersionInitalString(""), own.section('.', 0, 1));
    // A plain text file carries no version.
    QTemporaryDir dir;
    // The text contains something that looks like a version, so a search through the content would
    // be caught here.
    const QString text = WriteBytes(dir, "notes.txt", "Version 1.2.3.4 of nothing\n");
    EXPECT_EQ(GetVersion(text), "");
    EXPECT_EQ(GetVersionInitalString(text), "");
    EXPECT_EQ(GetVersion("/no/such/program"), "");
    EXPECT_EQ(TFileUtils::GetVersion("")->ToString(), own);
    // GetVersion gives "" for such a file, and TFileUtils, which returns a parsed version object,
    // throws on it instead of returning an empty one.
    EXPECT_EQ(MessageOf([&] { TFileUtils::GetVersion(text); }), "Invalid version string \"\"");
}

TEST(FileIO, FindFilesAppendsSortedAndRecurses)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath("b/deep");
    root.mkpath(".hidden");
    for (const char* name :
         {"z.txt", "a.txt", ".h.txt", "x.dat", "b/one.txt", "b/deep/two.txt", ".hidden/no.txt"})
        WriteBytes(dir, name, "x");
    // The count returned is the length of the whole list, not the number found: "kept" and three
    // files make 4. After the clear the same three and two from the subfolders make 5.
    QStringList list{"kept"};
    const QString path = dir.path() + "/";
    EXPECT_EQ(FindFiles(path, "*.txt", false, list), 4);
    EXPECT_EQ(list, (QStringList{"kept", path + ".h.txt", path + "a.txt", path + "z.txt"}));
    list.clear();
    EXPECT_EQ(FindFiles(path, "*.txt", true, list), 5);
    EXPECT_TRUE(list.contains(path + "b/deep/two.txt"));
    // A hidden file such as ".h.txt" is found, but a hidden folder is not entered.
    EXPECT_FALSE(list.contains(path + ".hidden/no.txt"));
}

TEST(FileIO, CompanionFilesExactNameFirstThenAnyCase)
{
    // Present is what exists in the folder, Found what must come back. With several spellings the
    // exact one wins, then the first by character code: "MAP.doc" before "Map.Doc", as "A" sorts
    // before "a". When none exists the exact name is returned, so a caller still has to check that
    // the file is there.
    struct TCase
    {
        const char* Name;
        QStringList Present;
        const char* Of;
        const char* Ext;
        const char* Found; // relative to the folder
    };
    const std::vector<TCase> Cases = {
        {"exact name", {"map.shp", "map.dbf", "MAP.DBF"}, "map.shp", ".dbf", "map.dbf"},
        {"extension in upper case", {"map.shp", "map.DBF"}, "map.shp", ".dbf", "map.DBF"},
        {"whole name in upper case", {"map.img", "MAP.DOC"}, "map.img", ".doc", "MAP.DOC"},
        {"first in name order", {"Map.Doc", "MAP.doc", "map.img"}, "map.img", ".doc", "MAP.doc"},
        {"other stems are not companions", {"map.shp", "maps.dbf", "ma.dbf"}, "map.shp", ".dbf", "map.dbf"},
        {"none: the exact name", {"map.shp"}, "map.shp", ".shx", "map.shx"},
        {"without an extension", {"map", "MAP.DVC"}, "map", ".dvc", "MAP.DVC"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A folder of its own for each case, so that leftover spellings cannot match in the next
        // one.
        QTemporaryDir dir;
        for (const QString& name : C.Present)
            WriteBytes(dir, name, "x");
        EXPECT_EQ(FindCompanionFile(dir.filePath(C.Of), C.Ext), dir.filePath(C.Found));
    }
    // A folder of the companion's name is not a companion.
    QTemporaryDir dir;
    // The folder has the exact name and would win if folders counted; the file "Map.dbf" must be
    // taken instead.
    QDir(dir.path()).mkpath("map.dbf");
    WriteBytes(dir, "Map.dbf", "x");
    EXPECT_EQ(FindCompanionFile(dir.filePath("map.shp"), ".dbf"), dir.filePath("Map.dbf"));
}

TEST(FileIO, FolderOperations)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath("src/sub");
    WriteBytes(dir, "src/a.txt", "a");
    WriteBytes(dir, "src/sub/b.txt", "b");

    // The target does not exist yet, so it becomes the copy itself: "copy/sub", not
    // "copy/src/sub".
    EXPECT_TRUE(CopyDir(dir.filePath("src"), dir.filePath("copy")));
    EXPECT_TRUE(QFile::exists(dir.filePath("copy/sub/b.txt")));
    // Into an existing folder, under the source's own name.
    root.mkpath("target");
    EXPECT_TRUE(CopyDir(dir.filePath("src"), dir.filePath("target")));
    EXPECT_TRUE(QFile::exists(dir.filePath("target/src/a.txt")));
    // "target/src" is taken by the copy before. With these flags the second copy goes beside it as
    // "src (2)" and does not merge into it.
    EXPECT_TRUE(File_DirOperations_Datail("copy", true, true, true, false, dir.filePath("src"),
                                          dir.filePath("target")));
    EXPECT_TRUE(QFile::exists(dir.filePath("target/src (2)/a.txt")));

    EXPECT_TRUE(MoveDir(dir.filePath("copy"), dir.filePath("moved")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy")));
    EXPECT_TRUE(QFile::exists(dir.filePath("moved/sub/b.txt")));
    EXPECT_TRUE(File_DirOperations_Datail("Rename", false, false, false, false, dir.filePath("moved"),
                                          dir.filePath("renamed")));
    EXPECT_TRUE(QFile::exists(dir.filePath("renamed/a.txt")));
    EXPECT_TRUE(DelDir(dir.filePath("renamed")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("renamed")));

    EXPECT_FALSE(CopyDir(dir.filePath("missing"), dir.filePath("x")));
    EXPECT_FALSE(CopyDir(dir.filePath("src/a.txt"), dir.filePath("x"))); // a file is no folder
    // An operation that is not known answers false and leaves the source alone, which the next
    // check confirms.
    EXPECT_FALSE(File_DirOperations_Datail("SHRED", false, false, false, false, dir.filePath("src"), ""));
    EXPECT_TRUE(QFile::exists(dir.filePath("src/a.txt")));
}

// The staged folder takes the folder's place whether or not there was one,
// and the folder's old content is then found under the staged name; a
// missing staged folder or a folder that cannot be made says why.
TEST(FileIO, AStagedFolderTakesTheFoldersPlaceWhole)
{
    QTemporaryDir dir;
    for (const char* folder : {"data", "staged", "first"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    WriteBytes(dir, "data/old.txt", "old");
    WriteBytes(dir, "staged/new.txt", "new");
    // Both folders exist, so they change places: "data" then holds new.txt and "staged" holds
    // old.txt. The caller can still get at the old content, or delete it.
    PutFolderInPlace(dir.filePath("staged"), dir.filePath("data"));
    EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::Files), QStringList({"new.txt"}));
    EXPECT_EQ(QDir(dir.filePath("staged")).entryList(QDir::Files), QStringList({"old.txt"}));

    WriteBytes(dir, "first/new.txt", "new");
    // With nothing at the target the staged folder is simply moved, and no folder remains under
    // its old name.
    PutFolderInPlace(dir.filePath("first"), dir.filePath("none"));
    EXPECT_EQ(QDir(dir.filePath("none")).entryList(QDir::Files), QStringList({"new.txt"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("first")));

    try {
        PutFolderInPlace(dir.filePath("missing"), dir.filePath("data"));
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so
        // that the message can be compared.
        ADD_FAILURE() << "a missing folder was put in place";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot put the folder \"%1\" in the place of \"%2\". No such file or "
                                 "directory")
                      .arg(dir.filePath("missing"), dir.filePath("data")));
    }
    // The failed call must not have taken "data" away: it still holds what the first call put
    // there.
    EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::Files), QStringList({"new.txt"}));

    // Makes the missing parent "made" along with the folder itself.
    MakeFolder(dir.filePath("made/deeper"));
    EXPECT_TRUE(QFileInfo(dir.filePath("made/deeper")).isDir());
    try {
        // A file stands where a parent folder would have to be, so the system's reason is "Not a
        // directory".
        MakeFolder(dir.filePath("data/new.txt/sub"));
        ADD_FAILURE() << "a folder was made below a file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create the folder \"%1\". Not a directory")
                                   .arg(dir.filePath("data/new.txt/sub")));
    }
}

TEST(FileIO, DeletingFiles)
{
    QTemporaryDir dir;
    const QString readOnly = WriteBytes(dir, "ro.txt", "x");
    // Without write permission on the file the deletion must still succeed. The second call
    // answers false because there is nothing left to delete.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_TRUE(ForceFileDelete(readOnly));
    EXPECT_FALSE(QFile::exists(readOnly));
    EXPECT_FALSE(ForceFileDelete(readOnly));

    WriteBytes(dir, "a.log", "x");
    WriteBytes(dir, "b.log", "x");
    WriteBytes(dir, "c.txt", "x");
    // The wildcard applies to the name part and leaves other files alone. Once no file matches,
    // the answer is false.
    EXPECT_TRUE(DelFiles(dir.filePath("*.log")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.log")));
    EXPECT_TRUE(QFile::exists(dir.filePath("c.txt")));
    EXPECT_FALSE(DelFiles(dir.filePath("*.log")));
}

TEST(FileIO, DelDirTreeKeepsDotFolders)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath("tree/sub");
    WriteBytes(dir, "tree/f.txt", "x");
    WriteBytes(dir, "tree/sub/g.txt", "x");
    EXPECT_TRUE(DelDirTree(dir.filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));

    root.mkpath("tree2/.git");
    WriteBytes(dir, "tree2/f.txt", "x");
    // The trailing backslash is accepted as a separator. The answer is false because ".git" is
    // left, and the tree with it, yet f.txt is gone: false does not mean that nothing was deleted.
    EXPECT_FALSE(DelDirTree(dir.filePath("tree2") + "\\"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("tree2/.git")));
    EXPECT_FALSE(QFile::exists(dir.filePath("tree2/f.txt")));
    // An empty name must not end up meaning the current folder.
    EXPECT_FALSE(DelDirTree(""));
}

TEST(FileIO, FileInUseWhileAHandleIsOpen)
{
    QTemporaryDir dir;
    const QString path = WriteBytes(dir, "busy.txt", "x");
    EXPECT_FALSE(IsFileInUse(path));
    EXPECT_FALSE(IsFileInUse(dir.filePath("missing.txt")));
    // A plain read-only handle without any lock, held by this very process, is enough to count as
    // use. A missing file is not in use.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(IsFileInUse(path));
    ::close(fd);
    EXPECT_FALSE(IsFileInUse(path));
}

TEST(FileIO, TempFilesAreCreatedWithUniqueNames)
{
    QSet<QString> names;
    // Each "*" in the pattern becomes a number from 0 to 9998, so a name looks like
    // "tmp12_3405.dat". The file is created at once, empty and closed to group and others, which
    // reserves the name.
    for (int i = 0; i < 20; ++i) {
        const QString name = GetTempFileName("trvcore-test", "tmp*_*.dat");
        EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).size(), 0);
        EXPECT_EQ(QFile::permissions(name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        EXPECT_TRUE(name.startsWith(QDir::tempPath() + "/trvcore-test/tmp"));
        // Drops the three letters of "tmp", leaving the two numbers with "_" between them.
        const QString base = QFileInfo(name).completeBaseName().mid(3);
        const QStringList numbers = base.split('_');
        ASSERT_EQ(numbers.size(), 2);
        for (const QString& n : numbers) {
            bool ok = false;
            const int value = n.toInt(&ok);
            EXPECT_TRUE(ok && value >= 0 && value <= 9998) << n.toStdString();
        }
        names.insert(name);
    }
    // A set swallows duplicates, so a size of 20 means that no name came twice.
    EXPECT_EQ(names.size(), 20);
    for (const QString& name : names)
        QFile::remove(name);

    const QString folder = GetTempFolder("trvcore-test", "dir*");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QDir().rmdir(folder);
    // With neither a subfolder nor a pattern the answer is the temporary folder itself, and no
    // file is made.
    EXPECT_EQ(GetTempFileName("", ""), QDir::tempPath());
    // A pattern is a plain name; one that leads out of the folder throws before a file is made
    // elsewhere.
    EXPECT_THROW(GetTempFileName("trvcore-test", "../escape*"), EArgumentException);
}

TEST(FileIO, TempSubFolderThatIsALinkIsRefused)
{
    QTemporaryDir elsewhere;
    const QString link = QDir::tempPath() + "/trvcore-planted-link";
    // A run that was cut short may have left the link behind, and QFile::link fails when the name
    // exists.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    // The link leads to a real, writable folder, so following it would succeed. The call has to
    // refuse, and the folder behind it must stay empty.
    EXPECT_THROW(GetTempFileName("trvcore-planted-link", "x*.tmp"), EInOutError);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    QFile::remove(link);
}

TEST(FileIO, TempNameWithoutStarThatIsTakenFails)
{
    // Without a "*" there is just one name to try. The first call creates it, so the second must
    // throw and not hand out the same file again.
    const QString first = GetTempFileName("trvcore-test", "fixed.tmp");
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_THROW(GetTempFileName("trvcore-test", "fixed.tmp"), EInOutError);
    QFile::remove(first);
}

// A name that replaces nothing: a file, a dangling link or any of the files
// one write makes under a name counts as taken.
TEST(FileIO, FreeFileNamesReplaceNothing)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    WriteBytes(dir, "Table.pdf", "own");
    // The link's target does not exist, so a plain existence test would call the name free,
    // although writing to it would go through the link. It counts as taken, and "Table.pdf" moves
    // on to "(3)".
    ASSERT_TRUE(QFile::link(d + "gone.pdf", d + "Table (2).pdf"));
    WriteBytes(dir, "notes", "own");
    WriteBytes(dir, "Print-2.pdf", "own");
    // Names the files a write in pages would make. The four characters cut off are ".pdf"; for
    // "Print.pdf" this gives "Print-1.pdf" and "Print-2.pdf". The second exists, so "Print.pdf" is
    // refused though no such file is there.
    const auto perPage = [](const QString& Name) {
        const QString stem = Name.chopped(4);
        return QStringList{stem + "-1.pdf", stem + "-2.pdf"};
    };
    struct Case
    {
        QString File;
        TFilesOfName FilesOf;
        QString Free;
    } cases[] = {
        {d + "Table.pdf", {}, d + "Table (3).pdf"},
        {d + "Other.pdf", {}, d + "Other.pdf"},
        {d + "notes", {}, d + "notes (2)"},
        {d + "Print.pdf", perPage, d + "Print (2).pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeFileName(c.File, c.FilesOf), c.Free) << c.File.toStdString();
    // Still the three bytes of "own": looking for a free name has not touched the file.
    EXPECT_EQ(QFile(d + "Table.pdf").size(), 3);
}

// Where a file nobody named can be written: its folder is made when missing;
// a file standing where the folder belongs sends it to the home folder.
TEST(FileIO, WritableFileNamesMakeTheirFolderOrFallBackToHome)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("Documents/sub/Table.pdf");
    // The name comes back unchanged; the missing folders above it are made, both levels at once.
    EXPECT_EQ(WritableFileName(missing), missing);
    EXPECT_TRUE(QFileInfo(dir.filePath("Documents/sub")).isDir());
    WriteBytes(dir, "NotAFolder", "x");
    EXPECT_EQ(WritableFileName(dir.filePath("NotAFolder/Table.pdf")), QDir::home().filePath("Table.pdf"));
}

TEST(FileIO, FinalDirectoryNames)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("maps");
    const QString file = WriteBytes(dir, "maps/nz.map", "x");
    // Free is the answer of the free function, Utils that of TPathUtils. They agree on folders,
    // with or without a trailing separator. For an existing file the first gives its folder,
    // "maps", and the second the last element, "nz.map". For "ab", which has no separator, the
    // first gives "ab" and the second nothing.
    struct Case
    {
        QString Path;
        QString Free;
        QString Utils;
    };
    const Case cases[] = {
        {"C:\\data\\maps\\", "maps", "maps"},
        {"C:\\data\\maps", "maps", "maps"},
        {"/data/maps/", "maps", "maps"},
        {"ab", "ab", ""},
        {"a", "", ""},
        {"", "", ""},
        {file, "maps", "nz.map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFinalDirectoryName(c.Path), c.Free) << c.Path.toStdString();
        EXPECT_EQ(TPathUtils::GetFinalDirectoryName(c.Path), c.Utils) << c.Path.toStdString();
    }
}

TEST(PathUtils, EqualityAndNames)
{
    // Separator style, case and a trailing separator make no difference; a missing letter does.
    EXPECT_TRUE(TPathUtils::IsEqual("C:\\Data\\Maps\\", "c:/data/maps"));
    EXPECT_FALSE(TPathUtils::IsEqual("C:\\Data\\Map", "c:/data/maps"));
    // The result has forward slashes whatever came in, and just the last extension goes:
    // "nz.tar.gz" becomes "nz.tar".
    EXPECT_EQ(TPathUtils::GetFullFileNameWithoutExt("C:\\data\\nz.shp"), "C:/data/nz");
    EXPECT_EQ(TPathUtils::GetFullFileNameWithoutExt("nz.tar.gz"), "nz.tar");
}

TEST(FileUtils, StartsProgramsWithoutAShell)
{
    QTemporaryDir dir;
    // The name holds a space and a semicolon. A shell that parsed it would split it there, and the
    // file waited for below would never appear under its full name.
    const QString marker = dir.filePath("ran; echo injected");
    const QString script = WriteBytes(dir, "touch.sh", "#!/bin/sh\ntouch \"$1\"\n");
    // The script can be started only with the execute permission, which a newly written file does
    // not have.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The quotes group the words into one argument and are not passed on, so the script receives
    // the bare path as $1.
    EXPECT_TRUE(TFileUtils::Execute(script, "\"" + marker + "\"", dir.path()));
    // The script runs detached: its mark is the event waited for.
    EXPECT_TRUE(trvtest::WaitUntil([&] { return QFile::exists(marker); }));
    EXPECT_FALSE(TFileUtils::Execute("open", dir.filePath("missing.sh")));
    EXPECT_FALSE(TFileUtils::Execute("print", script));
}

// The file steps tell nobody: a file no application takes is answered false.
// A caller that tells the user hands the file over through trv::OpenUrl,
// whose box names it.
TEST(FileUtils, AFileNoApplicationOpensIsToldByTheCallerWithItsPath)
{
    QTemporaryDir dir;
    const QString file = WriteBytes(dir, "report.pdf", "%PDF-");
    QStringList boxes;
    TMsgBoxPresenterScope presenter([&](const TMsgBoxRequest& R) {
        boxes << R.Title + "|" + R.Text;
        return uint32_t(IDOK);
    });
    QList<QUrl> handed;
    bool taken = false;
    // Stands in for the desktop: notes what it is handed and answers with taken, which is captured
    // by reference and so can be switched later in the test.
    const TUrlOpener desktop = [&](const QUrl& Url) {
        handed << Url;
        return taken;
    };
    EXPECT_FALSE(TFileUtils::Execute(file, desktop));
    EXPECT_EQ(handed, QList<QUrl>({QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(boxes.isEmpty());

    // Wraps the same opener in OpenUrl, which adds the box. The first call went without it, so it
    // returned false and stayed silent.
    const auto telling = [&](const QUrl& Url) { return OpenUrl(Url, desktop); };
    EXPECT_FALSE(TFileUtils::Execute("open", file, QString(), QString(), telling));
    EXPECT_EQ(handed.size(), 2);
    EXPECT_EQ(boxes, QStringList({"Open file|No application could be started to open this file:\n" + file}));
    taken = true;
    EXPECT_TRUE(TFileUtils::Execute(file, telling));
    // The opener accepted the file this time, so the box from the failed attempt is still the only
    // one.
    EXPECT_EQ(boxes.size(), 1);
}

TEST(PathArray, ElementsAndBuild)
{
    const TPathArray drive("C:\\Data\\Maps\\");
    EXPECT_EQ(drive, (QStringList{"C:", "Data", "Maps"}));
    EXPECT_EQ(drive.Build(), "C:/Data/Maps/");
    // A single argument is the last index to include, counted from 0; two arguments are the first
    // and the last. A first index past the last gives an empty path, while an index past the end
    // throws.
    EXPECT_EQ(drive.Build(1), "C:/Data/");
    EXPECT_EQ(drive.Build(1, 2), "Data/Maps/");
    EXPECT_EQ(drive.Build(1, 0), "");
    EXPECT_EQ(drive.IndexOf("maps"), 2);
    EXPECT_EQ(drive.IndexOf("x"), -1);
    EXPECT_THROW(drive.Build(3), EArgumentOutOfRangeException);

    // A leading or doubled separator leaves an empty element. The leading one is what lets Build
    // return "/home/x/" with its root.
    EXPECT_EQ(TPathArray("/home//x"), (QStringList{"", "home", "", "x"}));
    EXPECT_EQ(TPathArray("/home/x").Build(), "/home/x/");
    EXPECT_TRUE(TPathArray("").isEmpty());
    TPathArray added("b");
    // Despite the name the element goes to the front, so a path is built from its end upwards.
    added.AddElement("a");
    EXPECT_EQ(added.Build(), "a/b/");
    EXPECT_TRUE(TPathArray::IsPathSeperator('/'));
    EXPECT_TRUE(TPathArray::IsPathSeperator('\\'));
    EXPECT_FALSE(TPathArray::IsPathSeperator(':'));
}

TEST(PathBreadcrumb, BuildsAndFindsAlongThePath)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a/b/c");
    WriteBytes(dir, "a/Legend.xml", "top");
    WriteBytes(dir, "a/b/c/Legend.xml", "deep");
    IPathBreadcrumbPtr crumb = TPathBreadcrumbFactory::GetObject();
    // Mixed separators on purpose. GetPath gives the text back as it was set, while the paths
    // found below come out with forward slashes.
    crumb->SetPath(dir.path() + "\\a\\b\\c");
    EXPECT_EQ(crumb->GetPath(), dir.path() + "\\a\\b\\c");
    const int last = crumb->GetCount() - 1;
    // BuildPath is lenient where GetItem is not: an index past the end means the whole path and a
    // negative one an empty text, but GetItem throws.
    EXPECT_EQ(crumb->BuildPath(99), crumb->BuildPath(last));
    EXPECT_EQ(crumb->BuildPath(-1), "");
    EXPECT_EQ(crumb->GetItem(last), "c");
    EXPECT_THROW(crumb->GetItem(last + 1), EArgumentOutOfRangeException);

    QString found = "unchanged";
    // From the end the deepest folder wins, from the start the shallowest. On a miss the output
    // keeps its value, so the returned flag decides.
    EXPECT_TRUE(crumb->FindFileFromEnd("Legend.xml", found));
    EXPECT_EQ(found, dir.path() + "/a/b/c/Legend.xml");
    EXPECT_TRUE(crumb->FindFileFromStart("Legend.xml", found));
    EXPECT_EQ(found, dir.path() + "/a/Legend.xml");
    found = "unchanged";
    EXPECT_FALSE(crumb->FindFileFromEnd("none.xml", found));
    EXPECT_EQ(found, "unchanged");

    crumb->SetPath("C:\\x\\");
    // "C:", "x" and the empty text after the last separator. TPathArray drops that last one, so
    // counts from the two classes cannot be mixed.
    EXPECT_EQ(crumb->GetCount(), 3); // the empty last element is kept
}

TEST(PathElements, FindsShallowestAndDeepestFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a/b/c");
    WriteBytes(dir, "a/Legend.xml", "top");
    WriteBytes(dir, "a/b/Legend.xml", "mid");
    const QString file = WriteBytes(dir, "a/b/c/data.grd", "x");

    // With true the file name is left off and the elements end at the folder "c", from which the
    // search goes upwards.
    const TPathElements elements(file, true);
    EXPECT_EQ(elements.ToString(), dir.path() + "/a/b/c");
    // "c" has no legend, so the nearest one upwards is in "b". The last argument decides whether
    // the file name is appended to the folder found.
    EXPECT_EQ(elements.PathContainingFileFromEnd("Legend.xml", false), dir.path() + "/a/b");
    EXPECT_EQ(elements.PathContainingFileFromStart("Legend.xml", false), dir.path() + "/a");
    EXPECT_EQ(elements.PathContainingFileFromEnd("Legend.xml", true), dir.path() + "/a/b/Legend.xml");
    EXPECT_EQ(TPathElements::PathContainingFileFromStart(file, "Legend.xml", true),
              dir.path() + "/a/Legend.xml");
    EXPECT_EQ(MessageOf([&] { elements.PathContainingFileFromEnd("none.xml", false); }),
              "The file \"none.xml\" could not be found");
    EXPECT_THROW(TPathElements::PathContainingFileFromEnd(file, "none.xml", false), EFileNotFound);

    // Unlike the breadcrumb, a failed try empties the output, so an earlier value does not survive
    // it.
    QString result = "stale";
    EXPECT_FALSE(elements.TryPathContainingFileFromEnd("none.xml", false, result));
    EXPECT_EQ(result, "");
    EXPECT_TRUE(elements.TryPathContainingFileFromStart("Legend.xml", false, result));
    EXPECT_EQ(result, dir.path() + "/a");
    // An index stands for the path up to that element: the last one is "c", where the file lies,
    // and the one before is "b", where it does not.
    EXPECT_TRUE(elements.PathContainsFile(elements.Count() - 1, "data.grd"));
    EXPECT_FALSE(elements.PathContainsFile(elements.Count() - 2, "data.grd"));
}

TEST(PathElements, ElementsAndIndexes)
{
    // With false the file name stays as the fifth element. The spaces around "Data" are trimmed,
    // also in the path that is put together again.
    TPathElements elements("C:\\ Data \\maps\\data\\x.grd", false);
    EXPECT_EQ(elements.Count(), 5);
    EXPECT_EQ(elements.GetElement(1), "Data");
    EXPECT_EQ(elements.ToString(), "C:/Data/maps/data/x.grd");
    EXPECT_EQ(elements.ToStringUpToIndex(1), "C:/Data");
    // -1 gives an empty text, which fits the "not found" answer of the index searches, but 5 is
    // past the last element and throws.
    EXPECT_EQ(elements.ToStringUpToIndex(-1), "");
    // "Data" at 1 and "data" at 3 both match without regard to case, so the two directions give
    // different indexes.
    EXPECT_EQ(elements.IndexFromStart("DATA"), 1);
    EXPECT_EQ(elements.IndexFromEnd("DATA"), 3);
    EXPECT_EQ(elements.IndexFromEnd("none"), -1);
    elements.SetElement(4, "y.grd");
    EXPECT_EQ(elements.GetElement(4), "y.grd");
    EXPECT_THROW(elements.GetElement(5), EArgumentOutOfRangeException);
    EXPECT_THROW(elements.ToStringUpToIndex(5), EArgumentOutOfRangeException);
    EXPECT_THROW(TPathElements::RaiseFileNotFoundError("x"), EFileNotFound);
}
