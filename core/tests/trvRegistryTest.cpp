#include "trvRegistry.h"
#include "trvFileTypeAssociation.h"
#include "trvIO.h"
#include "trvRegistryUtils.h"
#include "trvUACHelper.h"

#include "FileModeScope.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// Every test gets a registry of its own.
class Registry : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    void SetUp() override { TRegistry::SetStoreFolder(Dir.filePath("registry")); }
    void TearDown() override { TRegistry::SetStoreFolder(QString()); }

    static QString DefaultOf(const QString& Key)
    {
        TRegistry Reg(HKEY_CLASSES_ROOT);
        if (!Reg.OpenKeyReadOnly(Key))
            return "<missing>";
        return Reg.ReadString(QString());
    }
};

QStringList RegistryNames(const TStringDynArray& Names)
{
    return QStringList(Names.begin(), Names.end());
}

} // namespace

TEST_F(Registry, KeysAndValuesPersistAcrossObjects)
{
    {
        TRegistry Reg;
        EXPECT_FALSE(Reg.OpenKeyReadOnly("Software\\Trevalonics"));
        ASSERT_TRUE(Reg.OpenKey("Software\\Trevalonics\\Norvaki", true));
        Reg.WriteString("", "default");
        Reg.WriteString("Folder/Name", "C:\\Data");
        ASSERT_TRUE(Reg.OpenKey("\\Software\\Empty", true));
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software"));
    EXPECT_EQ(Reg.GetKeyNames(), QStringList({"Empty", "Trevalonics"}));
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Trevalonics\\Norvaki"));
    EXPECT_EQ(Reg.ReadString(""), "default");
    EXPECT_EQ(Reg.ReadString("Folder/Name"), "C:\\Data");
    EXPECT_TRUE(Reg.ValueExists("Folder/Name"));
    EXPECT_EQ(Reg.ReadString("missing"), "");
    EXPECT_TRUE(Reg.GetKeyNames().isEmpty());
    EXPECT_TRUE(ThrowsWithMessage<ERegistryException>([&] { Reg.WriteString("x", "y"); },
                                                      "Failed to set data for 'x'"));
    // Each root key is a tree of its own.
    TRegistry Machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Machine.KeyExists("Software"));
}

TEST_F(Registry, DeleteKeyRemovesTheSubtreeOnly)
{
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A\\B\\C", true));
    ASSERT_TRUE(Reg.OpenKey("A\\BB", true));
    ASSERT_TRUE(Reg.OpenKey("A", true));
    EXPECT_TRUE(Reg.DeleteKey("B"));
    EXPECT_FALSE(Reg.DeleteKey("B"));
    EXPECT_FALSE(Reg.KeyExists("\\A\\B\\C"));
    EXPECT_TRUE(Reg.KeyExists("\\A\\BB"));
}

TEST_F(Registry, UtilsOpenInTheStatedModeOrFail)
{
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [] { TRegistryUtils::OpenKey(HKEY_CURRENT_USER, "X", okmReadOnly); }, "Failed to open registry key"));
    auto Reg = TRegistryUtils::OpenKey(HKEY_CURRENT_USER, "X", okmReadWrite);
    EXPECT_EQ(Reg->CurrentPath(), "X");
    TRegistryUtils::WriteChildKeyString(*Reg, "Child", "Value", "1");
    EXPECT_EQ(TRegistryUtils::ReadChildKeyString(*Reg, "Child", "Value"), "1");
    EXPECT_EQ(TRegistryUtils::ReadChildKeyString(*Reg, "Child", "Other"), "");
    EXPECT_THROW(TRegistryUtils::ReadChildKeyString(*Reg, "Nobody", ""), Exception);

    auto Child = TRegistryUtils::OpenSubkey(*Reg, "Child", okmReadOnly, oskmNew);
    EXPECT_EQ(Child->CurrentPath(), "X\\Child");
    EXPECT_EQ(Reg->CurrentPath(), "X");
    EXPECT_THROW(TRegistryUtils::OpenSubkey(*Reg, "Nobody", okmReadOnly, oskmNew), Exception);
    TRegistryUtils::OpenSubkey(*Reg, "Child", okmReadOnly, oskmReuse);
    EXPECT_EQ(Reg->CurrentPath(), "X\\Child");
    EXPECT_EQ(RegistryNames(TRegistryUtils::GetChildKeyNames(HKEY_CURRENT_USER, "X")),
              QStringList({"Child"}));
}

