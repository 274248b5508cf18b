/*
 * Sends requests made by the factory to test servers started inside each test, then checks both
 * what the server received and what the response object holds. The fixture removes the proxy
 * settings file before each test, so a request connects directly unless the test stores a proxy
 * first. The proxy is taken at creation, which means settings must be in place before the factory
 * is called. A request can be sent repeatedly, and its response object then shows the latest
 * status but keeps the last body that arrived with success.
 */
#include "trvIndyHttpRequest.h"
#include "HttpTestSupport.h"
#include "TestHttpServer.h"
#include "trvHttpRequest.h"
#include "trvProxy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

using namespace trv;
using namespace trvtest;

namespace {

class HttpRequestObjectTest : public testing::Test
{
protected:
    // FSettings is a member and therefore already constructed here, so the file name is asked for
    // under the test settings.
    void SetUp() override { QFile::remove(TProxySettings().FileName()); }

    TScopedHttpTestSettings FSettings;
};

} // namespace

TEST_F(HttpRequestObjectTest, StartsEmptyAndKeepsParametersAsEntries)
{
    auto Request = THttpRequestFactory::GetObject();
    EXPECT_EQ(Request->GetMethod(), HttpRequestMethodGet);
    // Status 0 means that no reply has been received, both before the first send and after a
    // failed connection.
    EXPECT_EQ(Request->GetResponse()->GetStatusCode(), 0);
    EXPECT_TRUE(Request->GetResponse()->GetResponseText().isEmpty());
    Request->GetParams()->Add(QStringLiteral("a"), QStringLiteral("b c"));
    // The entry holds the plain text, space included. Encoding happens only when a form is sent.
    EXPECT_EQ(std::dynamic_pointer_cast<TIndyHttpRequest>(Request)->Params(),
              QStringList{QStringLiteral("a=b c")});
}

