#include "trvProxy.h"
#include "trvMessageBox.h"
#include "trvSpecialFolders.h"
#include "trvUserDataProtection.h"

#include "TestUserTexts.h"
#include "TestXmlDocs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

using namespace trv;

namespace {

class ProxySettingsTest : public testing::Test
{
protected:
    void SetUp() override { QFile::remove(FileName()); }
    void TearDown() override { QFile::remove(FileName()); }

    static QString FileName()
    {
        return QDir(TSpecialFolders::GetLocalAppData())
            .filePath(QStringLiteral("Trevalonics/Settings/Proxy Settings.xml"));
    }
    static void WriteFile(const QByteArray& Content)
    {
        QDir().mkpath(QFileInfo(FileName()).absolutePath());
        QFile File(FileName());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
    }
    static QByteArray FileBytes(const QString& Name = FileName())
    {
        QFile File(Name);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }
    static QDomElement ReadRoot()
    {
        QFile File(FileName());
        EXPECT_TRUE(File.open(QIODevice::ReadOnly));
        QDomDocument Doc;
        EXPECT_TRUE(Doc.setContent(&File));
        return Doc.documentElement();
    }
};

} // namespace

TEST_F(ProxySettingsTest, LivesInTheLocalApplicationDataFolder)
{
    TProxySettings settings;
    EXPECT_EQ(settings.FileName(), FileName());
    // The folder is made by the save, which says why when it cannot be.
    settings.Save();
    EXPECT_TRUE(QFileInfo(FileName()).isFile());
}

