/*
 * Drives the viewer service client against the fake server over http and https, and checks both
 * what its callbacks are told and what the server received. A test sets the server's answer with
 * SetConfig; a helper such as Login or Listing then sends a request, pumps events until a callback
 * has run, and returns an Outcome with the counts, status and error text. The two servers are
 * shared by the whole suite, so SetUp clears their settings and log. Separate tests cover an
 * untrusted certificate, a proxy that asks for a password, and the state object.
 */
#include "skSKViewerService.h"
#include "TestSupport.h"
#include "skFakeService.h"
#include "skTestHelpers.h"

#include "TestHttpProxy.h"
#include "trvHttpTransport.h"
#include "trvProxy.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace sk;
using sktest::FakeService;

namespace {

// Endpoint("login", {"status": "OK"}) gives {"endpoints": {"login": {"status": "OK"}}}. SetConfig
// replaces the whole file, so a second call does not add to the settings of the first.
QJsonObject Endpoint(const char* name, const QJsonObject& settings)
{
    return QJsonObject{{QStringLiteral("endpoints"), QJsonObject{{QLatin1String(name), settings}}}};
}

// Reads from the same folder the fake service is given as its data, so these are the bytes a
// download should bring.
QByteArray FileBytes(const QString& rel)
{
    QFile f(sktest::SampleDataDir() + QLatin1Char('/') + rel);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QByteArray Bytes(const trv::TByteArray& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

bool OnMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What one operation reported.
template <typename Status> struct Outcome
{
    int successes = 0;
    int errors = 0;
    // Turns false at the first callback on another thread and stays so. It is also true when no
    // callback came at all, so it means something only together with the counts.
    bool mainThread = true;
    // Empty until a success brings a status. An empty optional equals no status value, so
    // comparing it after an error fails the check as it should.
    std::optional<Status> status;
    QString error;
    bool Done() const { return successes + errors > 0; }

    // Called without an argument by operations that have no status to report, such as the
    // base-data download.
    void Succeeded(std::optional<Status> Reported = std::nullopt)
    {
        ++successes;
        mainThread = mainThread && OnMainThread();
        if (Reported)
            status = Reported;
    }
    // The error callback every operation takes.
    std::function<void(const QString&)> OnError()
    {
        // Holds a pointer to this Outcome, which must therefore stay alive and in place until the
        // callback has run; the helpers below return theirs only after Await.
        return [this](const QString& e) {
            ++errors;
            mainThread = mainThread && OnMainThread();
            error = e;
        };
    }
    // The callbacks are due on this thread, so the wait has to pump events; simply blocking would
    // hold them back. A wait that gives up is recorded as a failure, but the caller goes on and
    // still sees the counts.
    void Await() const
    {
        EXPECT_TRUE(trvtest::PumpUntil([this] { return Done(); }));
    }
};

// The same name, address, token and level that a good login is expected to return. Listing and
// download requests send its token as "tokenid".
const TUserInfo DemoUser(QStringLiteral("Demo User"), QStringLiteral("demo@example.com"),
                         QStringLiteral("tok-demo-1"), QStringLiteral("2"));

// The parameter chooses the server: false for http, true for https. Each test below written with
// TEST_P on this fixture runs once with either.
class ServiceClient : public testing::TestWithParam<bool>
{
protected:
    // Both servers start here because the two parameter values belong to one suite, so this runs
    // once for both. Starting a Python process for each test would be slow.
    static void SetUpTestSuite()
    {
        trv::THttpTransportSettings::SetTrustedCaFile(FakeService::CaFile());
        Http = new FakeService(false);
        Https = new FakeService(true);
    }
    // The trusted authority is a static setting, so without the reset it would carry over to tests
    // outside this suite.
    static void TearDownTestSuite()
    {
        delete Http;
        delete Https;
        Http = Https = nullptr;
        trv::THttpTransportSettings::SetTrustedCaFile(QString());
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so a server that has ended
        // gives one clear failure instead of a row of failed requests.
        ASSERT_TRUE(Server().Running());
        // The server outlives the test: settings left by the one before would change its answers,
        // and old log entries would upset the request counts.
        Server().SetConfig({});
        Server().ClearLog();
        trv::THttpTransportSettings::SetTrustedCaFile(FakeService::CaFile());
    }
    void TearDown() override
    {
        // Undoes the short limit of the stalled-reply test. TearDown runs even when a test leaves
        // early on an ASSERT, so the limit cannot leak into the next.
        trv::THttpTransportSettings::SetReadStallLimitMs(
            trv::THttpTransportSettings::DefaultReadStallLimitMs);
    }

    FakeService& Server() { return GetParam() ? *Https : *Http; }
    // The endpoint names in the order the server logged them, for tests that care which step a
    // request reached.
    QStringList Endpoints()
    {
        QStringList out;
        for (const QJsonObject& r : Server().Requests())
            out << r.value(QStringLiteral("endpoint")).toString();
        return out;
    }
    // Returned by value: in a call such as Client().Login(...) the client is gone at the end of
    // that statement, before the reply is there. The requests must not depend on it, which
    // CallbacksArriveAfterTheClientIsGone checks by itself.
    TSKViewerService Client() { return TSKViewerService(Server().BaseUrl()); }

    Outcome<TLoginStatus> Login(const QString& user = QStringLiteral("demo@example.com"),
                                const QString& password = QStringLiteral("demo"),
                                std::unique_ptr<TUserInfo>* got = nullptr)
    {
        Outcome<TLoginStatus> o;
        Client().Login(
            user, password,
            [&](std::unique_ptr<TUserInfo> info, TLoginStatus status) {
                o.Succeeded(status);
                // The two must agree both ways: a user comes with lamOK, and null with any other
                // status. As it stands in the helper, this is checked on every login made through
                // it.
                EXPECT_EQ(info != nullptr, status == lamOK);
                if (got)
                    *got = std::move(info);
            },
            o.OnError());
        o.Await();
        return o;
    }

    Outcome<TListingStatus> Listing(std::unique_ptr<TListing>* got = nullptr)
    {
        Outcome<TListingStatus> o;
        Client().GetForecastListing(
            DemoUser,
            [&](std::unique_ptr<TListing> listing, TListingStatus status) {
                o.Succeeded(status);
                EXPECT_EQ(listing != nullptr, status == lsamOK);
                if (got)
                    *got = std::move(listing);
            },
            o.OnError());
        o.Await();
        return o;
    }

    // One call makes two requests when all goes well: the first asks for the package's address,
    // the second fetches the package from it. A status other than dumOK ends it after the first.
    Outcome<TDownloadUrlStatus> Download(const QString& id, QByteArray* data = nullptr,
                                         std::vector<std::pair<int64_t, int64_t>>* progress = nullptr)
    {
        Outcome<TDownloadUrlStatus> o;
        // Shared with the progress callback, which runs on the worker: the list lives as long as
        // either side holds it.
        auto progressList = std::make_shared<std::vector<std::pair<int64_t, int64_t>>>();
        Client().DownloadForecast(
            DemoUser, QStringLiteral("NZ"), id,
            [&](const trv::TByteArray& bytes, TDownloadUrlStatus status) {
                o.Succeeded(status);
                // Bytes come with dumOK alone; a refusal hands over an empty array.
                EXPECT_EQ(bytes.empty(), status != dumOK);
                if (data)
                    *data = Bytes(bytes);
            },
            o.OnError(),
            // Progress arrives on the worker; the callbacks above are on the
            // main thread only after it, so no lock is needed to read it.
            [progressList](int64_t pos, int64_t max) { progressList->emplace_back(pos, max); });
        o.Await();
        if (progress)
            *progress = *progressList;
        return o;
    }

    Outcome<TBaseDataInfoStatus> BaseInfo(std::unique_ptr<TBaseDataInfo>* got = nullptr)
    {
        Outcome<TBaseDataInfoStatus> o;
        Client().GetBaseDataInfo(
            QStringLiteral("NZ"),
            [&](std::unique_ptr<TBaseDataInfo> info, TBaseDataInfoStatus status) {
                o.Succeeded(status);
                EXPECT_EQ(info != nullptr, status == bdiOK);
                if (got)
                    *got = std::move(info);
            },
            o.OnError());
        o.Await();
        return o;
    }

    Outcome<int> BaseData(const QString& url, QByteArray* data = nullptr,
                          int64_t maxDownload = TSKViewerService::DefaultMaxDownloadSize)
    {
        Outcome<int> o;
        // A named client here, since the size limit must be set on the same object before it
        // starts the download. This operation has no status, so callers look at the success and
        // error counts.
        TSKViewerService client = Client();
        client.SetMaxDownloadSize(maxDownload);
        client.DownloadBaseData(
            url,
            [&](const trv::TByteArray& bytes) {
                o.Succeeded();
                if (data)
                    *data = Bytes(bytes);
            },
            o.OnError());
        o.Await();
        return o;
    }

    // Static because SetUpTestSuite runs before any fixture object exists, and because gtest makes
    // a new fixture for each test while the servers stay.
    static FakeService* Http;
    static FakeService* Https;
};

FakeService* ServiceClient::Http = nullptr;
FakeService* ServiceClient::Https = nullptr;

// Each outcome arrives once, on the main thread. A request's worker hands
// every outcome over before it ends: once no worker is left, a second one
// would have shown.
template <typename T> void ExpectSingleMainThreadCallback(const Outcome<T>& o)
{
    EXPECT_TRUE(trvtest::PumpUntil([] { return trv::THttpWorkers::Count() == 0; }));
    // A worker may have ended with its outcome still in this thread's event queue, so the queue is
    // emptied before the count is checked.
    trvtest::DeliverPostedEvents();
    EXPECT_EQ(o.successes + o.errors, 1);
    EXPECT_TRUE(o.mainThread);
}

// A reply that does not read reaches the error callback, in words that
// begin with Start, and the log says the same.
template <typename T>
void ExpectUnreadReply(const std::function<Outcome<T>()>& Ask, const char* Start, const char* Body)
{
    // Must exist before the request is made, as the warning is logged while the reply is handled.
    trvtest::TWarningCapture log;
    const Outcome<T> o = Ask();
    EXPECT_EQ(o.successes, 0) << Body;
    // This ASSERT leaves the helper, not the test that called it, so a loop over several bodies
    // goes on to the next one.
    ASSERT_EQ(o.errors, 1) << Body;
    EXPECT_TRUE(o.error.startsWith(QLatin1String(Start))) << o.error.toStdString();
    EXPECT_TRUE(log.Messages().contains(o.error)) << log.Text().toStdString();
}

TEST_P(ServiceClient, LoginStatusTexts)
{
    struct Case
    {
        const char* status;
        TLoginStatus value;
    };
    // The texts are compared with their case: "ok" is as unknown as "Maintenance", and both become
    // lamError.
    for (const Case& c :
         {Case{"OK", lamOK}, Case{"UserError", lamInvalidUsernamePassword}, Case{"AccessError", lamNoAccess},
          Case{"ok", lamError}, Case{"Maintenance", lamError}}) {
        Server().SetConfig(Endpoint("login", {{QStringLiteral("status"), QLatin1String(c.status)}}));
        std::unique_ptr<TUserInfo> user;
        const auto o = Login(QStringLiteral("demo@example.com"), QStringLiteral("demo"), &user);
        // A refused sign-in is still an answer, so it comes through the success callback with its
        // status; the error callback is for requests that failed and replies that do not read.
        ASSERT_EQ(o.successes, 1) << c.status << ": " << o.error.toStdString();
        EXPECT_EQ(o.status, c.value) << c.status;
        if (c.value == lamOK) {
            ASSERT_TRUE(user);
            EXPECT_EQ(user->Name(), QStringLiteral("Demo User"));
            EXPECT_EQ(user->Email(), QStringLiteral("demo@example.com"));
            EXPECT_EQ(user->AccessToken(), QStringLiteral("tok-demo-1"));
            EXPECT_EQ(user->Level(), QStringLiteral("2"));
        }
    }
    // An empty reply, plain text and an element cut off inside its tag. None may pass as a status
    // such as lamError: there is no status to be had from them.
    for (const char* body : {"", "not xml at all", "<info status=\"OK\""}) {
        Server().SetConfig(Endpoint("login", {{QStringLiteral("body"), QLatin1String(body)}}));
        ExpectUnreadReply<TLoginStatus>(
            [&] { return Login(); },
            "The sign-in reply the service sent could not be read. The sign-in reply: ", body);
    }
    // With the settings empty again the server judges the password itself.
    Server().SetConfig({});
    EXPECT_EQ(Login(QStringLiteral("demo@example.com"), QStringLiteral("wrong")).status,
              lamInvalidUsernamePassword);
}

TEST_P(ServiceClient, ListingStatusTexts)
{
    std::unique_ptr<TListing> listing;
    const auto ok = Listing(&listing);
    ASSERT_EQ(ok.status, lsamOK) << ok.error.toStdString();
    ASSERT_EQ(listing->Count(), 1);
    EXPECT_EQ(listing->Item(0).CountryCode(), QStringLiteral("NZ"));
    ASSERT_EQ(listing->Item(0).Count(), 3);
    // The expected order is newest first: E2 before E1 within November 2013, then October.
    EXPECT_EQ(listing->Item(0).Item(0).ForecastID(), QStringLiteral("E2.201311"));
    EXPECT_EQ(listing->Item(0).Item(1).ForecastID(), QStringLiteral("E1.201311"));
    EXPECT_EQ(listing->Item(0).Item(2).ForecastID(), QStringLiteral("E3.201310"));

    struct Case
    {
        const char* status;
        TListingStatus value;
    };
    // Unlike at sign-in, an unknown status text counts as lsamOK here, and the helper then also
    // requires a listing to come with it.
    for (const Case& c : {Case{"TokenError", lsamTokenError}, Case{"UserError", lsamUserError},
                          Case{"AccessError", lsamAccessError}, Case{"Whatever", lsamOK}}) {
        Server().SetConfig(Endpoint("listing", {{QStringLiteral("status"), QLatin1String(c.status)}}));
        const auto o = Listing();
        ASSERT_EQ(o.successes, 1) << c.status;
        EXPECT_EQ(o.status, c.value) << c.status;
    }
    // The second body is well-formed and says "OK", but its date has month 13: one value that does
    // not read refuses the whole listing, rather than dropping that forecast.
    for (const char* body :
         {"garbage", "<listing status=\"OK\"><country name=\"a\" code=\"A\">"
                     "<forecast id=\"E1.201310\" pubdate=\"2013-13-01\"/></country></listing>"}) {
        Server().SetConfig(Endpoint("listing", {{QStringLiteral("body"), QLatin1String(body)}}));
        ExpectUnreadReply<TListingStatus>(
            [&] { return Listing(); },
            "The forecast listing the service sent could not be read. The listing reply", body);
    }
    // With no users the server knows no token, so the demo user's is refused. That is an answer
    // with a status, not an error.
    Server().SetConfig({{QStringLiteral("users"), QJsonArray()}});
    EXPECT_EQ(Listing().status, lsamTokenError) << "an unknown token";
}

// The service's listing grows every month (20 countries of 850 forecasts in
// 2026): it is read and offered whole however long it grows.
TEST_P(ServiceClient, ALongListingIsReadWhole)
{
    // 17,000 forecasts, then 100,000. The second is well past the present size, so a limit set
    // just above it would show.
    for (const auto& [countries, perCountry] : {std::pair{20, 850}, std::pair{20, 5000}}) {
        SCOPED_TRACE(testing::Message() << countries << " x " << perCountry);
        Server().SetConfig({{QStringLiteral("listing"), sktest::LongListing(countries, perCountry)}});
        std::unique_ptr<TListing> listing;
        const auto o = Listing(&listing);
        ASSERT_EQ(o.successes, 1) << o.error.toStdString();
        ASSERT_EQ(o.status, lsamOK);
        ASSERT_EQ(listing->Count(), countries);
        for (int i = 0; i < countries; ++i) {
            // An ASSERT, as the line below reads the first item and needs one to be there.
            ASSERT_EQ(listing->Item(i).Count(), perCountry);
            EXPECT_EQ(listing->Item(i).Item(0).ForecastID(), sktest::LongListingForecastID(0));
        }
    }
}

// A reply past the client's byte cap is refused while it arrives, in words
// naming the reply, and the log says so.
TEST_P(ServiceClient, AListingPastTheByteCapIsRefusedInWords)
{
    // 200 forecasts would fit under the 1000-byte cap only at five bytes each or less, so the
    // reply is sure to pass it.
    Server().SetConfig({{QStringLiteral("listing"), sktest::LongListing(2, 100)}});
    trvtest::TWarningCapture log;
    Outcome<TListingStatus> o;
    // The Listing helper makes a client of its own with the default cap, so the request is made by
    // hand here.
    TSKViewerService client = Client();
    client.SetMaxReplySize(1000);
    client.GetForecastListing(
        DemoUser, [&](std::unique_ptr<TListing>, TListingStatus status) { o.Succeeded(status); },
        o.OnError());
    o.Await();
    ASSERT_EQ(o.errors, 1);
    EXPECT_EQ(o.error,
              "The forecast listing the service sent is larger than 1000 bytes, the most this program takes");
    EXPECT_TRUE(log.Messages().contains(o.error)) << log.Text().toStdString();
}

TEST_P(ServiceClient, DownloadStatusTexts)
{
    QByteArray data;
    std::vector<std::pair<int64_t, int64_t>> progress;
    const auto ok = Download(QStringLiteral("E2.201311"), &data, &progress);
    ASSERT_EQ(ok.status, dumOK) << ok.error.toStdString();
    const QByteArray expected = FileBytes(QStringLiteral("forecasts/NZ_E2.201311.skpkg"));
    EXPECT_EQ(data, expected);
    ASSERT_FALSE(progress.empty());
    // The last report must reach the full size, so a progress display ends at the end.
    EXPECT_EQ(progress.back().first, expected.size());
    // A total of 0 is allowed beside the package's size. Any other total would most likely be that
    // of the address reply, whose progress must not reach the caller.
    for (const auto& [pos, max] : progress)
        EXPECT_TRUE(max == 0 || max == expected.size())
            << "progress belongs to the package download only: " << max;

    struct Case
    {
        const char* status;
        TDownloadUrlStatus value;
    };
    // These statuses belong to the first request. The log is cleared in each round, so exactly one
    // entry shows that the package was not asked for after the refusal.
    for (const Case& c : {Case{"TokenError", dumTokenError}, Case{"UserError", dumUserError},
                          Case{"AccessError", dumAccessError}, Case{"ForecastNotFound", dumForecastNotFound},
                          Case{"BlobNotFound", dumForecastBlobNotFound}, Case{"UrlError", dumUrlError},
                          Case{"Unknown", dumError}}) {
        Server().SetConfig(Endpoint("downloadurl", {{QStringLiteral("status"), QLatin1String(c.status)}}));
        Server().ClearLog();
        const auto o = Download(QStringLiteral("E2.201311"));
        ASSERT_EQ(o.successes, 1) << c.status;
        EXPECT_EQ(o.status, c.value) << c.status;
        EXPECT_EQ(Server().Requests().size(), 1) << "no second request after " << c.status;
    }
    // An "OK" that lacks the address cannot be acted on, so it counts as a reply that does not
    // read, not as one of the statuses above.
    Server().SetConfig(
        Endpoint("downloadurl", {{QStringLiteral("omit"), QJsonArray{QStringLiteral("url")}}}));
    ExpectUnreadReply<TDownloadUrlStatus>(
        [&] { return Download(QStringLiteral("E2.201311")); },
        "The download address the service sent could not be read. The download address reply: \"OK\" "
        "without its \"url\"",
        "OK without its url");
    Server().SetConfig({});
    EXPECT_EQ(Download(QStringLiteral("E1.209901")).status, dumForecastNotFound);
}

TEST_P(ServiceClient, BaseDataInfoStatusTexts)
{
    std::unique_ptr<TBaseDataInfo> info;
    const auto ok = BaseInfo(&info);
    ASSERT_EQ(ok.status, bdiOK) << ok.error.toStdString();
    EXPECT_EQ(info->CountryCode(), QStringLiteral("NZ"));
    EXPECT_EQ(info->Version(), 3);
    // The link is built on the server's own base address, so it has the scheme and port of the
    // server under test.
    EXPECT_EQ(info->DownloadLink(), Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip"));

    struct Case
    {
        QJsonObject settings;
        TBaseDataInfoStatus value;
    };
    // An unknown text becomes bdiError, as at sign-in and unlike the listing, where it counts as
    // OK.
    const Case cases[] = {
        {{{QStringLiteral("status"), QStringLiteral("NotFound")}}, bdiNotFound},
        {{{QStringLiteral("status"), QStringLiteral("Other")}}, bdiError},
    };
    for (const Case& c : cases) {
        Server().SetConfig(Endpoint("basedatainfo", c.settings));
        const auto o = BaseInfo();
        ASSERT_EQ(o.successes, 1);
        EXPECT_EQ(o.status, c.value) << QJsonDocument(c.settings).toJson().constData();
    }
    Server().SetConfig(Endpoint("basedatainfo", {{QStringLiteral("body"), QStringLiteral("not xml")}}));
    ExpectUnreadReply<TBaseDataInfoStatus>(
        [&] { return BaseInfo(); },
        "The base-data information the service sent could not be read. The base-data "
        "information reply: ",
        "not xml");
    // "OK" without a child it stands for is told the same way, naming it.
    for (const char* child : {"version", "link"}) {
        Server().SetConfig(
            Endpoint("basedatainfo", {{QStringLiteral("omit"), QJsonArray{QLatin1String(child)}}}));
        // The expected text is a temporary, but it lives until the full call has returned, so the
        // pointer stays good for as long as the helper uses it.
        ExpectUnreadReply<TBaseDataInfoStatus>(
            [&] { return BaseInfo(); },
            QStringLiteral("The base-data information the service sent could not be read. The base-data "
                           "information reply: \"OK\" without its \"%1\"")
                .arg(QLatin1String(child))
                .toUtf8()
                .constData(),
            child);
    }
    // A value that does not read is told as the listing's are: the reply
    // named, the value and why, and the log.
    Server().SetConfig(Endpoint(
        "basedatainfo",
        {{QStringLiteral("body"), QStringLiteral("<info status=\"OK\"><version>three</version><code>NZ</code>"
                                                 "<link>https://x/y</link></info>")}}));
    ExpectUnreadReply<TBaseDataInfoStatus>(
        [&] { return BaseInfo(); },
        "The base-data information the service sent could not be read. The base-data information reply: "
        "the version \"three\" is not an integer",
        "three");
}

TEST_P(ServiceClient, BaseDataDownload)
{
    QByteArray data;
    const auto ok = BaseData(Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip"), &data);
    ASSERT_EQ(ok.successes, 1) << ok.error.toStdString();
    EXPECT_EQ(data, FileBytes(QStringLiteral("base/NZ.zip")));

    // A chunked reply carries no Content-Length, so the client cannot know the size beforehand and
    // must join the pieces until the last. The result has to equal the plain download byte for
    // byte.
    Server().SetConfig(
        Endpoint("basedata", {{QStringLiteral("chunked"), true}, {QStringLiteral("chunk_size"), 777}}));
    QByteArray chunked;
    EXPECT_EQ(BaseData(Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip"), &chunked).successes, 1);
    EXPECT_EQ(chunked, data);

    // A 404 must not come through as a success with empty or foreign bytes: the error callback
    // gets it, with a text to show.
    Server().SetConfig(Endpoint("basedata", {{QStringLiteral("http_status"), 404}}));
    const auto missing = BaseData(Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip"));
    EXPECT_EQ(missing.errors, 1);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_P(ServiceClient, FailuresReachTheErrorCallback)
{
    struct Case
    {
        const char* endpoint;
        QJsonObject settings;
    };
    // The "downloadurl" row fails at the first step of a download, the "download" rows at the
    // second, once the address has been handed out. The dropped connections cover one before the
    // reply and one after its headers.
    const Case cases[] = {
        {"login", {{QStringLiteral("http_status"), 500}}},
        {"login", {{QStringLiteral("drop"), true}}},
        {"listing", {{QStringLiteral("http_status"), 403}}},
        {"listing", {{QStringLiteral("drop_after_headers"), true}}},
        {"downloadurl", {{QStringLiteral("http_status"), 502}}},
        {"download", {{QStringLiteral("http_status"), 404}}},
        {"download", {{QStringLiteral("drop_after_headers"), true}}},
        {"basedatainfo", {{QStringLiteral("drop"), true}}},
    };
    for (const Case& c : cases) {
        Server().SetConfig(Endpoint(c.endpoint, c.settings));
        const QByteArray what =
            QByteArray(c.endpoint) + " " + QJsonDocument(c.settings).toJson(QJsonDocument::Compact);
        const QString endpoint = QLatin1String(c.endpoint);
        if (endpoint == QLatin1String("login")) {
            const auto o = Login();
            EXPECT_EQ(o.errors, 1) << what.constData();
            ExpectSingleMainThreadCallback(o);
        } else if (endpoint == QLatin1String("listing")) {
            const auto o = Listing();
            EXPECT_EQ(o.errors, 1) << what.constData();
            ExpectSingleMainThreadCallback(o);
        } else if (endpoint == QLatin1String("basedatainfo")) {
            const auto o = BaseInfo();
            EXPECT_EQ(o.errors, 1) << what.constData();
            ExpectSingleMainThreadCallback(o);
        } else {
            // Takes both "downloadurl" and "download", since the same client call goes through the
            // two endpoints.
            const auto o = Download(QStringLiteral("E2.201311"));
            EXPECT_EQ(o.errors, 1) << what.constData();
            ExpectSingleMainThreadCallback(o);
        }
    }
}

TEST_P(ServiceClient, AStalledReplyReachesTheErrorCallback)
{
    // One second in place of the default, to keep the test short. The server sends its headers
    // first, so the limit must also hold while the body is awaited, not just until the reply
    // begins.
    trv::THttpTransportSettings::SetReadStallLimitMs(1000);
    Server().SetConfig(Endpoint("listing", {{QStringLiteral("stall_after_headers"), 8}}));
    const auto o = Listing();
    EXPECT_EQ(o.errors, 1);
    ExpectSingleMainThreadCallback(o);
}

// The helper waits until no worker is left, so the four operations run one after another and an
// extra callback cannot be laid to the wrong one.
TEST_P(ServiceClient, SuccessCallbacksRunOnTheMainThreadOnce)
{
    ExpectSingleMainThreadCallback(Login());
    ExpectSingleMainThreadCallback(Listing());
    ExpectSingleMainThreadCallback(Download(QStringLiteral("E2.201311")));
    ExpectSingleMainThreadCallback(BaseInfo());
}

TEST_P(ServiceClient, RequestsCarryExactlyTheirParameters)
{
    // The space, "&", "=" and the non-ASCII letter all need escaping in a form. Sent raw, the
    // password would be cut at the "&" and the rest read as another field.
    ASSERT_EQ(Login(QStringLiteral("a b@example.com"), QString::fromUtf8("p&ss=w\xC3\xB6rd")).successes, 1);
    ASSERT_EQ(Listing().successes, 1);
    ASSERT_EQ(Download(QStringLiteral("E2.201311")).status, dumOK);
    ASSERT_EQ(BaseInfo().status, bdiOK);
    ASSERT_EQ(BaseData(Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip")).successes, 1);

    const QList<QJsonObject> r = Server().Requests();
    // Five calls but six requests, as the forecast download makes two.
    ASSERT_EQ(r.size(), 6);
    // Turns a JSON object into a map that is compared whole, so a parameter too many fails the
    // test just as a missing one does.
    auto strings = [](const QJsonValue& v) {
        QMap<QString, QString> out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), it.value().toString());
        return out;
    };
    using Params = QMap<QString, QString>;
    struct Expected
    {
        const char* method;
        const char* path;
        Params query;
        Params form;
    };
    // In the order of the calls above. The two file downloads carry no parameters: the token and
    // the version go to the service's own pages, not to the addresses it hands out.
    const Expected expected[] = {
        {"POST",
         "/skviewerservice/login/",
         {},
         {{QStringLiteral("username"), QStringLiteral("a b@example.com")},
          {QStringLiteral("password"), QString::fromUtf8("p&ss=w\xC3\xB6rd")},
          {QStringLiteral("v"), QStringLiteral("2")}}},
        {"GET",
         "/skviewerservice/listing/",
         {{QStringLiteral("tokenid"), QStringLiteral("tok-demo-1")},
          {QStringLiteral("v"), QStringLiteral("2")}},
         {}},
        {"GET",
         "/skviewerservice/ForecastDownloadUrl/",
         {{QStringLiteral("tokenid"), QStringLiteral("tok-demo-1")},
          {QStringLiteral("countrycode"), QStringLiteral("NZ")},
          {QStringLiteral("forecastid"), QStringLiteral("E2.201311")},
          {QStringLiteral("v"), QStringLiteral("2")}},
         {}},
        {"GET", "/files/NZ_E2.201311.skpkg", {}, {}},
        {"GET",
         "/skviewerservice/BaseDataInfo",
         {{QStringLiteral("countrycode"), QStringLiteral("NZ")}, {QStringLiteral("v"), QStringLiteral("2")}},
         {}},
        {"GET", "/basedata/NZ.zip", {}, {}},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i][QStringLiteral("method")].toString(), QLatin1String(expected[i].method));
        EXPECT_EQ(r[i][QStringLiteral("path")].toString(), QLatin1String(expected[i].path));
        EXPECT_EQ(strings(r[i][QStringLiteral("query")]), expected[i].query);
        EXPECT_EQ(strings(r[i][QStringLiteral("form")]), expected[i].form);
        const QJsonObject headers = r[i][QStringLiteral("headers")].toObject();
        EXPECT_EQ(headers[QStringLiteral("User-Agent")].toString(),
                  QStringLiteral("Mozilla/5.0 (Trevalonics)"));
    }
    // Compared by its start, since a character set may follow the media type.
    EXPECT_TRUE(r[0][QStringLiteral("headers")][QStringLiteral("Content-Type")].toString().startsWith(
        QStringLiteral("application/x-www-form-urlencoded")));
    EXPECT_TRUE(r[0][QStringLiteral("rawquery")].toString().isEmpty()) << "the POST carries no query";
}

TEST_P(ServiceClient, DownloadAddressesMustBeSecure)
{
    // Refused are other schemes, plain http to a host that is not this machine, and text that is
    // no address.
    for (const char* url : {"ftp://127.0.0.1/x.skpkg", "http://example.com/x.skpkg", "file:///etc/passwd",
                            "http://10.0.0.1/x", "not a url"}) {
        Server().SetConfig(Endpoint("downloadurl", {{QStringLiteral("url"), QLatin1String(url)}}));
        Server().ClearLog();
        const auto o = Download(QStringLiteral("E2.201311"));
        EXPECT_EQ(o.errors, 1) << url;
        // The one request is the one for the address; the package was never asked for.
        EXPECT_EQ(Server().Requests().size(), 1) << url;
        // This download takes its address straight from the caller, so it must apply the same
        // rule. The refusal also has to arrive through the error callback on the main thread, like
        // any other failure.
        const auto b = BaseData(QLatin1String(url));
        EXPECT_EQ(b.errors, 1) << url;
        EXPECT_TRUE(b.mainThread);
    }
    // https is allowed to any named host, with the scheme in either case; plain http only to the
    // loopback names and addresses, with or without a port.
    EXPECT_TRUE(
        TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("https://downloads.example.com/a.skpkg")));
    EXPECT_TRUE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("HTTPS://downloads.example.com/a")));
    EXPECT_TRUE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("http://127.0.0.1:8080/a")));
    EXPECT_TRUE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("http://localhost/a")));
    EXPECT_TRUE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("http://[::1]:9/a")));
    // The host must match as a whole: beginning with the loopback address is not enough.
    EXPECT_FALSE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("http://127.0.0.1.example.com/a")));
    EXPECT_FALSE(TSKViewerService::IsAllowedDownloadUrl(QStringLiteral("https:///nohost")));
}

