#include "trvSimpleHttpRequest.h"
#include "HttpTestSupport.h"
#include "TestHttpProxy.h"
#include "TestHttpServer.h"
#include "trvMainThread.h"
#include "trvProxy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace trv;
using namespace trvtest;
using namespace std::chrono_literals;

namespace {

QString AsText(const TByteArray& Data)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(Data.data()), static_cast<qsizetype>(Data.size()));
}

// What an asynchronous request reported, and on which thread.
struct TRequestOutcome
{
    std::mutex Lock;
    int Successes = 0;
    int Errors = 0;
    TByteArray Data;
    QString Error;
    bool CallbacksOnMainThread = true;
    std::vector<std::pair<int64_t, int64_t>> Progress;
    bool ProgressOnMainThread = false;

    int Outcomes()
    {
        std::lock_guard Guard(Lock);
        return Successes + Errors;
    }
    THttpRequestSuccessEvent OnSuccess()
    {
        return [this](const TByteArray& D) {
            std::lock_guard Guard(Lock);
            ++Successes;
            Data = D;
            CallbacksOnMainThread &= QThread::currentThread() == qApp->thread();
        };
    }
    THttpRequestErrorEvent OnError()
    {
        return [this](const QString& E) {
            std::lock_guard Guard(Lock);
            ++Errors;
            Error = E;
            CallbacksOnMainThread &= QThread::currentThread() == qApp->thread();
        };
    }
    THttpRequestProgressEvent OnProgress()
    {
        return [this](int64_t Pos, int64_t Max) {
            std::lock_guard Guard(Lock);
            Progress.emplace_back(Pos, Max);
            ProgressOnMainThread |= QThread::currentThread() == qApp->thread();
        };
    }
};

class HttpRequestTest : public testing::Test
{
protected:
    void SetUp() override { QFile::remove(TProxySettings().FileName()); }
    void TearDown() override { QFile::remove(TProxySettings().FileName()); }

    TScopedHttpTestSettings FSettings;
};

TTestHttpServer::THandler Echo(const QByteArray& Body)
{
    return [Body](const TTestHttpRequest&) { return TTestHttpReply::Ok(Body); };
}

} // namespace

// ---------------------------------------------------------------------------
// Texts

TEST(HttpParamEncode, EncodesEveryUtf8ByteButTheUnreservedFew)
{
    const std::pair<QString, QString> Cases[] = {
        {QStringLiteral("a b.c~d*e-f_g"), QStringLiteral("a%20b%2Ec%7Ed*e-f_g")},
        {QStringLiteral("AZaz09"), QStringLiteral("AZaz09")},
        {QStringLiteral("+&=/?%"), QStringLiteral("%2B%26%3D%2F%3F%25")},
        {QStringLiteral("\u00e9"), QStringLiteral("%C3%A9")},
        // Not "%41": that would be the letter A.
        {QStringLiteral("\u0141A"), QStringLiteral("%C5%81A")},
        {QString::fromUtf8("\xF0\x9F\x8C\xA7"), QStringLiteral("%F0%9F%8C%A7")},
        {QString(), QString()},
    };
    for (const auto& [Text, Encoded] : Cases)
        EXPECT_EQ(HttpParamEncode(Text), Encoded) << Text.toStdString();
}

