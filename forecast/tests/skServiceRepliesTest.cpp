/*
 * Checks how three kinds of service reply are parsed: login, download address and base-data
 * information. Each Parse fills variables passed by the caller, and the tests preload these with
 * stale values to prove that a refused reply overwrites them. A well-formed reply that is refused
 * or not recognised comes back as a status, while text that is not XML, or an "OK" reply with a
 * missing or unreadable value, raises an exception. The parameterised suites run tables of reply
 * and expected status, and the plain tests cover field values and exceptions.
 */
#include "TestSupport.h"
#include "skBaseDataInfo.h"
#include "skvDownloadUrl.h"
#include "skvUserInfo.h"
#include "trvXml.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sk;

namespace {

struct LoginCase
{
    const char* xml;
    TLoginStatus status;
};

// Carries one table row per run. The plain TEST cases below that share its name do not use this
// class: they register as LoginReply, the rows as Replies/LoginReply.
class LoginReply : public testing::TestWithParam<LoginCase>
{
};

TEST_P(LoginReply, MapsTheStatus)
{
    // Everything starts filled and the status starts as lamOK, so a Parse that returned early
    // without touching its outputs would fail on the rows that expect an error.
    QString name = QStringLiteral("x"), email = QStringLiteral("x"), token = QStringLiteral("x"),
            level = QStringLiteral("x");
    TLoginStatus status = lamOK;
    TUserInfoXml::Parse(QString::fromUtf8(GetParam().xml), name, email, token, level, status);
    EXPECT_EQ(status, GetParam().status);
    // The AccessError row does carry a name, which must still come back empty: user fields are
    // handed over only together with lamOK.
    if (status != lamOK) {
        EXPECT_TRUE(name.isEmpty() && email.isEmpty() && token.isEmpty() && level.isEmpty());
    }
}

// The status text is matched with its case, so "ok" gives lamError where "OK" gives lamOK. An
// unknown status, a missing one and a root element other than "info" all end as lamError too.
INSTANTIATE_TEST_SUITE_P(
    Replies, LoginReply,
    testing::Values(LoginCase{"<info status=\"UserError\"/>", lamInvalidUsernamePassword},
                    LoginCase{"<info status=\"AccessError\"><name>a</name></info>", lamNoAccess},
                    LoginCase{"<info status=\"ok\"><name>a</name></info>", lamError},
                    LoginCase{"<info status=\"Other\"/>", lamError}, LoginCase{"<info/>", lamError},
                    LoginCase{"<login status=\"OK\"><name>a</name></login>", lamError},
                    LoginCase{"<info status=\"OK\"><name>N</name><email>E</email><token>T</token>"
                              "<level>2</level></info>",
                              lamOK}));

TEST(LoginReply, ReadsTheUserWithOK)
{
    QString name, email, token, level;
    TLoginStatus status = lamError;
    TUserInfoXml::Parse(QStringLiteral("<?xml version=\"1.0\"?><info status=\"OK\"><name>Ana Ruiz</name>"
                                       "<email>ana@example.com</email><token>t-1</token>"
                                       "<level>3</level></info>"),
                        name, email, token, level, status);
    EXPECT_EQ(status, lamOK);
    EXPECT_EQ(name, QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(token, QStringLiteral("t-1"));
    EXPECT_EQ(level, QStringLiteral("3"));
}

TEST(LoginReply, TextThatIsNotXmlRaises)
{
    QString name, email, token, level;
    TLoginStatus status = lamOK;
    EXPECT_THROW(TUserInfoXml::Parse(QStringLiteral("<info status="), name, email, token, level, status),
                 trv::EXmlDocError);
    // An empty text has no root element, so it raises like broken markup instead of giving
    // lamError.
    EXPECT_THROW(TUserInfoXml::Parse(QString(), name, email, token, level, status), trv::EXmlDocError);
}

// One reply with the status and address expected from it; url is "" wherever the status is not
// dumOK.
struct UrlCase
{
    const char* xml;
    TDownloadUrlStatus status;
    const char* url;
};

class DownloadUrlReply : public testing::TestWithParam<UrlCase>
{
};

TEST_P(DownloadUrlReply, MapsTheStatus)
{
    // The stale address must be gone after a failed reply, or a caller could go on to download
    // from the previous one.
    QString url = QStringLiteral("stale");
    TDownloadUrlStatus status = dumOK;
    TDownloadUrlXml::Parse(QString::fromUtf8(GetParam().xml), url, status);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(url, QString::fromUtf8(GetParam().url));
}

// The TokenError, lower-case "ok", missing-status and wrong-root rows all contain a url element,
// yet expect an empty address: the child counts only under a "downloadinfo" root whose status is
// exactly "OK".
INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadUrlReply,
    testing::Values(UrlCase{"<downloadinfo status=\"OK\"><url>https://h/p.skpkg</url></downloadinfo>", dumOK,
                            "https://h/p.skpkg"},
                    UrlCase{"<downloadinfo status=\"ok\"><url>u</url></downloadinfo>", dumError, ""},
                    UrlCase{"<downloadinfo status=\"TokenError\"><url>u</url></downloadinfo>", dumTokenError,
                            ""},
                    UrlCase{"<downloadinfo status=\"UserError\"/>", dumUserError, ""},
                    UrlCase{"<downloadinfo status=\"AccessError\"/>", dumAccessError, ""},
                    UrlCase{"<downloadinfo status=\"ForecastNotFound\"/>", dumForecastNotFound, ""},
                    UrlCase{"<downloadinfo status=\"BlobNotFound\"/>", dumForecastBlobNotFound, ""},
                    UrlCase{"<downloadinfo status=\"UrlError\"/>", dumUrlError, ""},
                    UrlCase{"<downloadinfo><url>u</url></downloadinfo>", dumError, ""},
                    UrlCase{"<info status=\"OK\"><url>u</url></info>", dumError, ""}));

TEST(DownloadUrlReply, TextThatIsNotXmlRaises)
{
    QString url;
    TDownloadUrlStatus status;
    // Plain words are not well-formed XML, so they raise, whereas well-formed XML with the wrong
    // root is reported as dumError.
    EXPECT_THROW(TDownloadUrlXml::Parse(QStringLiteral("not xml"), url, status), trv::EXmlDocError);
}

struct BaseInfoCase
{
    const char* xml;
    TBaseDataInfoStatus status;
};

class BaseDataInfoReply : public testing::TestWithParam<BaseInfoCase>
{
};

TEST_P(BaseDataInfoReply, MapsTheStatus)
{
    // The pointer starts out owning an object. An error reply must therefore reset it, not merely
    // leave it alone, for the null check below to hold.
    std::unique_ptr<TBaseDataInfo> info = std::make_unique<TBaseDataInfo>("x", "y", 1);
    TBaseDataInfoStatus status = bdiOK;
    TBaseDataInfoXml::Parse(QString::fromUtf8(GetParam().xml), info, status);
    EXPECT_EQ(status, GetParam().status);
    // Compares two truth values, so it fails both for an object left behind after an error and for
    // a missing object after bdiOK.
    EXPECT_EQ(info != nullptr, status == bdiOK) << "an object exists only with bdiOK";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BaseDataInfoReply,
    testing::Values(
        BaseInfoCase{"<info status=\"OK\"><version>4</version><code>NZ</code><link>l</link></info>", bdiOK},
        BaseInfoCase{"<info status=\"NotFound\"/>", bdiNotFound},
        BaseInfoCase{"<info status=\"Bad\"/>", bdiError}, BaseInfoCase{"<info/>", bdiError},
        BaseInfoCase{"<base status=\"OK\"><version>4</version><code>NZ</code><link>l</link></base>",
                     bdiError}));

// Text that does not read as XML says why, as the other replies do; the
// caller tells the user.
TEST(BaseDataInfoReply, TextThatIsNotXmlRaises)
{
    for (const char* xml : {"<<<", ""}) {
        std::unique_ptr<TBaseDataInfo> info;
        // Starts as bdiOK so that the check after the exception proves Parse had set bdiError
        // before it raised. A caller that catches the exception can thus rely on the status.
        TBaseDataInfoStatus status = bdiOK;
        EXPECT_TRUE(trvtest::MessageOf<trv::EXmlDocError>([&] {
                        TBaseDataInfoXml::Parse(QString::fromUtf8(xml), info, status);
                    }).startsWith(QStringLiteral("The base-data information reply: ")))
            << xml;
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(status, bdiError);
    }
}

// "OK" without the child it stands for is a faulty reply: it does not read,
// and says which child it lacks; the client tells it as it tells the others.
TEST(ServiceReplies, OKWithoutItsChildRaisesNamingIt)
{
    // Returns the exception's message for the table below, after checking that the object passed
    // in was released and the status set to bdiError despite the exception.
    const auto baseInfo = [](const char* Xml) {
        std::unique_ptr<TBaseDataInfo> info = std::make_unique<TBaseDataInfo>("x", "y", 1);
        TBaseDataInfoStatus status = bdiOK;
        const QString message = trvtest::MessageOf<trv::EXmlDocError>(
            [&] { TBaseDataInfoXml::Parse(QString::fromUtf8(Xml), info, status); });
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(status, bdiError);
        return message;
    };
    // Does the same for the address reply: the stale address must be cleared and the status set to
    // dumError by the time the exception arrives.
    const auto address = [](const char* Xml) {
        QString url = QStringLiteral("stale");
        TDownloadUrlStatus status = dumOK;
        const QString message = trvtest::MessageOf<trv::EXmlDocError>(
            [&] { TDownloadUrlXml::Parse(QString::fromUtf8(Xml), url, status); });
        EXPECT_EQ(url, QString());
        EXPECT_EQ(status, dumError);
        return message;
    };
    // One table serves both parsers. When several children are missing, the message names the
    // first one looked for: a bare "OK" base-data reply lacks all three and reports "version". In
    // the last row a "link" child does not stand in for "url".
    const struct
    {
        // The two lambdas have different types, and std::function lets them share one column.
        std::function<QString(const char*)> Parse;
        const char* Xml;
        const char* Message;
    } cases[] = {
        {baseInfo, "<info status=\"OK\"><code>NZ</code><link>l</link></info>",
         "The base-data information reply: \"OK\" without its \"version\""},
        {baseInfo, "<info status=\"OK\"><version>4</version><link>l</link></info>",
         "The base-data information reply: \"OK\" without its \"code\""},
        {baseInfo, "<info status=\"OK\"><version>4</version><code>NZ</code></info>",
         "The base-data information reply: \"OK\" without its \"link\""},
        {baseInfo, "<info status=\"OK\"/>",
         "The base-data information reply: \"OK\" without its \"version\""},
        {address, "<downloadinfo status=\"OK\"/>", "The download address reply: \"OK\" without its \"url\""},
        {address, "<downloadinfo status=\"OK\"><link>u</link></downloadinfo>",
         "The download address reply: \"OK\" without its \"url\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Parse(c.Xml), QString::fromUtf8(c.Message)) << c.Xml;
}

// A version that does not read says which value, cut short when long, as
// the listing's values do; the client tells it as a reply that does not read.
TEST(BaseDataInfoReply, AVersionThatIsNotAnIntegerRaisesNamingIt)
{
    // Pairs the version text with the form quoted in the message. "7a" shows that leading digits
    // are not enough, and an empty element counts as present but unreadable, so it does not get
    // the missing-child message. The last value has 39 digits and is shown as its first 32
    // followed by "...".
    const struct
    {
        const char* version;
        const char* shown;
    } cases[] = {
        {"three", "\"three\""},
        {"7a", "\"7a\""},
        {"", "\"\""},
        {"123456789012345678901234567890123456789", "\"12345678901234567890123456789012...\""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TBaseDataInfo> info;
        TBaseDataInfoStatus status = bdiOK;
        // The type differs from the one for a missing child: EConvertError here, EXmlDocError
        // there. A handler for these replies has to cover both.
        EXPECT_EQ(trvtest::MessageOf<trv::EConvertError>([&] {
                      TBaseDataInfoXml::Parse(QStringLiteral("<info status=\"OK\"><version>%1</version>"
                                                             "<code>NZ</code><link>l</link></info>")
                                                  .arg(QLatin1String(c.version)),
                                              info, status);
                  }),
                  QStringLiteral("The base-data information reply: the version %1 is not an integer")
                      .arg(QLatin1String(c.shown)))
            << c.version;
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(status, bdiError);
    }
}

TEST(BaseDataInfoReply, ReadsTheFields)
{
    std::unique_ptr<TBaseDataInfo> info;
    // Starts from the error value, so bdiOK can only come from Parse.
    TBaseDataInfoStatus status = bdiError;
    TBaseDataInfoXml::Parse(QStringLiteral("<info status=\"OK\"><version>12</version><code>NZ</code>"
                                           "<link>https://h/NZ.zip</link></info>"),
                            info, status);
    ASSERT_EQ(status, bdiOK);
    // ASSERT leaves the test here if there is no object; with EXPECT the reads below would go
    // through a null pointer.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version(), 12);
    EXPECT_EQ(info->CountryCode(), QStringLiteral("NZ"));
    EXPECT_EQ(info->DownloadLink(), QStringLiteral("https://h/NZ.zip"));
}

} // namespace