TEST_F(HttpRequestObjectTest, GetSendsNoParametersPostSendsAForm)
{
    TTestHttpServer Server(
        [](const TTestHttpRequest& R) { return TTestHttpReply::Ok("answer for " + R.Method); });
    auto Request = THttpRequestFactory::Create();
    Request->SetUrl(Server.Url(QStringLiteral("/form")));
    Request->GetParams()->Add(QStringLiteral("name"), QStringLiteral("Zoë & co"));
    Request->GetParams()->Add(QStringLiteral("v"), QStringLiteral("2"));

    Request->Send();
    EXPECT_EQ(Request->GetResponse()->GetDataString(), QStringLiteral("answer for GET"));
    EXPECT_EQ(Request->GetResponse()->GetStatusCode(), 200);
    EXPECT_EQ(Request->GetResponse()->GetResponseText(), QStringLiteral("HTTP/1.1 200 OK"));

    // The same object sent again, now as a post.
    Request->SetMethod(HttpRequestMethodPost);
    Request->Send();
    EXPECT_EQ(Request->GetResponse()->GetDataString(), QStringLiteral("answer for POST"));

    const QList<TTestHttpRequest> Seen = Server.Requests();
    ASSERT_EQ(Seen.size(), 2);
    EXPECT_EQ(Seen[0].Target, QByteArray("/form"));
    // The parameters were set before this GET, yet they appear neither in the target nor in the
    // body.
    EXPECT_TRUE(Seen[0].Body.isEmpty());
    EXPECT_EQ(Seen[1].Target, QByteArray("/form"));
    // Names and values are percent-encoded as UTF-8: "ë" gives %C3%AB and a space gives %20, not
    // "+". The "&" inside the value becomes %26, so the bare "&" can only separate two entries.
    EXPECT_EQ(Seen[1].Body, QByteArray("name=Zo%C3%AB%20%26%20co&v=2"));
    EXPECT_EQ(Seen[1].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    for (const TTestHttpRequest& R : Seen)
        EXPECT_EQ(R.Header("User-Agent"), QByteArray("Mozilla/5.0 (Trevalonics)"));
}

TEST_F(HttpRequestObjectTest, AFailedSendKeepsTheStatusAndTheEarlierBody)
{
    int Calls = 0;
    TTestHttpServer Server([&](const TTestHttpRequest&) {
        // The first request is answered with 200, later ones with 503 and a body of their own.
        return ++Calls == 1 ? TTestHttpReply::Ok("first")
                            : TTestHttpReply::WithStatus(503, "Service Unavailable", "busy");
    });
    auto Request = THttpRequestFactory::GetObject();
    Request->SetUrl(Server.Url());
    Request->Send();
    EXPECT_THROW(Request->Send(), EHttpException);
    EXPECT_EQ(Request->GetResponse()->GetStatusCode(), 503);
    EXPECT_EQ(Request->GetResponse()->GetResponseText(), QStringLiteral("HTTP/1.1 503 Service Unavailable"));
    // The "busy" body of the 503 reply does not replace the one from the successful send.
    EXPECT_EQ(Request->GetResponse()->GetDataString(), QStringLiteral("first"));

    // No reply at all: status 0 and an empty text.
    Request->SetUrl(QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_THROW(Request->Send(), EHttpException);
    // The 503 of the send before must not linger when no server answered.
    EXPECT_EQ(Request->GetResponse()->GetStatusCode(), 0);
    EXPECT_TRUE(Request->GetResponse()->GetResponseText().isEmpty());
}

TEST_F(HttpRequestObjectTest, SendAsyncReportsOnceOnTheMainThread)
{
    TTestHttpServer Good([](const TTestHttpRequest&) { return TTestHttpReply::Ok("fine"); },
                         TestCa().IssueServer());
    TTestHttpServer Bad([](const TTestHttpRequest&) { return TTestHttpReply::WithStatus(404, "Not Found"); });
    struct
    {
        QString Url;
        bool Success;
        int Status;
    } const Cases[] = {{Good.Url(), true, 200}, {Bad.Url(), false, 404}};
    for (const auto& C : Cases) {
        int Calls = 0;
        // Starts as the opposite of the expected result, so a callback that leaves it unset fails
        // the check.
        bool Success = !C.Success;
        bool OnMain = false;
        int Status = -1;
        // A weak pointer lets the test see when the request is destroyed without keeping it alive
        // itself.
        std::weak_ptr<IHttpRequest> Sending;
        {
            auto Request = THttpRequestFactory::GetObject();
            Sending = Request;
            Request->SetUrl(C.Url);
            Request->SendAsync([&](bool Ok, std::shared_ptr<IHttpResponse> Response) {
                ++Calls;
                Success = Ok;
                OnMain = QThread::currentThread() == qApp->thread();
                Status = Response->GetStatusCode();
            });
        } // the caller lets go; the send keeps the request alive
        ASSERT_TRUE(PumpUntil([&] { return Calls > 0; }));
        // Once the send has let go of the request it can call nothing more.
        ASSERT_TRUE(PumpUntil([&] { return Sending.expired(); }));
        // Runs what is still queued, so that a second callback would be counted before the check
        // for exactly one.
        DeliverPostedEvents();
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(Success, C.Success);
        EXPECT_TRUE(OnMain);
        EXPECT_EQ(Status, C.Status);
    }
}

TEST_F(HttpRequestObjectTest, UsesTheProxyStoredWhenItWasMade)
{
    TTestHttpServer Target([](const TTestHttpRequest&) { return TTestHttpReply::Ok("direct"); });
    TTestHttpServer Proxy([](const TTestHttpRequest&) { return TTestHttpReply::Ok("via proxy"); });
    {
        // This object is gone before the request is made, so the request can learn of the proxy
        // only from what was stored.
        TProxySettings Settings;
        Settings.SetEnabled(true);
        Settings.SetServer(QStringLiteral("127.0.0.1"));
        Settings.SetPort(Proxy.Port());
    }
    auto Request = THttpRequestFactory::GetObject();
    QFile::remove(TProxySettings().FileName()); // read once, at creation
    Request->SetUrl(Target.Url(QStringLiteral("/p")));
    Request->Send();
    // The two servers answer differently, so the body tells which one was reached.
    EXPECT_EQ(Request->GetResponse()->GetDataString(), QStringLiteral("via proxy"));
    ASSERT_EQ(Proxy.RequestCount(), 1);
    // A proxy is sent the whole URL in the request line, where a direct request carries just the
    // path.
    EXPECT_EQ(Proxy.Requests()[0].Target, Target.Url(QStringLiteral("/p")).toUtf8());
}