TEST(FormatUrl, AppendsPairsWithKeysAndValuesEncoded)
{
    struct
    {
        QString Url;
        THttpParams Params;
        QString Expected;
    } const Cases[] = {
        {QStringLiteral("/p"), {}, QStringLiteral("/p")},
        {QString(), {{"a", "1"}}, QStringLiteral("a=1")},
        {QStringLiteral("/p?x=1"), {{"a", "1"}}, QStringLiteral("/p?x=1?a=1")},
        {QStringLiteral("/p"), {{"b", "x y"}, {"a", "1"}}, QStringLiteral("/p?a=1&b=x%20y")},
        {QString(), {{"k y", "v"}}, QStringLiteral("k%20y=v")},
        {QString(), {{"a&b=c", "1"}}, QStringLiteral("a%26b%3Dc=1")},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(FormatUrl(C.Url, C.Params), C.Expected);
}

// ---------------------------------------------------------------------------
// Synchronous requests

TEST_F(HttpRequestTest, RefusesAMethodOutsideTheFourBeforeSendingAnything)
{
    TTestHttpServer Server;
    // Workers of earlier tests end first: a refused request must start none.
    ASSERT_TRUE(PumpUntil([] { return THttpWorkers::Count() == 0; }));
    for (const char* Method : {"get", "Post", "PATCH", "HEAD", ""}) {
        try {
            HttpRequestSync(Method, Server.Url(), {{"a", "1"}});
            ADD_FAILURE() << Method;
        } catch (const EArgumentException& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Method"));
        }
        TRequestOutcome Outcome;
        EXPECT_THROW(HttpRequest(Method, Server.Url(), {}, Outcome.OnSuccess(), Outcome.OnError()),
                     EArgumentException);
        EXPECT_EQ(THttpWorkers::Count(), 0) << Method;
        DeliverPostedEvents();
        EXPECT_EQ(Outcome.Outcomes(), 0);
    }
    EXPECT_EQ(Server.ConnectionCount(), 0);
}

namespace {

struct TMethodCase
{
    const char* Method;
    THttpParams Params;
    const char* Target;
    const char* Body;
    const char* ContentType; // nullptr: no such header
    const char* Result;
};

class HttpMethodTest : public HttpRequestTest, public testing::WithParamInterface<TMethodCase>
{
};

} // namespace

TEST_P(HttpMethodTest, SendsParametersWhereTheMethodWantsThem)
{
    const TMethodCase& C = GetParam();
    TTestHttpServer Server(Echo("reply body"));
    const TByteArray Result = HttpRequestSync(C.Method, Server.Url(QStringLiteral("/svc")), C.Params);
    EXPECT_EQ(AsText(Result), QString::fromUtf8(C.Result));
    ASSERT_EQ(Server.RequestCount(), 1);
    const TTestHttpRequest R = Server.Requests().first();
    EXPECT_EQ(R.Method, QByteArray(C.Method));
    EXPECT_EQ(R.Target, QByteArray(C.Target));
    EXPECT_EQ(R.Body, QByteArray(C.Body));
    EXPECT_EQ(R.Header("User-Agent"), QByteArray("Mozilla/5.0 (Trevalonics)"));
    if (C.ContentType)
        EXPECT_EQ(R.Header("Content-Type"), QByteArray(C.ContentType));
    else
        EXPECT_FALSE(R.HasHeader("Content-Type"));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, HttpMethodTest,
    testing::Values(
        TMethodCase{"GET",
                    {{"user", "Łukasz Ö"}, {"v", "2"}},
                    "/svc?user=%C5%81ukasz%20%C3%96&v=2",
                    "",
                    nullptr,
                    "reply body"},
        TMethodCase{"GET", {}, "/svc", "", nullptr, "reply body"},
        TMethodCase{"POST",
                    {{"password", "p&ss=1"}, {"user", "a b"}},
                    "/svc",
                    "password=p%26ss%3D1&user=a%20b",
                    "application/x-www-form-urlencoded",
                    "reply body"},
        TMethodCase{"POST", {}, "/svc", "", nullptr, "reply body"},
        TMethodCase{"PUT", {{"a", "1"}}, "/svc", "a=1", "application/x-www-form-urlencoded", "reply body"},
        // DELETE: parameters in the address, the reply's body dropped.
        TMethodCase{"DELETE", {{"id", "7"}}, "/svc?id=7", "", nullptr, ""}));

TEST_F(HttpRequestTest, RepliesOutsideTwoHundredAreFailures)
{
    struct
    {
        TTestHttpReply Reply;
        QString Message;
        int Status;
    } const Cases[] = {
        {TTestHttpReply::WithStatus(404, "Not Found", "missing"), QStringLiteral("HTTP/1.1 404 Not Found"),
         404},
        {TTestHttpReply::WithStatus(500, "Internal Server Error"),
         QStringLiteral("HTTP/1.1 500 Internal Server Error"), 500},
        {[] {
             auto R = TTestHttpReply::WithStatus(302, "Found");
             R.Headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
             return R;
         }(),
         QStringLiteral("HTTP/1.1 302 Found"), 302},
        {TTestHttpReply::WithStatus(304, "Not Modified"), QStringLiteral("HTTP/1.1 304 Not Modified"), 304},
    };
    for (const auto& C : Cases) {
        TTestHttpServer Server([&](const TTestHttpRequest&) { return C.Reply; });
        try {
            HttpRequestSync("GET", Server.Url(QStringLiteral("/a?token=SECRET")), {});
            ADD_FAILURE() << C.Status;
        } catch (const EHttpException& E) {
            EXPECT_EQ(E.Message(), C.Message);
            EXPECT_EQ(E.StatusCode(), C.Status);
        }
        EXPECT_EQ(Server.RequestCount(), 1) << "a redirect must not be followed";
    }
}

TEST_F(HttpRequestTest, RefusesUnsafeAddressesAndKeepsAddressesOutOfErrors)
{
    const QString Addresses[] = {
        QStringLiteral("http://example.invalid/get?token=SECRET"), // plain http off this computer
        QStringLiteral("http://10.0.0.1/get?token=SECRET"),
        QStringLiteral("ftp://127.0.0.1/get?token=SECRET"),
        QStringLiteral("file:///etc/passwd?token=SECRET"),
        QStringLiteral("not an address token=SECRET"),
        QStringLiteral("http://127.0.0.1:1/get?token=SECRET"), // nothing listens: connection refused
    };
    for (const QString& Url : Addresses) {
        try {
            HttpRequestSync("GET", Url, {{"token2", "SECRET"}});
            ADD_FAILURE() << Url.toStdString();
        } catch (const EHttpException& E) {
            EXPECT_FALSE(E.Message().contains(QStringLiteral("SECRET"))) << E.Message().toStdString();
            EXPECT_FALSE(E.Message().contains(QStringLiteral("127.0.0.1"))) << E.Message().toStdString();
            EXPECT_FALSE(E.Message().isEmpty());
        }
    }
}

TEST_F(HttpRequestTest, LoopbackForms)
{
    TTestHttpServer Server(Echo("ok"));
    const QString Port = QString::number(Server.Port());
    for (const QString& Host :
         {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("LocalHost")})
        EXPECT_EQ(AsText(HttpRequestSync("GET", QStringLiteral("http://%1:%2/").arg(Host, Port), {})),
                  QStringLiteral("ok"))
            << Host.toStdString();
}

namespace {

// The client's clock, moved only by the test. Counts the reads since the
// last step: each is a look of the client at a time the test set.
class TSteppedClock
{
public:
    std::chrono::steady_clock::time_point Read()
    {
        std::lock_guard Guard(FLock);
        ++FReads;
        return FNow;
    }
    void Advance(std::chrono::milliseconds By)
    {
        std::lock_guard Guard(FLock);
        FNow += By;
        FReads = 0;
    }
    int ReadsSinceStep()
    {
        std::lock_guard Guard(FLock);
        return FReads;
    }

private:
    std::mutex FLock;
    std::chrono::steady_clock::time_point FNow{};
    int FReads = 0;
};

} // namespace

// The stall limit is measured on the client's clock: a reply that never
// comes fails the transfer once the clock has passed the limit, and not while
// it has not, however long the machine takes in between.
TEST_F(HttpRequestTest, AStalledReplyFailsOnceTheStallLimitHasPassedOnTheClientsClock)
{
    THttpTransportSettings::SetReadStallLimitMs(THttpTransportSettings::DefaultReadStallLimitMs);
    const std::chrono::milliseconds Limit(THttpTransportSettings::DefaultReadStallLimitMs);
    TTestHttpServer Server([](const TTestHttpRequest&) {
        auto R = TTestHttpReply::Ok("never");
        R.DelayMs = TTestHttpReply::UntilStopped;
        return R;
    });
    TSteppedClock Clock;
    THttpClient Client;
    PrepareHttpClient(Client);
    Client.Clock = [&Clock] { return Clock.Read(); };
    std::atomic<bool> Ended{false};
    QString Outcome;
    std::thread Transfer([&] {
        Outcome = MessageOf([&] { Client.Perform({QStringLiteral("GET"), Server.Url(), {}, {}, false}); });
        Ended = true;
    });
    // A failed check still ends the transfer: the server's end closes it.
    const auto End = qScopeGuard([&] {
        Server.Stop();
        Transfer.join();
    });

    // The request waits for its reply and the client has begun to watch it.
    ASSERT_TRUE(WaitUntil([&] { return Server.RequestCount() == 1 && Clock.ReadsSinceStep() > 0; }));
    Clock.Advance(Limit - 1ms);
    // A second look at the new time means the first passed without a failure.
    ASSERT_TRUE(WaitUntil([&] { return Clock.ReadsSinceStep() >= 2 || Ended; }));
    EXPECT_FALSE(Ended) << "failed before the limit had passed: " << Outcome.toStdString();
    Clock.Advance(2ms);
    ASSERT_TRUE(WaitUntil([&] { return Ended.load(); }));
    EXPECT_EQ(Outcome, QStringLiteral("Read timed out."));
    EXPECT_EQ(Server.RequestCount(), 1);
}

// ---------------------------------------------------------------------------
// TLS

TEST_F(HttpRequestTest, HttpsWorksWithATrustedCertificateForTheHost)
{
    TTestHttpServer Server(Echo("secure"), TestCa().IssueServer());
    EXPECT_EQ(AsText(HttpRequestSync("POST", Server.Url(QStringLiteral("/login")), {{"u", "me"}})),
              QStringLiteral("secure"));
    // The scheme in any case means TLS.
    const QString Upper = QStringLiteral("HTTPS://localhost:%1/x").arg(Server.Port());
    EXPECT_EQ(AsText(HttpRequestSync("GET", Upper, {})), QStringLiteral("secure"));
    ASSERT_EQ(Server.RequestCount(), 2);
    EXPECT_EQ(Server.Requests()[0].Body, QByteArray("u=me"));
}

TEST_F(HttpRequestTest, HttpsRefusesCertificatesItCannotTrust)
{
    TTestCertificateAuthority Stranger(QStringLiteral("Unknown CA"));
    struct
    {
        const char* Why;
        TTlsIdentity Identity;
    } const Cases[] = {
        {"signed by an unknown authority", Stranger.IssueServer()},
        {"made for another host", TestCa().IssueServer(QStringLiteral("DNS:other.example"))},
    };
    for (const auto& C : Cases) {
        TTestHttpServer Server(Echo("never"), C.Identity);
        EXPECT_THROW(HttpRequestSync("GET", Server.Url(), {}), EHttpException) << C.Why;
        EXPECT_EQ(Server.RequestCount(), 0) << C.Why;
    }
    // Without the test authority the system's roots do not know the server.
    TTestHttpServer Server(Echo("never"), TestCa().IssueServer());
    THttpTransportSettings::SetTrustedCaFile(QString());
    EXPECT_THROW(HttpRequestSync("GET", Server.Url(), {}), EHttpException);
    EXPECT_EQ(Server.RequestCount(), 0);
}

// ---------------------------------------------------------------------------
// Asynchronous requests

TEST_F(HttpRequestTest, AsyncSuccessOnTheMainThreadProgressOnTheWorker)
{
    const QByteArray Body(100000, 'x');
    TTestHttpServer Server(Echo(Body), TestCa().IssueServer());
    TRequestOutcome Outcome;
    HttpRequest("GET", Server.Url(QStringLiteral("/pkg")), {}, Outcome.OnSuccess(), Outcome.OnError(),
                Outcome.OnProgress());
    ASSERT_TRUE(PumpUntil([&] { return Outcome.Outcomes() == 1; }));
    std::lock_guard Guard(Outcome.Lock);
    EXPECT_EQ(Outcome.Successes, 1);
    EXPECT_EQ(Outcome.Data.size(), static_cast<size_t>(Body.size()));
    EXPECT_TRUE(Outcome.CallbacksOnMainThread);
    EXPECT_FALSE(Outcome.ProgressOnMainThread);
    ASSERT_GE(Outcome.Progress.size(), 2u);
    const int64_t Size = Body.size();
    EXPECT_EQ(Outcome.Progress.front(), std::make_pair(int64_t(0), Size));
    EXPECT_EQ(Outcome.Progress.back(), std::make_pair(Size, Size));
    for (size_t I = 1; I < Outcome.Progress.size(); ++I)
        EXPECT_GE(Outcome.Progress[I].first, Outcome.Progress[I - 1].first);
}

TEST_F(HttpRequestTest, AsyncFailuresReachTheErrorEventOnTheMainThread)
{
    TTestHttpServer Server(
        [](const TTestHttpRequest&) { return TTestHttpReply::WithStatus(403, "Forbidden"); });
    TRequestOutcome Outcome;
    HttpRequest("POST", Server.Url(), {{"a", "1"}}, Outcome.OnSuccess(), Outcome.OnError());
    ASSERT_TRUE(PumpUntil([&] { return Outcome.Outcomes() == 1; }));
    // A worker hands every callback over before it ends.
    ASSERT_TRUE(PumpUntil([] { return THttpWorkers::Count() == 0; }));
    DeliverPostedEvents();
    std::lock_guard Guard(Outcome.Lock);
    EXPECT_EQ(Outcome.Errors, 1);
    EXPECT_EQ(Outcome.Successes, 0);
    EXPECT_EQ(Outcome.Error, QStringLiteral("HTTP/1.1 403 Forbidden"));
    EXPECT_TRUE(Outcome.CallbacksOnMainThread);
}

TEST_F(HttpRequestTest, AProgressEventThatRaisesFailsTheRequest)
{
    TTestHttpServer Server(Echo("data"));
    TRequestOutcome Outcome;
    HttpRequest("GET", Server.Url(), {}, Outcome.OnSuccess(), Outcome.OnError(),
                [](int64_t, int64_t) { throw EAbort(QStringLiteral("stopped by the receiver")); });
    ASSERT_TRUE(PumpUntil([&] { return Outcome.Outcomes() == 1; }));
    std::lock_guard Guard(Outcome.Lock);
    EXPECT_EQ(Outcome.Errors, 1);
    EXPECT_EQ(Outcome.Error, QStringLiteral("stopped by the receiver"));
}

TEST_F(HttpRequestTest, AnAbandonedRequestCallsNothing)
{
    auto Slow = [](const TTestHttpRequest&) {
        auto R = TTestHttpReply::Ok("late");
        R.DelayMs = 300;
        return R;
    };
    TTestHttpServer Server(Slow);
    TRequestOutcome ByHandle;
    auto Handle = HttpRequest("GET", Server.Url(), {}, ByHandle.OnSuccess(), ByHandle.OnError());
    TRequestOutcome ByOwner;
    auto* Owner = new QObject;
    HttpRequest("GET", Server.Url(), {}, ByOwner.OnSuccess(), ByOwner.OnError(), {}, Owner);
    TRequestOutcome Kept;
    HttpRequest("GET", Server.Url(), {}, Kept.OnSuccess(), Kept.OnError());

    Handle->Abandon();
    delete Owner;
    ASSERT_TRUE(PumpUntil([&] { return THttpWorkers::Count() == 0; }));
    DeliverPostedEvents();
    EXPECT_EQ(ByHandle.Outcomes(), 0);
    EXPECT_EQ(ByOwner.Outcomes(), 0);
    EXPECT_EQ(Kept.Successes, 1);
}

// A reply that goes out in chunks and holds after the first one until the
// test releases it: a transfer the test catches half-way.
TTestHttpServer::THandler HeldAfterFirstChunk(QByteArray Body, int ChunkBytes)
{
    return [Body, ChunkBytes](const TTestHttpRequest&) {
        TTestHttpReply Reply = TTestHttpReply::Ok(Body);
        Reply.ChunkBytes = ChunkBytes;
        Reply.HoldAfterBytes = ChunkBytes;
        return Reply;
    };
}

// The handle's end comes once the request is over: after its outcome's
// callback, or, abandoned half-way, with no callback and the connection
// closed by the client before the rest of the body went out.
TEST_F(HttpRequestTest, TheEndComesAfterTheOutcomeAndAnAbandonedTransferClosesItsConnection)
{
    const int Chunk = 64 * 1024;
    const QByteArray Large(32 * 1024 * 1024, 'x');
    const struct
    {
        const char* What;
        TTestHttpServer::THandler Handler;
        bool Abandon;
        QStringList Events;
    } Cases[] = {
        {"succeeded", Echo("data"), false, {"success", "end"}},
        {"failed",
         [](const TTestHttpRequest&) { return TTestHttpReply::WithStatus(404, "Not Found"); },
         false,
         {"error", "end"}},
        {"abandoned half-way", HeldAfterFirstChunk(Large, Chunk), true, {"end"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestHttpServer Server(C.Handler);
        QStringList Events;
        std::atomic<int64_t> Received{0};
        auto Handle = HttpRequest(
            "GET", Server.Url(), {}, [&](const TByteArray&) { Events << "success"; },
            [&](const QString&) { Events << "error"; }, [&](int64_t Pos, int64_t) { Received = Pos; });
        EXPECT_TRUE(Handle->Running());
        if (C.Abandon) {
            // The first chunk has reached the client, the rest is held.
            ASSERT_TRUE(PumpUntil([&] { return Received.load() == Chunk; }));
            Handle->Abandon();
            Server.ReleaseStream(0);
        }
        Handle->WhenEnded([&] { Events << "end"; });
        ASSERT_TRUE(PumpUntil([&] { return Events.contains("end"); }));
        DeliverPostedEvents();
        EXPECT_EQ(Events, C.Events);
        EXPECT_FALSE(Handle->Running());
        // A late subscriber hears of the end at once.
        bool Late = false;
        Handle->WhenEnded([&] { Late = true; });
        EXPECT_TRUE(Late);
        if (!C.Abandon)
            continue;
        ASSERT_TRUE(PumpUntil([&] { return Server.Streams().value(0).Ended; }));
        const TTestHttpStream Stream = Server.Streams().value(0);
        EXPECT_TRUE(Stream.ClientClosed);
        EXPECT_LT(Stream.Sent, Stream.Total);
    }
}

// A request abandoned while its reply keeps coming takes no chunk after the
// one it was reading: more of the body waits at the client when the handle
// is abandoned (from the progress of the chunk before), and none of it is
// received.
TEST_F(HttpRequestTest, AnAbandonedTransferTakesNoChunkAfterTheOneItWasReading)
{
    const int Chunk = 4096;
    TTestHttpServer Server(HeldAfterFirstChunk(QByteArray(4 * 1024 * 1024, 'x'), Chunk));
    const auto Handle = std::make_shared<THttpRequestHandle>();
    std::atomic<bool> Abandoned{false};
    std::atomic<bool> MoreOnTheWay{false};
    std::atomic<int64_t> ReceivedAfter{0};
    TRequestOutcome Outcome;
    HttpRequest(Handle, "GET", Server.Url(), {}, Outcome.OnSuccess(), Outcome.OnError(),
                [&](int64_t Pos, int64_t) {
                    if (Abandoned) {
                        ReceivedAfter = Pos - Chunk;
                        return;
                    }
                    if (Pos != Chunk)
                        return;
                    // On the transfer's thread, between two chunks: the reply
                    // goes on until several chunks wait at the client.
                    Server.ReleaseStream(0);
                    MoreOnTheWay = WaitUntil([&] { return Server.Streams().value(0).Sent >= 4 * Chunk; });
                    Handle->Abandon();
                    Abandoned = true;
                });
    bool Ended = false;
    Handle->WhenEnded([&] { Ended = true; });
    ASSERT_TRUE(PumpUntil([&] { return Ended; }));
    DeliverPostedEvents();
    ASSERT_TRUE(Abandoned);
    ASSERT_TRUE(MoreOnTheWay);
    EXPECT_EQ(ReceivedAfter, 0) << "bytes received after the request was abandoned";
    EXPECT_EQ(Outcome.Outcomes(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Server.Streams().value(0).Ended; }));
    EXPECT_TRUE(Server.Streams().value(0).ClientClosed);
}

// Requests chained under one handle (the second started from the first's
// callback): one Abandon stops the chain before its next request, and the
// handle ends once, after the last request.
TEST_F(HttpRequestTest, AChainUnderOneHandleEndsAfterItsLastRequest)
{
    for (const bool Abandon : {false, true}) {
        SCOPED_TRACE(Abandon ? "abandoned during the first" : "whole");
        // The first reply holds before its body until released.
        TTestHttpServer Server([](const TTestHttpRequest& R) {
            TTestHttpReply Reply = TTestHttpReply::Ok(R.Target);
            if (R.Target == "/first") {
                Reply.ChunkBytes = 1;
                Reply.HoldAfterBytes = 0;
            }
            return Reply;
        });
        QStringList Events;
        auto Handle = std::make_shared<THttpRequestHandle>();
        HttpRequest(
            Handle, "GET", Server.Url("/first"), {},
            [&](const TByteArray& Data) {
                Events << AsText(Data);
                HttpRequest(
                    Handle, "GET", Server.Url("/second"), {},
                    [&](const TByteArray& D) { Events << AsText(D); },
                    [&](const QString& E) { Events << E; });
            },
            [&](const QString& E) { Events << E; });
        Handle->WhenEnded([&] { Events << "end"; });
        ASSERT_TRUE(PumpUntil([&] { return Server.Streams().value(0).Held; }));
        if (Abandon)
            Handle->Abandon();
        Server.ReleaseStream(0);
        ASSERT_TRUE(PumpUntil([&] { return Events.contains("end"); }));
        ASSERT_TRUE(PumpUntil([] { return THttpWorkers::Count() == 0; }));
        DeliverPostedEvents();
        EXPECT_EQ(Events, Abandon ? QStringList({"end"}) : QStringList({"/first", "/second", "end"}));
        EXPECT_EQ(Server.RequestCount(), Abandon ? 1 : 2);
        // Nothing starts under an abandoned handle.
        if (Abandon) {
            HttpRequest(Handle, "GET", Server.Url("/third"), {},
                        [&](const TByteArray&) { Events << "third"; }, {});
            EXPECT_FALSE(Handle->Running());
            EXPECT_EQ(THttpWorkers::Count(), 0);
        }
    }
}

// The program's end stops a request whose handle-mate has ended: the two
// share one flag, and the first worker's end must leave it to the second.
TEST_F(HttpRequestTest, StopsTheNextRequestOfAChainAfterTheFirstHasEnded)
{
    TTestHttpServer Server([](const TTestHttpRequest& R) {
        TTestHttpReply Reply = TTestHttpReply::Ok("first");
        if (R.Target == "/second")
            Reply.DelayMs = TTestHttpReply::UntilStopped;
        return Reply;
    });
    TRequestOutcome Outcome;
    auto Handle = std::make_shared<THttpRequestHandle>();
    HttpRequest(Handle, "GET", Server.Url("/first"), {},
                [&](const TByteArray&) {
                    HttpRequest(Handle, "GET", Server.Url("/second"), {}, Outcome.OnSuccess(),
                                Outcome.OnError());
                },
                {});
    ASSERT_TRUE(PumpUntil([&] { return Server.RequestCount() == 2 && THttpWorkers::Count() == 1; }));
    EXPECT_TRUE(THttpWorkers::AbortAll(int32_t(HangLimit.count())));
    EXPECT_EQ(THttpWorkers::Count(), 0);
    DeliverPostedEvents();
    EXPECT_EQ(Outcome.Outcomes(), 0);
}

TEST_F(HttpRequestTest, StopsWithRequestsInFlightWithoutWaitingForThem)
{
    // The replies come only when the server stops, after the workers' end:
    // a stop that waited for them would never end.
    TTestHttpServer Server([](const TTestHttpRequest&) {
        auto R = TTestHttpReply::Ok("late");
        R.DelayMs = TTestHttpReply::UntilStopped;
        return R;
    });
    TRequestOutcome Outcome;
    for (int I = 0; I < 3; ++I)
        HttpRequest("GET", Server.Url(), {}, Outcome.OnSuccess(), Outcome.OnError());
    ASSERT_TRUE(PumpUntil([&] { return Server.RequestCount() == 3; }));
    EXPECT_TRUE(THttpWorkers::AbortAll(int32_t(HangLimit.count())));
    EXPECT_EQ(THttpWorkers::Count(), 0);
    DeliverPostedEvents();
    EXPECT_EQ(Outcome.Outcomes(), 0);
}

TEST_F(HttpRequestTest, StopsWhileAWorkerWaitsInAHandOver)
{
    TTestHttpServer Server(Echo("x"));
    ASSERT_TRUE(PumpUntil([] { return THttpWorkers::Count() == 0 && MainThreadHandOversWaiting() == 0; }));
    TRequestOutcome Outcome;
    HttpRequest("GET", Server.Url(), {}, Outcome.OnSuccess(), Outcome.OnError());
    // Do not process events: the worker finishes and waits for the main
    // thread, which now stops everything.
    ASSERT_TRUE(WaitUntil([] { return MainThreadHandOversWaiting() == 1; }));
    EXPECT_EQ(Server.RequestCount(), 1);
    EXPECT_TRUE(THttpWorkers::AbortAll(int32_t(HangLimit.count())));
    EXPECT_EQ(Outcome.Outcomes(), 0);
}

// ---------------------------------------------------------------------------
// Proxy

namespace {

void StoreProxy(bool Enabled, quint16 Port, const QString& User = {}, const QString& Password = {},
                const QString& Server = QStringLiteral("127.0.0.1"))
{
    TProxySettings Settings;
    Settings.SetEnabled(Enabled);
    Settings.SetServer(Server);
    Settings.SetPort(Port);
    Settings.SetUsername(User);
    Settings.SetPassword(Password);
    Settings.Save();
}

// Answers as a proxy would for a plain http target; asks for credentials
// when Realm is set and none came.
TTestHttpServer::THandler FakeProxy(bool AskForCredentials)
{
    return [AskForCredentials](const TTestHttpRequest& R) {
        if (AskForCredentials && !R.HasHeader("Proxy-Authorization")) {
            auto Reply = TTestHttpReply::WithStatus(407, "Proxy Authentication Required");
            Reply.Headers.append(
                qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"proxy\"")));
            return Reply;
        }
        return TTestHttpReply::Ok("via proxy");
    };
}

// Sets an environment variable for one scope.
class TScopedEnv
{
public:
    TScopedEnv(const char* Name, const QByteArray& Value)
        : FName(Name), FOld(qgetenv(Name)), FHad(qEnvironmentVariableIsSet(Name))
    {
        qputenv(Name, Value);
    }
    ~TScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

} // namespace

TEST_F(HttpRequestTest, AnEnabledProxySeesTheRequest)
{
    TTestHttpServer Target(Echo("direct"));
    TTestHttpServer Proxy(FakeProxy(false));
    StoreProxy(true, Proxy.Port());
    EXPECT_EQ(AsText(HttpRequestSync("GET", Target.Url(QStringLiteral("/data")), {{"a", "1"}})),
              QStringLiteral("via proxy"));
    EXPECT_EQ(Target.RequestCount(), 0);
    ASSERT_EQ(Proxy.RequestCount(), 1);
    const TTestHttpRequest R = Proxy.Requests().first();
    EXPECT_EQ(R.Target, Target.Url(QStringLiteral("/data?a=1")).toUtf8());
    EXPECT_FALSE(R.HasHeader("Proxy-Authorization"));
    EXPECT_EQ(R.Header("User-Agent"), QByteArray("Mozilla/5.0 (Trevalonics)"));
}

TEST_F(HttpRequestTest, AProxyGetsTheStoredCredentials)
{
    TTestHttpServer Target(Echo("direct"));
    TTestHttpServer Proxy(FakeProxy(true));
    StoreProxy(true, Proxy.Port(), QStringLiteral("alice"), QStringLiteral("s3cr:t"));
    EXPECT_EQ(AsText(HttpRequestSync("GET", Target.Url(), {})), QStringLiteral("via proxy"));
    const QList<TTestHttpRequest> Seen = Proxy.Requests();
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_EQ(Seen.last().Header("Proxy-Authorization"), "Basic " + QByteArray("alice:s3cr:t").toBase64());
}

TEST_F(HttpRequestTest, ADisabledProxyMeansDirectEvenWithProxyVariables)
{
    TTestHttpServer Target(Echo("direct"));
    TTestHttpServer Proxy(FakeProxy(false));
    const QByteArray ProxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(Proxy.Port()).toUtf8();
    TScopedEnv Http("http_proxy", ProxyUrl);
    TScopedEnv All("ALL_PROXY", ProxyUrl);
    TScopedEnv NoProxy("no_proxy", "");
    StoreProxy(false, Proxy.Port(), QStringLiteral("alice"), QStringLiteral("pw"));
    EXPECT_EQ(AsText(HttpRequestSync("GET", Target.Url(), {})), QStringLiteral("direct"));
    EXPECT_EQ(Proxy.ConnectionCount(), 0);
    // And with no settings file at all.
    QFile::remove(TProxySettings().FileName());
    EXPECT_EQ(AsText(HttpRequestSync("GET", Target.Url(), {})), QStringLiteral("direct"));
    EXPECT_EQ(Proxy.ConnectionCount(), 0);
}

// ---------------------------------------------------------------------------
// A proxy that asks for credentials

namespace {

// Fails the test on any other outcome than EHttpException; returns it.
EHttpException FailureOf(const std::function<void()>& Request)
{
    try {
        Request();
    } catch (const EHttpException& E) {
        return E;
    } catch (const std::exception& E) {
        ADD_FAILURE() << "unexpected failure: " << E.what();
        return EHttpException(QString());
    }
    ADD_FAILURE() << "the request succeeded";
    return EHttpException(QString());
}

class ProxyCredentials : public HttpRequestTest,
                         public testing::WithParamInterface<std::tuple<TProxyAuthScheme, const char*>>
{
};

} // namespace

// The body is sent whole again with the credentials, however many chunks it
// takes, and the upload's progress starts again with it.
TEST_P(ProxyCredentials, TheRequestGoesAgainWholeWithTheCredentials)
{
    const auto [Scheme, MethodName] = GetParam();
    const QString Method = QString::fromLatin1(MethodName);
    const bool HasBody = Method != QLatin1String("GET");
    TTestHttpServer Target(Echo("direct"));
    TTestHttpProxy Proxy(Scheme, "alice", "s3cr:t",
                         [](const TTestHttpRequest&) { return TTestHttpReply::Ok("passed on"); });
    StoreProxy(true, Proxy.Port(), QStringLiteral("alice"), QStringLiteral("s3cr:t"));

    // More than one of libcurl's upload buffers.
    QByteArray Big;
    for (int I = 0; Big.size() < 200000; ++I)
        Big += QByteArray::number(I) + 'x';
    const QByteArray Value = HasBody ? Big : QByteArray("1");
    std::vector<std::pair<int64_t, int64_t>> Progress;
    EXPECT_EQ(AsText(HttpRequestSync(Method, Target.Url(QStringLiteral("/login/")),
                                     {{"data", QString::fromLatin1(Value)}},
                                     [&](int64_t Pos, int64_t Max) { Progress.emplace_back(Pos, Max); })),
              QStringLiteral("passed on"));

    const QList<TTestProxyExchange> Record = Proxy.Record();
    ASSERT_EQ(Record.size(), 2) << Proxy.RecordText().toStdString();
    const QByteArray Line = MethodName + (" " + Target.Url(QStringLiteral("/login/")).toUtf8()) +
                            (HasBody ? "" : "?data=1") + " HTTP/1.1";
    EXPECT_EQ(Record[0].RequestLine, Line);
    EXPECT_EQ(Record[0].AuthScheme, QByteArray());
    EXPECT_EQ(Record[0].Status, 407);
    EXPECT_EQ(Record[1].RequestLine, Line);
    EXPECT_EQ(Record[1].AuthScheme, SchemeName(Scheme));
    EXPECT_EQ(Record[1].Status, 200);
    const QByteArray Body = HasBody ? "data=" + Value : QByteArray();
    EXPECT_TRUE(Record[1].Body == Body) << Record[1].Body.size() << " bytes arrived of " << Body.size();
    EXPECT_EQ(Target.RequestCount(), 0);

    // Each try reports its upload from a begin at the body's size up to it.
    std::vector<std::pair<int64_t, int64_t>> Uploads;
    for (const auto& P : Progress) {
        EXPECT_LE(P.first, P.second) << "progress past its end";
        if (P.second == Body.size() && P.first == Body.size())
            Uploads.push_back(P);
    }
    if (HasBody)
        EXPECT_EQ(Uploads.size(), 2u) << "an upload that did not end, or was not told";
}

INSTANTIATE_TEST_SUITE_P(SchemesAndMethods, ProxyCredentials,
                         testing::Combine(testing::Values(TProxyAuthScheme::Basic, TProxyAuthScheme::Digest),
                                          testing::Values("POST", "PUT", "GET")),
                         [](const auto& Info) {
                             return SchemeName(std::get<0>(Info.param)).toStdString() +
                                    std::get<1>(Info.param);
                         });

TEST_F(HttpRequestTest, AProxyThatRefusesTheCredentialsIsNamed)
{
    const QString Refused = QStringLiteral("The proxy server 127.0.0.1:%1 did not accept the user name and "
                                           "password (HTTP status 407). Check them in the proxy settings.");
    const QString Missing = QStringLiteral("The proxy server 127.0.0.1:%1 asks for a user name and password "
                                           "(HTTP status 407). Enter them in the proxy settings.");
    struct
    {
        TProxyAuthScheme Scheme;
        bool Tunnel; // an https address: the proxy is asked for a tunnel
        QString User;
        QString Password;
        QString Words;
    } const Cases[] = {
        {TProxyAuthScheme::Basic, false, QStringLiteral("alice"), QStringLiteral("wr0ng"), Refused},
        {TProxyAuthScheme::Digest, false, QStringLiteral("alice"), QStringLiteral("wr0ng"), Refused},
        {TProxyAuthScheme::Basic, true, QStringLiteral("alice"), QStringLiteral("wr0ng"), Refused},
        {TProxyAuthScheme::Digest, true, QStringLiteral("mallory"), QStringLiteral("s3cr:t"), Refused},
        {TProxyAuthScheme::Basic, false, QString(), QString(), Missing},
        {TProxyAuthScheme::Digest, true, QString(), QString(), Missing},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(SchemeName(C.Scheme).toStdString() + (C.Tunnel ? " tunnel " : " ") +
                     C.User.toStdString());
        TTestHttpServer Target(Echo("direct"),
                               C.Tunnel ? std::optional(TestCa().IssueServer()) : std::nullopt);
        TTestHttpProxy Proxy(C.Scheme, "alice", "s3cr:t");
        StoreProxy(true, Proxy.Port(), C.User, C.Password);
        const EHttpException E = FailureOf([&] { HttpRequestSync("POST", Target.Url(), {{"a", "1"}}); });
        EXPECT_EQ(E.Message(), C.Words.arg(Proxy.Port()));
        EXPECT_EQ(E.StatusCode(), 407);
        const QList<TTestProxyExchange> Record = Proxy.Record();
        ASSERT_EQ(Record.size(), C.User.isEmpty() ? 1 : 2) << Proxy.RecordText().toStdString();
        EXPECT_EQ(Record.last().AuthScheme, C.User.isEmpty() ? QByteArray() : SchemeName(C.Scheme));
        EXPECT_EQ(Record.last().Status, 407);
        EXPECT_EQ(Target.RequestCount(), 0);
    }
}

TEST_F(HttpRequestTest, AProxyThatCannotBeReachedOrHangsUpIsNamed)
{
    TTestHttpServer Target(Echo("direct"));
    TTestHttpServer HangsUp([](const TTestHttpRequest&) {
        TTestHttpReply Reply;
        Reply.CloseWithoutReply = true;
        return Reply;
    });
    const QString Closed = QString::number(TTestHttpServer().Port()); // stopped: nothing listens
    const QString Open = QString::number(HangsUp.Port());
    struct
    {
        QString Server;
        quint16 Port;
        QString Words;
    } const Cases[] = {
        {QStringLiteral("127.0.0.1"), quint16(Closed.toUShort()),
         QStringLiteral(
             "The proxy server 127.0.0.1:%1 could not be reached: Couldn't connect to server. Check "
             "the proxy settings.")
             .arg(Closed)},
        // Credentials written into the server text stay out of the words;
        // a port written there is the one used.
        {QStringLiteral("http://bob:hunter2@127.0.0.1:") + Closed, 1,
         QStringLiteral(
             "The proxy server 127.0.0.1:%1 could not be reached: Couldn't connect to server. Check "
             "the proxy settings.")
             .arg(Closed)},
        {QStringLiteral("127.0.0.1"), quint16(Open.toUShort()),
         QStringLiteral(
             "The connection through the proxy server 127.0.0.1:%1 failed: Server returned nothing "
             "(no headers, no data).")
             .arg(Open)},
    };
    for (const auto& C : Cases) {
        StoreProxy(true, C.Port, QStringLiteral("alice"), QStringLiteral("s3cr:t"), C.Server);
        const EHttpException E = FailureOf([&] {
            HttpRequestSync("POST", Target.Url(), {{"password", "s3cr:t"}});
        });
        EXPECT_EQ(E.Message(), C.Words) << C.Server.toStdString();
        EXPECT_EQ(E.StatusCode(), 0);
    }
    EXPECT_EQ(Target.RequestCount(), 0);
}
