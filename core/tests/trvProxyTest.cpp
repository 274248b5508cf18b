#include "trvProxy.h"
#include "trvSpecialFolders.h"
#include "trvUserDataProtection.h"

#include "TestXmlDocs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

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
    EXPECT_EQ(TProxySettings().FileName(), FileName());
    EXPECT_TRUE(QDir(QFileInfo(FileName()).absolutePath()).exists());
}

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
         {}},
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
         {}},
        {"enabled not a Boolean",
         "<proxy-settings enabled=\"yes\"><server>s</server></proxy-settings>",
         false,
         {},
         0,
         {},
         {}},
        {"not XML", "<proxy-settings enabled=", false, {}, 0, {}, {}},
        // Refused by the reading step before the entity is expanded.
        {"an entity bomb",
         trvtest::EntityBombXml("<proxy-settings enabled=\"-1\">", "<server>p</server><port>8</port>"),
         false,
         {},
         0,
         {},
         {}},
    };
    for (const auto& C : Cases) {
        QFile::remove(FileName());
        if (!C.Content.isEmpty())
            WriteFile(C.Content);
        TProxySettings S;
        EXPECT_EQ(S.Enabled(), C.Enabled) << C.Why;
        EXPECT_EQ(S.Server(), C.Server) << C.Why;
        EXPECT_EQ(S.Port(), C.Port) << C.Why;
        EXPECT_EQ(S.Username(), C.User) << C.Why;
        EXPECT_EQ(S.Password(), C.Password) << C.Why;
    }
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