TEST_P(ServiceClient, OversizedRepliesAreRefused)
{
    // The file is larger than the 1000 bytes allowed here, and the caller must get an error and no
    // part of it.
    const auto o = BaseData(Server().BaseUrl() + QStringLiteral("/basedata/NZ.zip"), nullptr, 1000);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.successes, 0);
}

// A download abandoned while its address is asked for never asks for the
// package; abandoned while the package is held back, it ends there. Either
// way nothing is told, and the request's end comes.
TEST_P(ServiceClient, AnAbandonedDownloadEndsAtTheStepItReached)
{
    // The server holds back the reply of the chosen step until this file exists, which lets the
    // test act while a request is surely under way.
    const QString release = trvtest::UserHome() + QStringLiteral("/release-abandoned-download");
    const struct
    {
        const char* step;
        QStringList asked;
    } cases[] = {
        {"downloadurl", {QStringLiteral("downloadurl")}},
        {"download", {QStringLiteral("downloadurl"), QStringLiteral("download")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Left over from the round before, the file would release the reply at once and the step
        // would be over before the test could abandon it.
        QFile::remove(release);
        Server().SetConfig(Endpoint(c.step, {{QStringLiteral("hold_until"), release}}));
        Server().ClearLog();
        Outcome<TDownloadUrlStatus> o;
        const TServiceRequest request = Client().DownloadForecast(
            DemoUser, QStringLiteral("NZ"), QStringLiteral("E2.201311"),
            [&](const trv::TByteArray&, TDownloadUrlStatus status) { o.Succeeded(status); }, o.OnError());
        // Waits until the server has logged the step, so that the request is abandoned inside it
        // and not earlier.
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Endpoints().contains(QLatin1String(c.step)); }));
        // Has to come before the release: the other way round, the reply could arrive and be
        // reported first.
        request->Abandon();
        // Creating the empty file is all that is needed; the temporary closes it at the end of the
        // statement.
        QFile(release).open(QIODevice::WriteOnly);
        bool ended = false;
        // The request may have ended by now, so this also relies on the callback being run for one
        // that is already over.
        request->WhenEnded([&] { ended = true; });
        ASSERT_TRUE(trvtest::PumpUntil([&] { return ended; }));
        // A callback wrongly posted before the end would still be in the queue; delivering it now
        // makes the next check see it.
        trvtest::DeliverPostedEvents();
        EXPECT_FALSE(o.Done());
        // The whole list is compared: in the first round a later "download" entry would mean that
        // the abandoned request went on to the package.
        EXPECT_EQ(Endpoints(), c.asked);
    }
}