// A file that does not read whole keeps the values read before the fault and
// says why, naming the file; the file itself is left as it is.
TEST_F(ProxySettingsTest, ReadsFilesUpToTheFirstBadValue)
{
    struct
    {
        const char* Why;
        QByteArray Content;
        bool Enabled;
        QString Server;
        int Port;
        QString User;
        QString Password;
        // Null: read whole; empty: the XML step's own words.
        const char* Unread = nullptr;
    } const Cases[] = {
        {"no file", {}, false, {}, 0, {}, {}},
        {"all values in the clear, as older versions wrote them",
         "<proxy-settings "
         "enabled=\"-1\"><server>proxy.local</server><port>3128</port><username>bob</username>"
         "<password>clear pw</password></proxy-settings>",
         true, "proxy.local", 3128, "bob", "clear pw"},
        {"a port that is no number stops the reading",
         "<proxy-settings enabled=\"-1\"><server>p</server><port>abc</port><username>bob</username>"
         "<password>x</password></proxy-settings>",
         true,
         "p",
         0,
         {},
         {},
         "its port \"abc\" is not a whole number"},
        {"a missing port",
         "<proxy-settings enabled=\"0\"><server>p</server></proxy-settings>",
         false,
         "p",
         0,
         {},
         {},
         "its port \"\" is not a whole number"},
        {"enabled in words",
         "<proxy-settings enabled=\"TRUE\"><port>1</port></proxy-settings>",
         true,
         {},
         1,
         {},
         {}},
        {"enabled zero",
         "<proxy-settings enabled=\"0\"><server>s</server><port>8</port></proxy-settings>",
         false,
         "s",
         8,
         {},
         {}},
        {"enabled missing",
         "<proxy-settings><server>s</server><port>8</port></proxy-settings>",
         false,
         {},
         0,
         {},
         {},
         "its root element has no \"enabled\" attribute"},
        {"enabled not a Boolean",
         "<proxy-settings enabled=\"yes\"><server>s</server></proxy-settings>",
         false,
         {},
         0,
         {},
         {},
         "its \"enabled\" attribute \"yes\" is neither true nor false"},
        {"not XML", "<proxy-settings enabled=", false, {}, 0, {}, {}, ""},
        // Refused by the reading step before the entity is expanded.
        {"an entity bomb",
         trvtest::EntityBombXml("<proxy-settings enabled=\"-1\">", "<server>p</server><port>8</port>"),
         false,
         {},
         0,
         {},
         {},
         ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        QFile::remove(FileName());
        if (!C.Content.isEmpty())
            WriteFile(C.Content);
        {
            TProxySettings S;
            EXPECT_EQ(S.Enabled(), C.Enabled);
            EXPECT_EQ(S.Server(), C.Server);
            EXPECT_EQ(S.Port(), C.Port);
            EXPECT_EQ(S.Username(), C.User);
            EXPECT_EQ(S.Password(), C.Password);
            const QString Told = S.UnreadText();
            if (!C.Unread) {
                EXPECT_EQ(Told, QString());
            } else {
                EXPECT_TRUE(
                    Told.startsWith(QStringLiteral("Your proxy settings could not all be read from \"%1\" (")
                                        .arg(FileName())))
                    << Told.toStdString();
                EXPECT_EQ(Told.count(FileName()), 1) << Told.toStdString();
                if (*C.Unread)
                    EXPECT_TRUE(Told.contains(QStringLiteral("(%1)").arg(QString::fromUtf8(C.Unread))))
                        << Told.toStdString();
            }
        }
        if (!C.Content.isEmpty())
            EXPECT_EQ(FileBytes(), C.Content) << "reading leaves the file as it is";
    }
}

// The next save of a file that did not read whole first keeps it, byte for
// byte and readable by its owner only, beside it; then writes the new
// settings. The old file is readable by everyone, as one written by hand or
// by an older version may be: the copy, which may hold a password, is not.
// A file that read whole, and a second save, keep no copy.
TEST_F(ProxySettingsTest, ASaveKeepsAFileThatDidNotReadWholeBesideIt)
{
    const QString Backup =
        QFileInfo(FileName()).absolutePath() + QStringLiteral("/Proxy Settings-backup.xml");
    const QByteArray Sound =
        "<proxy-settings enabled=\"0\"><server>s</server><port>8</port></proxy-settings>";
    const struct
    {
        const char* Why;
        QByteArray Content;
        bool Kept;
    } Cases[] = {
        {"not XML", "<proxy-settings enabled=\"-1\"><server>p", true},
        {"a port that is no number",
         "<proxy-settings enabled=\"-1\"><server>p</server><port>80a</port><password>clear</password>"
         "</proxy-settings>",
         true},
        {"read whole", Sound, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        QFile::remove(FileName());
        QFile::remove(Backup);
        WriteFile(C.Content);
        ASSERT_TRUE(QFile::setPermissions(FileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
        std::vector<TMsgBoxRequest> Boxes;
        TMsgBoxPresenterScope Presenter([&](const TMsgBoxRequest& R) {
            Boxes.push_back(R);
            return uint32_t(IDOK);
        });
        {
            TProxySettings S;
            S.SetEnabled(true);
            S.SetServer(QStringLiteral("new.proxy"));
            S.SetPort(3128);
            S.Save();
            EXPECT_EQ(QFile::exists(Backup), C.Kept);
            if (C.Kept) {
                EXPECT_EQ(FileBytes(Backup), C.Content);
                struct stat St
                {
                };
                ASSERT_EQ(::stat(QFile::encodeName(Backup).constData(), &St), 0);
                EXPECT_EQ(St.st_mode & 0777, 0600u);
                QFile::remove(Backup);
            }
        } // changed: saved again on destruction, with nothing more to keep
        EXPECT_FALSE(QFile::exists(Backup));
        const TProxySettings After;
        EXPECT_EQ(After.UnreadText(), QString());
        EXPECT_EQ(After.Server(), QStringLiteral("new.proxy"));
        EXPECT_EQ(After.Port(), 3128);
    }
    QFile::remove(Backup);
}

TEST_F(ProxySettingsTest, SavesAllValuesWithThePasswordProtected)
{
    {
        TProxySettings S;
        S.SetEnabled(true);
        S.SetServer(QStringLiteral("proxy.example"));
        S.SetPort(8080);
        S.SetUsername(QStringLiteral("alice"));
        S.SetPassword(QStringLiteral("wonder land"));
        S.Save();
    }
    const QDomElement Root = ReadRoot();
    EXPECT_EQ(Root.tagName(), QStringLiteral("proxy-settings"));
    EXPECT_EQ(Root.attribute(QStringLiteral("enabled")), QStringLiteral("-1"));
    QStringList Children;
    for (QDomElement E = Root.firstChildElement(); !E.isNull(); E = E.nextSiblingElement())
        Children << E.tagName();
    EXPECT_EQ(Children, (QStringList{"server", "port", "username", "password"}));
    EXPECT_EQ(Root.firstChildElement(QStringLiteral("port")).text(), QStringLiteral("8080"));
    const QString Stored = Root.firstChildElement(QStringLiteral("password")).text();
    EXPECT_TRUE(TUserDataProtection::IsProtectedText(Stored));
    EXPECT_FALSE(Stored.contains(QStringLiteral("wonder")));

    struct stat St
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(FileName()).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);

    TProxySettings Again;
    EXPECT_TRUE(Again.Enabled());
    EXPECT_EQ(Again.Server(), QStringLiteral("proxy.example"));
    EXPECT_EQ(Again.Port(), 8080);
    EXPECT_EQ(Again.Username(), QStringLiteral("alice"));
    EXPECT_EQ(Again.Password(), QStringLiteral("wonder land"));
}

// A server or user name pasted with characters XML cannot hold is read back
// as it was, and the rest of the file with it.
TEST_F(ProxySettingsTest, EveryTextReadsBackAsItWas)
{
    for (const auto& c : trvtest::UserTexts()) {
        SCOPED_TRACE(c.What);
        {
            TProxySettings S;
            S.SetEnabled(true);
            S.SetServer(c.Text);
            S.SetPort(3128);
            S.SetUsername(c.Text);
            S.Save();
        }
        TProxySettings Again;
        EXPECT_EQ(Again.UnreadText(), QString());
        EXPECT_TRUE(Again.Enabled());
        EXPECT_EQ(Again.Server(), c.Text);
        EXPECT_EQ(Again.Port(), 3128);
        EXPECT_EQ(Again.Username(), c.Text);
    }
}

TEST_F(ProxySettingsTest, AClearPasswordIsWrittenBackProtected)
{
    WriteFile("<proxy-settings enabled=\"0\"><server>s</server><port>1</port><username>u</username>"
              "<password>old clear</password></proxy-settings>");
    {
        TProxySettings S;
        EXPECT_EQ(S.Password(), QStringLiteral("old clear"));
        S.SetPort(2);
    } // changed: saved on destruction
    const QString Stored = ReadRoot().firstChildElement(QStringLiteral("password")).text();
    EXPECT_TRUE(TUserDataProtection::IsProtectedText(Stored));
    EXPECT_EQ(TProxySettings().Password(), QStringLiteral("old clear"));
}

// A password saved with a key that no longer opens it reads as none, not as
// the protected text (which a proxy would only refuse as wrong), and the user
// is told to enter it again and why. A key readable by others still opens
// what it protected: the next save then sets it aside for a new one.
TEST_F(ProxySettingsTest, APasswordItsKeyNoLongerOpensMustBeEnteredAgain)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QString Aside = QFileInfo(Key).absolutePath() + QStringLiteral("/user-backup.key");
    const auto Again = [](const QString& Why) {
        return QStringLiteral("Your saved proxy password must be entered again in the proxy settings: %1.")
            .arg(Why);
    };
    const TMsgBoxPresenterScope NoBoxes([](const TMsgBoxRequest&) { return uint32_t(0); });
    const struct
    {
        const char* Why;
        std::function<void()> Spoil;
        QString Password;
        QString Told;
    } Cases[] = {
        {"its key readable by others",
         [&] { ASSERT_EQ(::chmod(QFile::encodeName(Key).constData(), 0644), 0); }, QStringLiteral("secret"),
         QString()},
        {"its key cut short", [&] { ASSERT_TRUE(QFile::resize(Key, 10)); }, QString(),
         Again(QStringLiteral("the per-user key \"%1\" cannot be used (10 bytes long, not 32)").arg(Key))},
        {"its key gone", [&] { ASSERT_TRUE(QFile::remove(Key)); }, QString(),
         Again(QStringLiteral("the per-user key \"%1\" is not there").arg(Key))},
        // The key, readable by others, is set aside by the save of another
        // password; the file as it was before comes back (a copy kept).
        {"its key set aside",
         [&] {
             const QByteArray Before = FileBytes();
             ASSERT_EQ(::chmod(QFile::encodeName(Key).constData(), 0644), 0);
             {
                 TProxySettings Other;
                 Other.SetPassword(QStringLiteral("other"));
                 Other.Save();
             }
             ASSERT_TRUE(QFile::exists(Aside));
             WriteFile(Before);
         },
         QString(),
         Again(QStringLiteral(
                   "it was protected with another per-user key than \"%1\" (one set aside, or another "
                   "user's)")
                   .arg(Key))},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        QFile::remove(Key);
        QFile::remove(Aside);
        {
            TProxySettings S;
            S.SetEnabled(true);
            S.SetUsername(QStringLiteral("bob"));
            S.SetPassword(QStringLiteral("secret"));
            S.Save();
        }
        C.Spoil();
        TProxySettings Read;
        EXPECT_EQ(Read.Username(), QStringLiteral("bob"));
        EXPECT_EQ(Read.Password(), C.Password);
        EXPECT_EQ(Read.PasswordLostText(), C.Told);
        // A password entered again is read back.
        Read.SetPassword(QStringLiteral("entered again"));
        EXPECT_EQ(Read.PasswordLostText(), QString());
        Read.Save();
        EXPECT_EQ(TProxySettings().Password(), QStringLiteral("entered again"));
        EXPECT_EQ(TProxySettings().PasswordLostText(), QString());
    }
    QFile::remove(Aside);
}

TEST_F(ProxySettingsTest, WritesOnDestructionOnlyWhenChanged)
{
    {
        TProxySettings Untouched;
    }
    EXPECT_FALSE(QFile::exists(FileName()));
    {
        TProxySettings S;
        S.SetEnabled(true);
    }
    const QDomElement Root = ReadRoot();
    EXPECT_EQ(Root.attribute(QStringLiteral("enabled")), QStringLiteral("-1"));
    EXPECT_EQ(Root.firstChildElement(QStringLiteral("port")).text(), QStringLiteral("0"));
    EXPECT_FALSE(Root.firstChildElement(QStringLiteral("server")).isNull());
    EXPECT_TRUE(Root.firstChildElement(QStringLiteral("password")).text().isEmpty());
}

TEST_F(ProxySettingsTest, ApplySetsOrClearsTheClientsProxy)
{
    THttpProxyParams Client{QStringLiteral("old"), 99, QStringLiteral("olduser"), QStringLiteral("oldpw"),
                            true};
    {
        TProxySettings S;
        S.SetServer(QStringLiteral("p"));
        S.SetPort(3128);
        S.SetUsername(QStringLiteral("u"));
        S.SetPassword(QStringLiteral("pw"));
        S.Apply(Client); // not enabled: direct
        EXPECT_TRUE(Client.ProxyServer.isEmpty());
        EXPECT_EQ(Client.ProxyPort, 0);
        EXPECT_TRUE(Client.ProxyUsername.isEmpty());
        EXPECT_TRUE(Client.ProxyPassword.isEmpty());
        EXPECT_FALSE(Client.BasicAuthentication);

        S.SetEnabled(true);
        S.Apply(Client);
        EXPECT_EQ(Client.ProxyServer, QStringLiteral("p"));
        EXPECT_EQ(Client.ProxyPort, 3128);
        EXPECT_EQ(Client.ProxyUsername, QStringLiteral("u"));
        EXPECT_EQ(Client.ProxyPassword, QStringLiteral("pw"));
        EXPECT_TRUE(Client.BasicAuthentication);

        S.SetUsername(QStringLiteral(" "));
        EXPECT_TRUE(S.Authenticate());
        S.SetUsername(QString());
        EXPECT_FALSE(S.Authenticate());
        S.Save();
    }
    THttpProxyParams Fresh;
    TProxySettings::ApplyTo(Fresh);
    EXPECT_EQ(Fresh.ProxyServer, QStringLiteral("p"));
    EXPECT_FALSE(Fresh.BasicAuthentication);
}

TEST(SpecialFolders, PerUserFoldersFollowTheXdgFolders)
{
    const QString Config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    const QString Data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    EXPECT_EQ(TSpecialFolders::GetLocalAppData(), QDir::cleanPath(Config));
    EXPECT_EQ(TSpecialFolders::GetAppData(), QDir::cleanPath(Data));
    EXPECT_FALSE(TSpecialFolders::GetPersonal().isEmpty());
    EXPECT_TRUE(TSpecialFolders::GetWindows().isEmpty());

    QString Path = QStringLiteral("untouched");
    EXPECT_FALSE(TSpecialFolders::GetSpecialFolderString(Path, TSpecialFolders::CSIDL_SYSTEM));
    EXPECT_EQ(Path, QStringLiteral("untouched"));
    EXPECT_TRUE(TSpecialFolders::GetSpecialFolderString(Path, TSpecialFolders::CSIDL_LOCAL_APPDATA));
    EXPECT_EQ(Path, TSpecialFolders::GetLocalAppData());
}