TEST_F(Registry, RecursiveDeleteNeedsTheKeyAndRefusesAnEmptyName)
{
    TRegistryUtils::OpenKey(HKEY_CURRENT_USER, "P\\K\\S1\\T", okmReadWrite);
    TRegistryUtils::OpenKey(HKEY_CURRENT_USER, "P\\Keep", okmReadWrite);
    TRegistryUtils::DeleteKey(HKEY_CURRENT_USER, "P", "K", true);
    EXPECT_EQ(RegistryNames(TRegistryUtils::GetChildKeyNames(HKEY_CURRENT_USER, "P")), QStringList({"Keep"}));
    EXPECT_THROW(TRegistryUtils::DeleteKey(HKEY_CURRENT_USER, "P", "K", true), Exception);
    TRegistryUtils::DeleteKey(HKEY_CURRENT_USER, "P", "K", false);
    EXPECT_THROW(TRegistryUtils::DeleteKey(HKEY_CURRENT_USER, "", "", true), EArgumentException);
    EXPECT_THROW(TRegistryUtils::DeleteKey(HKEY_CURRENT_USER, "P", "\\", true), EArgumentException);
    EXPECT_TRUE(TRegistry().KeyExists("P\\Keep"));
}

TEST_F(Registry, FileTypeAssociationSavesLoadsAndDeletes)
{
    TFileTypeAssociation Assoc;
    Assoc.SetExt(".abc");
    Assoc.SetFileTypeName("abcfile");
    Assoc.SetName("ABC document");
    Assoc.SetDefaultIcon("/usr/share/icons/abc.png");
    Assoc.SetDefaultAction("open");
    Assoc.SetAction("print", "abcview --print \"%1\"");
    Assoc.SetAction("open", "abcview \"%1\"");
    Assoc.Save();

    EXPECT_EQ(DefaultOf(".abc"), "abcfile");
    EXPECT_EQ(DefaultOf("abcfile"), "ABC document");
    EXPECT_EQ(DefaultOf("abcfile\\DefaultIcon"), "/usr/share/icons/abc.png");
    EXPECT_EQ(DefaultOf("abcfile\\shell"), "open");
    EXPECT_EQ(DefaultOf("abcfile\\shell\\open\\Command"), "abcview \"%1\"");
    EXPECT_EQ(DefaultOf("abcfile\\shell\\print\\Command"), "abcview --print \"%1\"");

    TFileTypeAssociation Read;
    Read.SetName("stale");
    Read.Load(".abc");
    EXPECT_EQ(Read.Ext(), ".abc");
    EXPECT_EQ(Read.FileTypeName(), "abcfile");
    EXPECT_EQ(Read.Name(), "ABC document");
    EXPECT_EQ(Read.DefaultIcon(), "/usr/share/icons/abc.png");
    EXPECT_EQ(Read.DefaultAction(), "open");
    EXPECT_EQ(Read.Actions(), Assoc.Actions());

    TFileTypeAssociation::Delete(".abc");
    EXPECT_EQ(DefaultOf(".abc"), "<missing>");
    EXPECT_EQ(DefaultOf("abcfile"), "<missing>");
    EXPECT_THROW(TFileTypeAssociation().Load(".abc"), Exception);
}

TEST_F(Registry, LoadStopsAtAMissingKeyAndDeleteStillRemovesTheExtension)
{
    TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, ".xyz", okmReadWrite)->WriteString("", "xyzfile");
    TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, "xyzfile", okmReadWrite)->WriteString("", "XYZ");
    TFileTypeAssociation Assoc;
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { Assoc.Load(".xyz"); }, "Failed to open registry key"));
    EXPECT_EQ(Assoc.FileTypeName(), "xyzfile");
    EXPECT_EQ(Assoc.Name(), "XYZ");

    TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, ".broken", okmReadWrite)->WriteString("", "nothing");
    // The file type it names is missing: that deletion fails, after the
    // extension's key is gone.
    EXPECT_THROW(TFileTypeAssociation::Delete(".broken"), Exception);
    EXPECT_EQ(DefaultOf(".broken"), "<missing>");
    EXPECT_THROW(TFileTypeAssociation::Delete(".never"), Exception);
    EXPECT_EQ(DefaultOf(".xyz"), "xyzfile");
}