TEST_P(ServiceClient, CallbacksArriveAfterTheClientIsGone)
{
    // Gains 1 for a good sign-in and 100 for a wrong result or an error, so the value also tells
    // which of them ended the wait.
    int done = 0;
    {
        TSKViewerService client(Server().BaseUrl());
        client.Login(
            QStringLiteral("demo@example.com"), QStringLiteral("demo"),
            [&](std::unique_ptr<TUserInfo> u, TLoginStatus s) { done += (u && s == lamOK) ? 1 : 100; },
            [&](const QString&) { done += 100; });
    }
    EXPECT_TRUE(trvtest::PumpUntil([&] { return done > 0; }));
    EXPECT_EQ(done, 1);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ServiceClient, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the two runs after their scheme, so a failure reads as http
                             // or https and not as 0 or 1.
                             return info.param ? "https" : "http";
                         });

TEST(ServiceClientTls, AnUntrustedCertificateFails)
{
    trv::THttpTransportSettings::SetTrustedCaFile(FakeService::CaFile());
    FakeService https(true);
    ASSERT_TRUE(https.Running());
    // Taken back before the client connects: the server still shows a certificate of the test
    // authority, which is now unknown to the client.
    trv::THttpTransportSettings::SetTrustedCaFile(QString());
    // Successes are counted too, so that a certificate wrongly accepted ends the wait and fails
    // the check, instead of running into the time limit.
    int errors = 0, successes = 0;
    TSKViewerService(https.BaseUrl())
        .GetBaseDataInfo(
            QStringLiteral("NZ"), [&](std::unique_ptr<TBaseDataInfo>, TBaseDataInfoStatus) { ++successes; },
            [&](const QString&) { ++errors; });
    EXPECT_TRUE(trvtest::PumpUntil([&] { return errors + successes > 0; }));
    EXPECT_EQ(errors, 1) << "the test authority is not among the system's roots";
}

