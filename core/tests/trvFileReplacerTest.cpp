#include "trvFileReplacer.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace trv;

namespace {

class FileReplacerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = trvtest::UserHome() + QStringLiteral("/replacer");
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
    }
    void TearDown() override { QDir(Dir).removeRecursively(); }

    QString File() const { return Dir + QStringLiteral("/Saved.xml"); }
    static QByteArray Read(const QString& Name)
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString& Name, const QByteArray& Bytes)
    {
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(Bytes), Bytes.size());
    }
    QStringList Entries() const { return QDir(Dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString Dir;
};

QByteArray Text(int Size)
{
    QByteArray bytes;
    while (bytes.size() < Size)
        bytes += "<place name=\"" + QByteArray::number(bytes.size()) + "\"/>\n";
    bytes.truncate(Size);
    return bytes;
}

// The ways the program's writers hand their bytes over.
struct TWay
{
    const char* Name;
    std::function<void(TFileReplacer&, const QByteArray&)> Write;
};

const TWay Ways[] = {
    {"at once", [](TFileReplacer& F, const QByteArray& B) { F.Write(B); }},
    // A stream writer on the device: many small writes.
    {"in small pieces through the device",
     [](TFileReplacer& F, const QByteArray& B) {
         for (qsizetype i = 0; i < B.size(); i += 7)
             F.Device().write(B.mid(i, 7));
     }},
    // An archive writes its count again at the start once it knows it.
    {"with a seek back over the start",
     [](TFileReplacer& F, const QByteArray& B) {
         F.Device().write(QByteArray(qMin<qsizetype>(4, B.size()), '?'));
         F.Device().write(B.mid(4));
         // Refused when what waits cannot be written out; the commit says why.
         F.Device().seek(0);
         F.Device().write(B.left(4));
     }},
};

} // namespace

// Whatever way the bytes come, and whether they wait in the buffer until the
// commit or go straight out, the file holds exactly them.
TEST_F(FileReplacerTest, TheFileHoldsEveryByteWritten)
{
    for (const TWay& way : Ways)
        for (int size : {0, 300, 200 * 1024}) {
            SCOPED_TRACE(testing::Message() << way.Name << ", " << size << " bytes");
            Write(File(), "old");
            const QByteArray bytes = Text(size);
            {
                TFileReplacer file(File());
                way.Write(file, bytes);
                file.Commit();
            }
            EXPECT_TRUE(Read(File()) == bytes) << Read(File()).size() << " bytes";
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
        }
}

// A write the system refuses, from the first byte or part-way (a file-size
// limit, as a full disk refuses one), leaves the old file byte for byte and
// no temporary file, and the error names the file and gives the system's
// reason. The small file waits in the buffer until the commit; the large
// one goes out while it is written.
TEST_F(FileReplacerTest, ARefusedWriteLeavesTheOldFileAndSaysWhy)
{
    const QByteArray old = Text(336);
    const QString expected = QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(File(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    for (const TWay& way : Ways)
        for (int size : {600, 200 * 1024})
            for (rlim_t limit : {rlim_t(0), rlim_t(128), rlim_t(size / 2)}) {
                SCOPED_TRACE(testing::Message()
                             << way.Name << ", " << size << " bytes, refused past " << limit);
                Write(File(), old);
                const QByteArray bytes = Text(size);
                QString message = QStringLiteral("<no exception>");
                {
                    trvtest::TFileSizeLimit full(limit);
                    ASSERT_TRUE(full.Active());
                    try {
                        TFileReplacer file(File());
                        way.Write(file, bytes);
                        file.Commit();
                    } catch (const EWriteError& e) {
                        message = e.Message();
                    }
                }
                EXPECT_EQ(message, expected);
                EXPECT_TRUE(Read(File()) == old) << Read(File()).size() << " bytes";
                EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
            }
}

// A file kept from others is theirs to read at no moment: the temporary file
// is the owner's alone before its first byte, and so is the file it becomes.
TEST_F(FileReplacerTest, AnOwnersFileIsNeverReadableByOthers)
{
    Write(File(), "old");
    ASSERT_TRUE(QFile::setPermissions(File(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    TFileReplacer file(File(), sfmOwnerOnly);
    struct stat st
    {
    };
    ASSERT_EQ(::fstat(static_cast<QFileDevice&>(file.Device()).handle(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.Write("secret");
    file.Commit();
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(File()), "secret");
}