namespace {

struct StartRecorder
{
    QString Program;
    QStringList Arguments;
    int Starts = 0;
    bool Answer = true;
    StartRecorder()
    {
        Previous =
            TFileUtils::SetProcessStarter([this](const QString& P, const QStringList& A, const QString&) {
                ++Starts;
                Program = P;
                Arguments = A;
                return Answer;
            });
    }
    ~StartRecorder() { TFileUtils::SetProcessStarter(Previous); }
    TFileUtils::TProcessStarter Previous;
};

} // namespace

TEST(UACHelper, LaunchAsAdminRestartsThroughPkexecWithTheSwitch)
{
    StartRecorder Rec;
    EXPECT_TRUE(TUACHelper::LaunchAsAdmin("/opt/desk/forecastdesk", QStringList{"a", "b c", "say \"hi\""}));
    EXPECT_EQ(Rec.Program, "pkexec");
    EXPECT_EQ(Rec.Arguments,
              QStringList({"/opt/desk/forecastdesk", "a", "b c", "say \"hi\"", "-uacrelaunch"}));
    EXPECT_TRUE(TUACHelper::LaunchAsAdmin("/opt/desk/forecastdesk", QStringList{}));
    EXPECT_EQ(Rec.Arguments, QStringList({"/opt/desk/forecastdesk", "-uacrelaunch"}));
    EXPECT_TRUE(TUACHelper::LaunchAsAdmin("/opt/desk/forecastdesk", QString("-open \"my file\"")));
    EXPECT_EQ(Rec.Arguments, QStringList({"/opt/desk/forecastdesk", "-open", "my file", "-uacrelaunch"}));
    Rec.Answer = false;
    EXPECT_FALSE(TUACHelper::LaunchAsAdmin("/opt/desk/forecastdesk", QString()));
    EXPECT_EQ(Rec.Arguments, QStringList({"/opt/desk/forecastdesk", "-uacrelaunch"}));
}

TEST(UACHelper, StartedFromRelaunchMatchesTheSwitchExactly)
{
    EXPECT_TRUE(TUACHelper::StartedFromRelaunch({"x", "-uacrelaunch"}));
    EXPECT_FALSE(TUACHelper::StartedFromRelaunch({"-UACRelaunch"}));
    EXPECT_FALSE(TUACHelper::StartedFromRelaunch({"uacrelaunch"}));
    EXPECT_FALSE(TUACHelper::StartedFromRelaunch());
}

TEST(UACHelper, ProbesCreateAndWriteAndFreeTheProbeFile)
{
    QTemporaryDir Dir;
    const QString Missing = Dir.filePath("new/sub");
    TUACHelperToken Token;
    TUACHelper::InitToken(Token, Missing);
    EXPECT_GE(Token.ID, 0);
    EXPECT_LT(Token.ID, 0x3FFFFFFF);
    EXPECT_FALSE(Token.AllowDirCreate);
    EXPECT_EQ(TUACHelper::CheckForCreate(Token), cfcFolderDoesNotExist);
    EXPECT_FALSE(QFileInfo::exists(Missing));
    EXPECT_TRUE(Token.Filename.isEmpty());

    TUACHelper::InitToken(Token, Missing, true);
    EXPECT_EQ(TUACHelper::CheckForWrite(Token), cfcOK);
    EXPECT_EQ(Token.Filename, Missing + "/TestFile" + QString::number(Token.ID));
    EXPECT_TRUE(QFileInfo(Token.Filename).isFile());
    EXPECT_EQ(TUACHelper::CheckForWrite(Token), cfcOK);
    const QString Probe = Token.Filename;
    TUACHelper::FreeToken(Token);
    EXPECT_FALSE(QFileInfo::exists(Probe));
    EXPECT_TRUE(Token.Filename.isEmpty());
    TUACHelper::FreeToken(Token);
}