// Signing in through a proxy that asks for a password, as the user's proxy
// settings say.
class SignInThroughProxy : public testing::TestWithParam<trvtest::TProxyAuthScheme>
{
protected:
    // The proxy settings live in a file that other tests would read as well. It is removed before
    // and after, so that no test is sent to a proxy that has gone.
    void SetUp() override { QFile::remove(trv::TProxySettings().FileName()); }
    void TearDown() override { QFile::remove(trv::TProxySettings().FileName()); }
};

TEST_P(SignInThroughProxy, TheSignInGoesAgainWholeWithTheCredentials)
{
    // The password holds a colon on purpose: Basic joins name and password with one, so only the
    // first colon may separate them.
    trvtest::TTestHttpProxy proxy(GetParam(), "alice", "s3cr:t", [](const trvtest::TTestHttpRequest&) {
        return trvtest::TTestHttpReply::Ok("<info status=\"OK\"><name>Demo User</name><email>demo@example.com"
                                           "</email><token>tok-demo-1</token><level>2</level></info>");
    });
    {
        // Saved and then destroyed before the client is made, so the client can get the proxy only
        // from the stored settings.
        trv::TProxySettings settings;
        settings.SetEnabled(true);
        settings.SetServer(QStringLiteral("127.0.0.1"));
        settings.SetPort(proxy.Port());
        settings.SetUsername(QStringLiteral("alice"));
        settings.SetPassword(QStringLiteral("s3cr:t"));
        settings.Save();
    }
    // The proxy answers for the service: nothing listens there.
    const QString base = QStringLiteral("http://127.0.0.1:9");

    Outcome<TLoginStatus> o;
    std::unique_ptr<TUserInfo> user;
    TSKViewerService(base).Login(
        QStringLiteral("demo@example.com"), QStringLiteral("demo"),
        [&](std::unique_ptr<TUserInfo> info, TLoginStatus status) {
            o.Succeeded(status);
            user = std::move(info);
        },
        o.OnError());
    o.Await();
    ASSERT_EQ(o.successes, 1) << o.error.toStdString();
    EXPECT_EQ(o.status, lamOK);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AccessToken(), QStringLiteral("tok-demo-1"));

    const QList<trvtest::TTestProxyExchange> record = proxy.Record();
    // Kept in the test report: what the proxy saw, without the secret.
    RecordProperty("proxy_record", proxy.RecordText().toStdString());
    // Two exchanges: the first is refused with 407, the second repeats it with credentials. More
    // would mean that a refused sign-in was tried again in vain.
    ASSERT_EQ(record.size(), 2) << proxy.RecordText().toStdString();
    const QByteArray line = "POST http://127.0.0.1:9/skviewerservice/login/ HTTP/1.1";
    EXPECT_EQ(record[0].RequestLine, line);
    // The first try carries no credentials, as the client learns which scheme is wanted from the
    // 407 reply.
    EXPECT_EQ(record[0].AuthScheme, QByteArray());
    EXPECT_EQ(record[0].Status, 407);
    EXPECT_EQ(record[1].RequestLine, line);
    EXPECT_EQ(record[1].AuthScheme, trvtest::SchemeName(GetParam()));
    EXPECT_EQ(record[1].Status, 200);
    // The repeated POST must bring its body again in full, not an empty one left from the first
    // try. The fields are in order of name, with "@" sent as %40 and "." as %2E.
    EXPECT_EQ(record[1].Body, QByteArray("password=demo&username=demo%40example%2Ecom&v=2"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, SignInThroughProxy,
                         testing::Values(trvtest::TProxyAuthScheme::Basic, trvtest::TProxyAuthScheme::Digest),
                         [](const testing::TestParamInfo<trvtest::TProxyAuthScheme>& info) {
                             // The scheme's name becomes part of the test's name, so the Basic and
                             // Digest runs can be told apart in the report.
                             return trvtest::SchemeName(info.param).toStdString();
                         });

TEST(ServiceState, KeepsTheLatestObjects)
{
    TSKViewerServiceState state;
    EXPECT_EQ(state.UserInfo(), nullptr);
    state.SetUserInfo(std::make_unique<TUserInfo>(DemoUser));
    // A second user replaces the first. The state takes ownership of what it is given, so a
    // pointer got from UserInfo() earlier must not be used after this.
    state.SetUserInfo(std::make_unique<TUserInfo>(QStringLiteral("B"), QString(), QString(), QString()));
    EXPECT_EQ(state.UserInfo()->Name(), QStringLiteral("B"));
    state.SetListing(std::make_unique<TListing>());
    // An empty listing is kept as an object of its own and is not the same as having none.
    EXPECT_EQ(state.Listing()->Count(), 0);
}

} // namespace