TEST(UACHelper, ProbesReportFailuresAndDoNotFollowLinks)
{
    QTemporaryDir Dir;
    QFile Blocker(Dir.filePath("file"));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    TUACHelperToken Token;
    TUACHelper::InitToken(Token, Dir.filePath("file/sub"), true);
    EXPECT_EQ(TUACHelper::CheckForCreate(Token), cfcFolderCouldNotBeCreated);

    // A link in the probe's place must not lead the probe to another file.
    TUACHelper::InitToken(Token, Dir.path());
    const QString Target = Dir.filePath("precious");
    {
        QFile File(Target);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("keep");
    }
    ASSERT_TRUE(QFile::link(Target, Dir.filePath("TestFile" + QString::number(Token.ID))));
    EXPECT_EQ(TUACHelper::CheckForCreate(Token), cfcFileCreateFailed);
    EXPECT_TRUE(Token.Filename.isEmpty());
    EXPECT_EQ(QFileInfo(Target).size(), 4);

    QDir().mkpath(Dir.filePath("locked"));
    QFile::setPermissions(Dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    {
        const trvtest::TFileModeScope modesBind;
        ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
        TUACHelper::InitToken(Token, Dir.filePath("locked"));
        EXPECT_EQ(TUACHelper::CheckForWrite(Token), cfcFileCreateFailed);
    }
    QFile::setPermissions(Dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

QString ReadText(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

QString DataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

} // namespace

TEST_F(Registry, SaveTellsTheDesktopAndDeleteTakesItBack)
{
    TFileTypeAssociation Assoc;
    Assoc.SetExt(".abc");
    Assoc.SetFileTypeName("ABCfile_2");
    Assoc.SetName("ABC <document>\nExec=evil");
    Assoc.SetDefaultIcon("abc-icon");
    Assoc.SetDefaultAction("open");
    Assoc.SetAction("open", "/usr/bin/abcview --at 50% \"%1\"");
    Assoc.Save();

    const QString Package = DataHome() + "/mime/packages/trv-ABCfile_2.xml";
    const QString Entry = DataHome() + "/applications/trv-ABCfile_2.desktop";
    const QString PackageText = ReadText(Package);
    EXPECT_TRUE(PackageText.contains("<mime-type type=\"application/x-trv-abcfile-2\">"));
    EXPECT_TRUE(PackageText.contains("<comment>ABC &lt;document&gt; Exec=evil</comment>"));
    EXPECT_TRUE(PackageText.contains("<glob pattern=\"*.abc\"/>"));
    const QString EntryText = ReadText(Entry);
    EXPECT_TRUE(EntryText.contains("\nExec=/usr/bin/abcview --at 50%% %f\n"));
    EXPECT_TRUE(EntryText.contains("\nName=ABC <document> Exec=evil\n"));
    EXPECT_TRUE(EntryText.contains("\nIcon=abc-icon\n"));
    EXPECT_TRUE(EntryText.contains("\nMimeType=application/x-trv-abcfile-2;\n"));

    Assoc.Delete();
    EXPECT_FALSE(QFile::exists(Package));
    EXPECT_FALSE(QFile::exists(Entry));
}

TEST_F(Registry, AFileTypeNameThatIsNoPlainNameIsNotPublished)
{
    TFileTypeAssociation Assoc;
    Assoc.SetExt(".abc");
    Assoc.SetFileTypeName("../escape");
    Assoc.SetDefaultAction("open");
    Assoc.SetAction("open", "abcview %1");
    Assoc.Save();
    EXPECT_EQ(DefaultOf(".abc"), "../escape");
    EXPECT_FALSE(QFile::exists(DataHome() + "/mime/escape.xml"));
    EXPECT_FALSE(QFile::exists(DataHome() + "/mime/packages/trv-../escape.xml"));
    EXPECT_FALSE(QDir(DataHome() + "/applications").exists("trv-../escape.desktop"));
}
