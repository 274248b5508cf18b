#include "skvOpenForm.h"

#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "skFakeService.h"
#include "skTestHelpers.h"
#include "skvAppButton.h"
#include "skvBasePkgLocalStore.h"
#include "skvDialogLayouts.h"
#include "skvForecastDownload.h"
#include "skvOpenDialogLayouts.h"
#include "skvPackageDownloadCache.h"
#include "skvPackageSource.h"
#include "skvSavedLoginInfo.h"
#include "skvSkyrandelPackage.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvViewerFixtures.h"
#include "trvHttpTransport.h"
#include "trvMainThread.h"
#include "trvMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

using namespace skv;

namespace {

struct TBox
{
    QString Text;
    QString Title;
};

QJsonObject OpenEndpoint(const QString& Name, const QJsonObject& Options)
{
    return QJsonObject{{QStringLiteral("endpoints"), QJsonObject{{Name, Options}}}};
}

QJsonObject Status(const QString& Name, const QString& Value)
{
    return OpenEndpoint(Name, QJsonObject{{QStringLiteral("status"), Value}});
}

QStringList Endpoints(const sktest::FakeService& Service)
{
    QStringList out;
    for (const QJsonObject& r : Service.Requests())
        out << r.value(QStringLiteral("endpoint")).toString();
    return out;
}

// Runs the open check a dialog handed over on a thread of its own, to its
// end, under Token (a fresh one unless given); its results wait for the main
// thread's events.
void RunHeldCheck(std::vector<trv::TBackgroundJob>& Held, std::shared_ptr<trv::ICancellationToken> Token =
                                                              trv::TCancellationTokenFactory::GetObject())
{
    ASSERT_EQ(Held.size(), 1u);
    std::thread worker([Job = std::move(Held.front()), Token] { Job(Token); });
    Held.clear();
    worker.join();
}

class OpenFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = trvtest::UserHome() + "/openform/" + info->test_suite_name() + "." +
              QString(info->name()).replace('/', '_');
        QDir(Dir).removeRecursively();
        QDir().mkpath(Dir);
        Controller = std::make_unique<skvtest::TTestController>(Dir + "/store");
        ASSERT_TRUE(Service.Running());
    }
    void TearDown() override { Form.reset(); }

    TOpenForm& MakeForm()
    {
        TOpenForm::TOptions o;
        o.ServiceBaseUrl = Service.BaseUrl();
        if (!UseModelCache)
            o.DownloadCacheDir = Dir + "/cache";
        o.SavedLoginFileName = SignInFile.isEmpty() ? Dir + "/sinfo.dat" : SignInFile;
        o.BrowseForFile = [this](QWidget*) { return BrowseAnswer; };
        if (HoldChecks)
            o.RunOpenCheck = [this](trv::TBackgroundJob Job) { HeldChecks.push_back(std::move(Job)); };
        Form = std::make_unique<TOpenForm>(nullptr, Controller.get(), o);
        Form->show();
        return *Form;
    }

    bool OnLogin() const { return Form->LoginLayout()->isVisible(); }
    bool OnBrowser() const { return Form->ForecastBrowserLayout()->isVisible(); }
    bool OnLoading() const { return Form->LoadingLayout()->isVisible(); }

    // The key's release where the window system sends it: the dialog's
    // focused control.
    void ReleaseKey(Qt::Key Key)
    {
        QWidget* target = Form->focusWidget() ? Form->focusWidget() : Form.get();
        QTest::keyRelease(target, Key);
    }

    int LoginRequests() const { return int(Endpoints(Service).count("login")); }

    void SignIn(const QString& User = "demo@example.com", const QString& Password = "demo")
    {
        Form->LoginLayout()->SetUserName(User);
        Form->LoginLayout()->SetPassword(Password);
        QTest::keyClick(Form->LoginLayout()->UserNameEdit(), Qt::Key_Return);
    }

    // Signs in and waits for the browser.
    void ReachBrowser()
    {
        SignIn();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return OnBrowser() || !Boxes.empty(); }));
        ASSERT_TRUE(OnBrowser()) << (Boxes.empty() ? "" : Boxes.front().Text.toStdString());
    }

    // Picks the first country and the forecast of that identifier and opens.
    void OpenForecast(const QString& ForecastID)
    {
        TOpenDialogForecastBrowserLayout* b = Form->ForecastBrowserLayout();
        b->CountryList()->setCurrentRow(0);
        const auto items = b->ForecastList()->findItems(ForecastID, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        b->ForecastList()->setCurrentItem(items.front());
        QTest::mouseClick(b->OpenButton(), Qt::LeftButton);
    }

    bool WaitForEnd()
    {
        return trvtest::PumpUntil([&] { return Form->result() != 0 || !Boxes.empty(); });
    }

    // Opens the forecast E2 from the list, and while the service holds its
    // download's reply (until the file Release exists) clicks Browse, which
    // picks E1; the pick's check waits in HeldChecks.
    void PickDuringTheDownload(const QString& Release)
    {
        Service.SetConfig(OpenEndpoint("download", {{"hold_until", Release}}));
        HoldChecks = true;
        BrowseAnswer = skvtest::SamplePackage("E1.201311");
        MakeForm();
        ReachBrowser();
        OpenForecast("E2.201311");
        ASSERT_TRUE(
            trvtest::PumpUntil([&] { return Endpoints(Service).contains("download") || !Boxes.empty(); }));
        ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
        QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
        ASSERT_EQ(HeldChecks.size(), 1u) << "the pick is checked";
    }

    // Signs in, opens the forecast E2 from the list and waits until the
    // package's check is held (HoldChecks).
    void SignInAndOpenHeld()
    {
        MakeForm();
        ReachBrowser();
        OpenForecast("E2.201311");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
        ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    }

    // A new dialog, signed in still, opens the forecast E2 from the list
    // again with these requests to the service, and closes (checks held).
    void OpenAgain(const QStringList& Requests)
    {
        Service.ClearLog();
        MakeForm();
        ASSERT_TRUE(OnBrowser());
        OpenForecast("E2.201311");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
        ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
        EXPECT_EQ(Endpoints(Service), Requests);
        RunHeldCheck(HeldChecks);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        EXPECT_EQ(Form->ResultType(), rtOpenOnline);
    }

    // Runs the check an Open from the list waits for, and expects the dialog
    // to close with the package Cached, opened.
    void ExpectOpenedAfterTheCheck(const QString& Cached)
    {
        RunHeldCheck(HeldChecks);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        EXPECT_EQ(Form->FileName(), Cached);
        EXPECT_NE(Form->TakeOpenedSource(), nullptr);
    }

    // OpenAgain takes the package Cached without downloading it.
    void ExpectOpenedFromTheCache(const QString& Cached)
    {
        ASSERT_NO_FATAL_FAILURE(OpenAgain({"basedatainfo"}));
        EXPECT_EQ(Form->FileName(), Cached);
        EXPECT_NE(Form->TakeOpenedSource(), nullptr);
    }

    // Package downloads go to a server of the test's (the service hands out
    // its address): each reply goes out in chunks of Chunk bytes, and the
    // first one holds after its first chunk until the test releases it.
    void ServePackages(const QByteArray& Body, int Chunk)
    {
        auto first = std::make_shared<std::atomic<bool>>(true);
        Packages = std::make_unique<trvtest::TTestHttpServer>(
            [Body, Chunk, first](const trvtest::TTestHttpRequest&) {
                trvtest::TTestHttpReply reply = trvtest::TTestHttpReply::Ok(Body);
                reply.ChunkBytes = Chunk;
                reply.HoldAfterBytes = first->exchange(false) ? Chunk : -1;
                return reply;
            });
        Service.SetConfig(OpenEndpoint("downloadurl", {{"url", Packages->Url("/NZ_E2.201311.skpkg")}}));
    }
    // The forecast E2 as the service sends it.
    static QByteArray SamplePackageBytes()
    {
        QFile file(sktest::SampleDataDir() + "/forecasts/NZ_E2.201311.skpkg");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // A dialog, signed in, opens the forecast E2 from the list and waits
    // until its download holds after the first chunk (ServePackages).
    void OpenUntilTheDownloadHolds()
    {
        MakeForm();
        if (!OnBrowser())
            ReachBrowser();
        OpenForecast("E2.201311");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Packages->Streams().value(0).Held || !Boxes.empty(); }));
        ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    }

    // Waits until every request has ended and told what it had to.
    static void AwaitRequestsEnded()
    {
        ASSERT_TRUE(trvtest::PumpUntil([] { return trv::THttpWorkers::Count() == 0; }));
        trvtest::DeliverPostedEvents();
    }

    QString Dir;
    sktest::FakeService Service{false};
    std::unique_ptr<trvtest::TTestHttpServer> Packages;
    std::unique_ptr<skvtest::TTestController> Controller;
    std::unique_ptr<TOpenForm> Form;
    QString BrowseAnswer;
    // The saved sign-in's file, "sinfo.dat" in Dir unless set.
    QString SignInFile;
    // Without a cache folder of the test's, the dialog takes the model's.
    bool UseModelCache = false;
    // With HoldChecks the dialog's open checks wait in HeldChecks.
    bool HoldChecks = false;
    std::vector<trv::TBackgroundJob> HeldChecks;
    std::vector<TBox> Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& R) {
        Boxes.push_back({R.Text, R.Title});
        return uint32_t(trv::IDOK);
    }};
};

TEST_F(OpenFormTest, EveryLoginStatusGivesItsMessageAndKeepsTheTypedName)
{
    const struct
    {
        const char* Status;
        const char* Text;
        const char* Title;
    } cases[] = {
        {"UserError", "Invalid username or password.", "Login"},
        {"AccessError", "Your account subscription does not permit access to maps.", "Subscription"},
        {"Error", "Login error.", "Login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        Service.SetConfig(Status("login", c.Status));
        Boxes.clear();
        MakeForm();
        SignIn("someone@example.com", "pw");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
        EXPECT_EQ(Boxes.front().Text, c.Text);
        EXPECT_EQ(Boxes.front().Title, c.Title);
        EXPECT_TRUE(OnLogin());
        // The page is filled from the saved sign-in only the first time.
        EXPECT_EQ(Form->LoginLayout()->UserName(), "someone@example.com");
    }
}

TEST_F(OpenFormTest, EveryListingStatusGivesItsMessage)
{
    const struct
    {
        QJsonObject Config;
        const char* Text;
        const char* Title;
        bool ClearsSession;
    } cases[] = {
        {Status("listing", "AccessError"), "No forecasts were found for your account.", "Account", true},
        {Status("listing", "TokenError"), "There was a problem with your login session.", "Session", true},
        {Status("listing", "UserError"), "There was a problem checking your user account.", "User account",
         true},
        {QJsonObject{{"listing", QJsonArray()}},
         "No forecast items were found to be available for your subscription. Please contact Skyrandel "
         "support.",
         "Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Service.SetConfig(c.Config);
        Boxes.clear();
        MakeForm();
        SignIn();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.front().Text, c.Text);
        EXPECT_EQ(Boxes.front().Title, c.Title);
        EXPECT_TRUE(OnLogin());
        EXPECT_EQ(Controller->ViewModel().ServiceState().UserInfo(), nullptr);
    }
}

// A listing the service sends is read whatever its length: in 2026 it holds
// 20 countries of 850 forecasts, more every month.
TEST_F(OpenFormTest, ALongListingIsOffered)
{
    Service.SetConfig({{"listing", sktest::LongListing(20, 850)}});
    MakeForm();
    ReachBrowser();
    TOpenDialogForecastBrowserLayout* b = Form->ForecastBrowserLayout();
    ASSERT_EQ(b->CountryList()->count(), 20);
    b->CountryList()->setCurrentRow(19);
    EXPECT_EQ(b->ForecastList()->count(), 850);
}

// A listing that does not read says what failed and why, in the box and in
// the log, and the user may sign in again.
TEST_F(OpenFormTest, AListingThatDoesNotReadSaysWhy)
{
    const struct
    {
        const char* Body;
        const char* Text; // the box's text, or its start
        bool Whole;
    } cases[] = {
        {"<!DOCTYPE listing [<!ENTITY a \"a\">]><listing status=\"OK\"/>",
         "The forecast listing the service sent could not be read. The listing reply is not read: it "
         "declares "
         "entities (\"<!ENTITY\"), which could make it any size",
         true},
        {"not a listing",
         "The forecast listing the service sent could not be read. The listing reply: ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        Service.SetConfig(OpenEndpoint("listing", {{"body", c.Body}}));
        Boxes.clear();
        trvtest::TWarningCapture log;
        MakeForm();
        SignIn();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
        ASSERT_EQ(Boxes.size(), 1u);
        if (c.Whole)
            EXPECT_EQ(Boxes.front().Text, c.Text);
        else
            EXPECT_TRUE(Boxes.front().Text.startsWith(c.Text)) << Boxes.front().Text.toStdString();
        EXPECT_EQ(Boxes.front().Title, "Error");
        EXPECT_TRUE(log.Text().contains(Boxes.front().Text)) << log.Text().toStdString();
        EXPECT_TRUE(OnLogin());
        EXPECT_EQ(Controller->ViewModel().ServiceState().Listing(), nullptr);
    }
}

TEST_F(OpenFormTest, EveryDownloadStatusGivesItsMessageAndItsPage)
{
    const struct
    {
        QJsonObject Config;
        const char* Text;
        const char* Title;
        bool BackToSignIn;
        // A token, user or access error ends the kept session.
        bool EndsSession;
    } cases[] = {
        {Status("downloadurl", "AccessError"), "No forecasts were found for your account.", "Account", true,
         true},
        {Status("downloadurl", "TokenError"), "There was a problem with your login session.", "Session", true,
         true},
        {Status("downloadurl", "UserError"), "There was a problem checking your user account.",
         "User account", true, true},
        {Status("downloadurl", "ForecastNotFound"), "Forecast meta-data was not found on the server.",
         "Forecast", false, false},
        {Status("downloadurl", "BlobNotFound"), "Forecast data was not found on the server.", "Forecast",
         false, false},
        {Status("downloadurl", "UrlError"), "Error requesting download information.", "Forecast", false,
         false},
        {Status("downloadurl", "Error"), "There was an error", "Error", false, false},
        // "OK" without the address is a reply that does not read: told and
        // logged as such, and the user signs in again, as after any such
        // reply.
        {OpenEndpoint("downloadurl", {{"omit", QJsonArray{"url"}}}),
         "The download address the service sent could not be read. The download address reply: \"OK\" "
         "without its \"url\"",
         "Error", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Service.SetConfig(c.Config);
        Controller->ViewModel().ServiceState().SetUserInfo(nullptr);
        Controller->ViewModel().ServiceState().SetListing(nullptr);
        Boxes.clear();
        trvtest::TWarningCapture log;
        MakeForm();
        ReachBrowser();
        OpenForecast("E2.201311");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.front().Text, c.Text);
        EXPECT_EQ(Boxes.front().Title, c.Title);
        EXPECT_EQ(OnLogin(), c.BackToSignIn);
        EXPECT_EQ(OnBrowser(), !c.BackToSignIn);
        EXPECT_EQ(Controller->ViewModel().ServiceState().UserInfo() == nullptr, c.EndsSession);
        EXPECT_EQ(Form->result(), 0);
        if (c.BackToSignIn && !c.EndsSession)
            EXPECT_TRUE(log.Messages().contains(c.Text)) << log.Text().toStdString();
    }
}

TEST_F(OpenFormTest, BaseDataInformationErrors)
{
    const struct
    {
        QJsonObject Config;
        const char* Text;
        // A reply that does not read is told, and logged, as every such
        // reply is, and the user signs in again.
        bool BackToSignIn;
    } cases[] = {
        {Status("basedatainfo", "NotFound"), "Base data could not be found for the specified country/area.",
         false},
        {Status("basedatainfo", "Error"), "An error occurred while downloading base data information.",
         false},
        // "OK" without the information it stands for is a faulty reply.
        {OpenEndpoint("basedatainfo", {{"status", "OK"}, {"omit", QJsonArray{"version"}}}),
         "The base-data information the service sent could not be read. The base-data information reply: "
         "\"OK\" without its \"version\"",
         true},
        {OpenEndpoint("basedatainfo", {{"status", "OK"}, {"omit", QJsonArray{"link"}}}),
         "The base-data information the service sent could not be read. The base-data information reply: "
         "\"OK\" without its \"link\"",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Service.SetConfig(c.Config);
        Boxes.clear();
        trvtest::TWarningCapture log;
        MakeForm();
        if (!OnBrowser())
            ReachBrowser();
        OpenForecast("E2.201311");
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
        EXPECT_EQ(Boxes.front().Text, c.Text);
        EXPECT_EQ(Boxes.front().Title, "Error");
        EXPECT_EQ(OnLogin(), c.BackToSignIn);
        EXPECT_EQ(OnBrowser(), !c.BackToSignIn);
        if (c.BackToSignIn)
            EXPECT_TRUE(log.Messages().contains(c.Text)) << log.Text().toStdString();
    }
}

TEST_F(OpenFormTest, ATransportErrorDuringTheDownloadReturnsToSignIn)
{
    Service.SetConfig(OpenEndpoint("download", {{"drop", true}}));
    MakeForm();
    ReachBrowser();
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
    EXPECT_EQ(Boxes.front().Title, "Error");
    EXPECT_FALSE(Boxes.front().Text.isEmpty());
    EXPECT_TRUE(OnLogin());
}

TEST_F(OpenFormTest, TheRoadDownloadsBaseDataAndForecastThenUsesTheCache)
{
    HoldChecks = true;
    MakeForm();
    ReachBrowser();
    EXPECT_EQ(Form->ForecastBrowserLayout()->CountryList()->item(0)->text(), "New Zealand");
    // Newest first.
    EXPECT_EQ(Form->ForecastBrowserLayout()->CountryList()->count(), 1);
    Form->ForecastBrowserLayout()->CountryList()->setCurrentRow(0);
    ASSERT_EQ(Form->ForecastBrowserLayout()->ForecastList()->count(), 3);
    EXPECT_EQ(Form->ForecastBrowserLayout()->ForecastList()->item(0)->text(), "E2.201311");

    Service.ClearLog();
    OpenForecast("E2.201311");
    // Downloaded, the bar full; then the package is checked before the
    // dialog closes.
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Form->result(), 0);
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "basedata", "downloadurl", "download"}));
    const sk::TBasePkgLocalStore& store = Controller->ViewModel().BasePkgLocalStore();
    ASSERT_TRUE(store.HasData("NZ"));
    EXPECT_EQ(store.GetInfo("NZ")->Version, 3);
    // The package in the cache under the user's level, and the bar full.
    const TPackageDownloadCache cache(Dir + "/cache");
    const QString cached = cache.GetFileName("NZ", "E2.201311", "2");
    const qint64 size = QFileInfo(cached).size();
    QFile original(sktest::SampleDataDir() + "/forecasts/NZ_E2.201311.skpkg");
    EXPECT_EQ(size, original.size());
    EXPECT_EQ(Form->LoadingLayout()->ProgressMax(), size);
    EXPECT_EQ(Form->LoadingLayout()->ProgressPos(), size);
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->ResultType(), rtOpenOnline);
    EXPECT_EQ(Form->FileName(), cached);
    EXPECT_FALSE(Form->OpenError());
    const std::unique_ptr<TPackageSource> opened = Form->TakeOpenedSource();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ForecastFileName(), cached);
    EXPECT_NE(opened->Historical(), nullptr) << "with the climatology of the base data just stored";

    // The next dialog goes straight to the browser, reuses the base data of
    // the same version and takes the forecast from the cache.
    Service.ClearLog();
    MakeForm();
    EXPECT_TRUE(OnBrowser());
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty(); }));
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo"}));
    EXPECT_EQ(Form->FileName(), cached);
    EXPECT_NE(Form->TakeOpenedSource(), nullptr);
}

// Browse while the forecast chosen in the list downloads: the package picked
// opens, though the download ends while the pick is still checked. The
// download goes into the cache and starts no check of its own.
TEST_F(OpenFormTest, APickDuringTheDownloadOpensThePackagePicked)
{
    const QString release = Dir + "/release-download";
    ASSERT_NO_FATAL_FAILURE(PickDuringTheDownload(release));
    const QString picked = BrowseAnswer;

    QFile(release).open(QIODevice::WriteOnly);
    const TPackageDownloadCache cache(Dir + "/cache");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return cache.Exists("NZ", "E2.201311", "2") || !Boxes.empty(); }));
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    ASSERT_EQ(HeldChecks.size(), 1u) << "the download started a check";
    EXPECT_TRUE(OnLoading());
    EXPECT_EQ(Form->result(), 0);
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->ResultType(), rtOpenOffline);
    EXPECT_EQ(Form->FileName(), picked);
    const std::unique_ptr<TPackageSource> opened = Form->TakeOpenedSource();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ForecastFileName(), picked);
}

// The pick's check ends first and the dialog closes, and goes, before the
// download ends: the download still goes into the cache, and the next Open
// of that forecast takes it there without downloading it again.
TEST_F(OpenFormTest, ADownloadEndingAfterAPickClosedTheDialogIsKept)
{
    const QString release = Dir + "/release-download";
    ASSERT_NO_FATAL_FAILURE(PickDuringTheDownload(release));
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->FileName(), BrowseAnswer);
    // As the controller frees the dialog once it has closed.
    Form.reset();

    QFile(release).open(QIODevice::WriteOnly);
    // The request's worker hands its outcome over before it ends.
    ASSERT_TRUE(trvtest::PumpUntil([] { return trv::THttpWorkers::Count() == 0; }));
    trvtest::DeliverPostedEvents();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    const TPackageDownloadCache cache(Dir + "/cache");
    const QString cached = cache.GetFileName("NZ", "E2.201311", "2");
    ASSERT_TRUE(QFileInfo(cached).isFile()) << "the download was dropped";
    ExpectOpenedFromTheCache(cached);
}

// The bar counts slowly only until the download's bytes arrive; from then on
// it shows what was received, and no tick takes it past that.
TEST_F(OpenFormTest, TheBarShowsTheBytesReceivedOnceTheyArrive)
{
    const QByteArray package = SamplePackageBytes();
    const int chunk = 4096;
    ServePackages(package, chunk);
    ASSERT_NO_FATAL_FAILURE(OpenUntilTheDownloadHolds());
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Form->LoadingLayout()->ProgressPos() >= chunk; }));
    EXPECT_FALSE(Form->LoadingLayout()->SlowCounting());
    EXPECT_EQ(Form->LoadingLayout()->ProgressMax(), package.size());
    EXPECT_EQ(Form->LoadingLayout()->ProgressPos(), chunk);

    QTest::mouseClick(Form->DialogButtons()->RightButtons().front(), Qt::LeftButton);
    Packages->ReleaseStream(0);
    ASSERT_NO_FATAL_FAILURE(AwaitRequestsEnded());
}

// Every way of closing the dialog during a download ends the transfer: the
// client closes the connection, and the rest of the package is never sent.
TEST_F(OpenFormTest, ClosingTheDialogDuringTheDownloadClosesItsConnection)
{
    const QByteArray large(32 * 1024 * 1024, 'x');
    const int chunk = 64 * 1024;
    const struct
    {
        const char* What;
        std::function<void(TOpenForm&)> Close;
    } cases[] = {
        {"Cancel",
         [](TOpenForm& f) { QTest::mouseClick(f.DialogButtons()->RightButtons().front(), Qt::LeftButton); }},
        {"Escape", [](TOpenForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"the window's close", [](TOpenForm& f) { EXPECT_TRUE(f.close()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ServePackages(large, chunk);
        ASSERT_NO_FATAL_FAILURE(OpenUntilTheDownloadHolds());
        c.Close(*Form);
        EXPECT_EQ(Form->result(), QDialog::Rejected);
        // The rest would go out now to a client still reading.
        Packages->ReleaseStream(0);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Packages->Streams().value(0).Ended; }));
        const trvtest::TTestHttpStream stream = Packages->Streams().value(0);
        EXPECT_TRUE(stream.ClientClosed) << "the whole package went out after the dialog closed";
        EXPECT_LT(stream.Sent, stream.Total);
        ASSERT_NO_FATAL_FAILURE(AwaitRequestsEnded());
        EXPECT_TRUE(Boxes.empty());
        EXPECT_FALSE(TPackageDownloadCache(Dir + "/cache").Exists("NZ", "E2.201311", "2"));
    }
}

// Open again right after Cancel: the new dialog asks for the forecast only
// once the cancelled download has ended, never beside it. Cancel closes the
// cancelled connection within about a second whatever the server does (the
// client looks at Cancel at least that often); the download's end is told
// on the main thread after that. So the test holds the main thread until the
// cancelled download and the new Open's base data answer both wait for it:
// the new Open then comes to its download before the cancelled one has ended.
TEST_F(OpenFormTest, AnOpenAfterCancelDownloadsOnceTheCancelledDownloadHasEnded)
{
    const int chunk = 4096;
    ServePackages(SamplePackageBytes(), chunk);
    HoldChecks = true;
    ASSERT_NO_FATAL_FAILURE(OpenUntilTheDownloadHolds());
    // Every hand-over of the download so far delivered: its address step
    // has ended, and the bar shows all the download will get.
    ASSERT_TRUE(trvtest::PumpUntil([&] {
        return Form->LoadingLayout()->ProgressPos() == chunk && trv::THttpWorkers::Count() == 1 &&
               trv::PendingMainThreadHandOvers() == 0;
    }));
    const QString cached = TPackageDownloadCache(Dir + "/cache").GetFileName("NZ", "E2.201311", "2");
    const std::shared_ptr<TForecastDownload> cancelled = TForecastDownload::Running(cached);
    ASSERT_NE(cancelled, nullptr);
    // The waiter below reads the fixture: it must have run when the test
    // leaves, however it leaves.
    const auto settle = qScopeGuard([&] {
        Packages->ReleaseStream(0);
        AwaitRequestsEnded();
    });
    struct
    {
        bool Ended = false;
        QString Page;
        QStringList Asked;
    } atTheEnd;
    cancelled->WhenEnded([&] {
        // The main thread is held here, so every request still running comes
        // to wait for it: one the new Open has started has been answered by
        // then, and the service has logged it.
        ASSERT_TRUE(trvtest::WaitUntil(
            [] { return trv::THttpWorkers::Count() == trv::MainThreadHandOversWaiting(); }));
        atTheEnd = {true, Form->LoadingLayout()->MainMessage(), Endpoints(Service)};
    });
    Service.ClearLog();
    QTest::mouseClick(Form->DialogButtons()->RightButtons().front(), Qt::LeftButton);
    ASSERT_EQ(Form->result(), QDialog::Rejected);

    // As the controller does: the closed dialog goes, the next one opens.
    // No event is processed until both hand-overs are queued, the cancelled
    // download's (its connection closed) first or second.
    MakeForm();
    ASSERT_TRUE(OnBrowser());
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::WaitUntil([&] {
        return Packages->Streams().value(0).Ended && trv::MainThreadHandOversWaiting() == 2 &&
               trv::PendingMainThreadHandOvers() == 2;
    })) << "the cancelled download and the base data answer wait for the main thread";

    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    ASSERT_TRUE(atTheEnd.Ended);
    ASSERT_EQ(atTheEnd.Page, "Downloading forecast") << "the new Open came to its download after the end";
    EXPECT_EQ(atTheEnd.Asked, QStringList({"basedatainfo"}))
        << "the second download ran beside the cancelled one";
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "downloadurl"}));
    EXPECT_EQ(Packages->RequestCount(), 2);
    ExpectOpenedAfterTheCheck(cached);
}

// A download a Browse pick left running still ends in the cache; an Open of
// that forecast meanwhile shows it, its bar and its end, instead of
// downloading the package a second time.
TEST_F(OpenFormTest, AnOpenDuringADownloadAPickLeftRunningShowsIt)
{
    const QByteArray package = SamplePackageBytes();
    ServePackages(package, 4096);
    HoldChecks = true;
    BrowseAnswer = skvtest::SamplePackage("E1.201311");
    ASSERT_NO_FATAL_FAILURE(OpenUntilTheDownloadHolds());
    QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->FileName(), BrowseAnswer);
    Form.reset();

    Service.ClearLog();
    MakeForm();
    ASSERT_TRUE(OnBrowser());
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil(
        [&] { return Form->LoadingLayout()->MainMessage() == "Downloading forecast" || !Boxes.empty(); }));
    Packages->ReleaseStream(0);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Packages->RequestCount(), 1) << "the package was downloaded twice";
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo"}));
    EXPECT_EQ(Form->LoadingLayout()->ProgressMax(), package.size());
    EXPECT_EQ(Form->LoadingLayout()->ProgressPos(), package.size());
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    const QString cached = TPackageDownloadCache(Dir + "/cache").GetFileName("NZ", "E2.201311", "2");
    EXPECT_EQ(Form->FileName(), cached);
    EXPECT_EQ(QFileInfo(cached).size(), package.size());
    EXPECT_NE(Form->TakeOpenedSource(), nullptr);
}

// The per-user folder out of reach (a read-only file system): the dialog
// opens, and a download goes to a cache in a temporary folder that lasts
// the run, where the next Open of that forecast takes it.
TEST_F(OpenFormTest, WithTheUserFolderOutOfReachADownloadLastsTheRun)
{
    const skvtest::TUserFolderOutOfReach outOfReach;
    ASSERT_TRUE(outOfReach.Error().isEmpty()) << outOfReach.Error().toStdString();
    Controller = std::make_unique<skvtest::TTestController>(Dir + "/store");
    UseModelCache = true;
    HoldChecks = true;
    ASSERT_NO_FATAL_FAILURE(SignInAndOpenHeld());
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    const QString cached = Form->FileName();
    EXPECT_TRUE(QFileInfo(cached).isFile());
    EXPECT_FALSE(cached.startsWith(outOfReach.Folder())) << cached.toStdString();
    EXPECT_NE(Form->TakeOpenedSource(), nullptr);
    ExpectOpenedFromTheCache(cached);
}

// A downloaded package that the check refuses leaves the download cache,
// and the dialog goes back to the list saying why: the next try downloads
// it afresh instead of taking the damaged file again, and opens what the
// service sends now.
TEST_F(OpenFormTest, ARefusedDownloadLeavesTheCacheAndIsDownloadedAgain)
{
    const QString damaged = Dir + "/damaged.skpkg";
    skvtest::WriteDamagedCopy(skvtest::SamplePackage("E2.201311"), damaged, "precip/05.dat",
                              skvtest::mdTooFewCells);
    Service.SetConfig(QJsonObject{{"files", QJsonObject{{"NZ/E2.201311", damaged}}}});
    HoldChecks = true;
    ASSERT_NO_FATAL_FAILURE(SignInAndOpenHeld());
    const TPackageDownloadCache cache(Dir + "/cache");
    const QString cached = cache.GetFileName("NZ", "E2.201311", "2");
    ASSERT_TRUE(QFileInfo(cached).isFile());
    trvtest::TWarningCapture log;
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty() || Form->result() != 0; }));
    EXPECT_EQ(Form->result(), 0) << "the dialog closed";
    EXPECT_TRUE(OnBrowser());
    EXPECT_FALSE(Form->LoadingLayout()->SlowCounting());
    ASSERT_EQ(Boxes.size(), 1u);
    const QString& told = Boxes.front().Text;
    EXPECT_TRUE(told.startsWith("The forecast \"E2.201311\" cannot be opened. ")) << told.toStdString();
    EXPECT_TRUE(told.contains(cached) && told.contains("precip/05.dat")) << told.toStdString();
    EXPECT_EQ(told.count("The package member precip/05.dat"), 1) << "the cause is told twice";
    EXPECT_EQ(Boxes.front().Title, "Forecast");
    EXPECT_TRUE(log.Messages().contains(told)) << log.Text().toStdString();
    EXPECT_FALSE(QFile::exists(cached)) << "the refused package left the cache";
    EXPECT_EQ(Form->TakeOpenedSource(), nullptr);

    // The service sends the whole package now: the next try, from the same
    // list, downloads and opens it.
    Service.SetConfig(QJsonObject());
    Service.ClearLog();
    Boxes.clear();
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "downloadurl", "download"}));
    RunHeldCheck(HeldChecks);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->FileName(), cached);
    EXPECT_FALSE(Form->OpenError());
    const std::unique_ptr<TPackageSource> opened = Form->TakeOpenedSource();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ForecastFileName(), cached);
    EXPECT_TRUE(QFileInfo(cached).isFile()) << "a package that opens stays";
}

// A downloaded package the disk will not take (a file-size limit refuses
// the write as a full disk does): the dialog goes back to the list saying
// what could not be written and why, leaves nothing in the cache, and once
// there is room again the next try downloads and opens the forecast.
TEST_F(OpenFormTest, ADownloadTheCacheCannotTakeReturnsToTheListAndOpensAtTheNextTry)
{
    const QByteArray package = SamplePackageBytes();
    ServePackages(package, 4096);
    HoldChecks = true;
    ASSERT_NO_FATAL_FAILURE(OpenUntilTheDownloadHolds());
    const QString cached = TPackageDownloadCache(Dir + "/cache").GetFileName("NZ", "E2.201311", "2");
    trvtest::TWarningCapture log;
    {
        // Only the package's save writes a file while it arrives.
        trvtest::TFileSizeLimit full(0);
        ASSERT_TRUE(full.Active());
        Packages->ReleaseStream(0);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty() || !HeldChecks.empty(); }));
    }
    ASSERT_EQ(Boxes.size(), 1u) << "a check was started";
    EXPECT_EQ(
        Boxes.front().Text,
        QStringLiteral("The forecast \"E2.201311\" was downloaded, but it cannot be kept in the download "
                       "cache. Cannot write file \"%1\". %2")
            .arg(cached, QString::fromLocal8Bit(std::strerror(EFBIG))));
    EXPECT_EQ(Boxes.front().Title, "Forecast");
    EXPECT_TRUE(log.Messages().contains(Boxes.front().Text)) << log.Text().toStdString();
    EXPECT_TRUE(OnBrowser());
    EXPECT_FALSE(Form->LoadingLayout()->SlowCounting());
    EXPECT_EQ(Form->result(), 0);
    EXPECT_TRUE(HeldChecks.empty());
    EXPECT_EQ(QDir(Dir + "/cache").entryList(QDir::Files | QDir::Hidden), QStringList());

    Boxes.clear();
    Service.ClearLog();
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "downloadurl"}));
    EXPECT_EQ(Packages->RequestCount(), 2);
    ASSERT_NO_FATAL_FAILURE(ExpectOpenedAfterTheCheck(cached));
    EXPECT_EQ(QFileInfo(cached).size(), package.size());
}

TEST_F(OpenFormTest, NewerOrUnreadableBaseDataIsDownloadedAgain)
{
    MakeForm();
    ReachBrowser();
    OpenForecast("E2.201311");
    ASSERT_TRUE(WaitForEnd());
    const sk::TBasePkgLocalStore& store = Controller->ViewModel().BasePkgLocalStore();

    const struct
    {
        const char* Name;
        std::function<void()> Prepare;
    } cases[] = {
        {"newer version on the service",
         [&] {
             Service.SetConfig(QJsonObject{
                 {"basedata", QJsonObject{{"NZ", QJsonObject{{"version", 4}, {"file", "base/NZ.zip"}}}}}});
         }},
        {"stored information unreadable",
         [&] {
             Service.SetConfig(QJsonObject());
             QFile info(store.GetPath("NZ") + "/Info.xml");
             ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
             info.write("not xml");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Prepare();
        Service.ClearLog();
        Boxes.clear();
        MakeForm();
        OpenForecast("E2.201311");
        ASSERT_TRUE(WaitForEnd());
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "basedata"}));
        EXPECT_NO_THROW(store.GetInfo("NZ"));
    }
}

// Newer base data on the service that the disk refuses at any of its
// members: the user is told why and that the earlier base data stay in use,
// and the forecast opens with them, byte for byte as they were. With room
// the update lands and the forecast opens with it.
TEST_F(OpenFormTest, ABaseDataUpdateTheDiskRefusesKeepsTheEarlierData)
{
    HoldChecks = true;
    MakeForm();
    ReachBrowser();
    OpenForecast("E2.201311");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty() || !Boxes.empty(); }));
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    ASSERT_NO_FATAL_FAILURE(RunHeldCheck(HeldChecks));
    ASSERT_TRUE(WaitForEnd());
    const sk::TBasePkgLocalStore& store = Controller->ViewModel().BasePkgLocalStore();
    const QString nz = store.GetPath("NZ");
    const auto files = [](const QString& Folder) {
        std::map<QString, QByteArray> out;
        QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            out[QDir(Folder).relativeFilePath(f.fileName())] = f.readAll();
        }
        return out;
    };
    const auto stored = files(store.Path());
    ASSERT_EQ(store.GetInfo("NZ")->Version, 3);

    // Version 4, written in this order, its description last.
    const std::vector<trvtest::ZipMember> members = {
        {"shp/Notes.txt", QByteArray(3000, 's')},
        {"Notes.txt", QByteArray(2000, 'n')},
        {"Info.xml", "<basePkg><code>NZ</code><version>4</version><date>20140101</date></basePkg>"}};
    const QString update = Dir + "/NZ-4.zip";
    sktest::WriteZip(update, members);
    Service.SetConfig(
        QJsonObject{{"basedata", QJsonObject{{"NZ", QJsonObject{{"version", 4}, {"file", update}}}}}});

    const auto openWith = [&](std::optional<int64_t> Free) {
        Boxes.clear();
        Service.ClearLog();
        std::optional<trvtest::TFullDisk> disk;
        if (Free)
            disk.emplace(store.Path(), *Free);
        MakeForm();
        OpenForecast("E2.201311");
        EXPECT_TRUE(trvtest::PumpUntil([&] { return !HeldChecks.empty(); }));
        disk.reset();
        EXPECT_EQ(Endpoints(Service), QStringList({"basedatainfo", "basedata"}));
        RunHeldCheck(HeldChecks);
        EXPECT_TRUE(trvtest::PumpUntil([&] { return Form->result() != 0; }));
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        return Form->TakeOpenedSource();
    };
    int64_t written = 0;
    for (const trvtest::ZipMember& refused : members) {
        SCOPED_TRACE(refused.Name.toStdString());
        const std::unique_ptr<TPackageSource> opened = openWith(written + refused.Data.size() / 2);
        written += refused.Data.size();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.front().Title, "Base data");
        EXPECT_EQ(
            Boxes.front().Text,
            QString("The base data of New Zealand could not be updated; the earlier base data on this "
                    "computer stay in use. Cannot write file \"%1/.NZ.update/%2\". No space left on device")
                .arg(store.Path(), refused.Name));
        EXPECT_TRUE(files(store.Path()) == stored) << "the stored base data changed";
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened->BasePkg(), nullptr) << "the forecast opens with the earlier base data";
        EXPECT_EQ(opened->BasePkg()->Info().Version, 3);
        EXPECT_NE(opened->Historical(), nullptr);
    }

    const std::unique_ptr<TPackageSource> opened = openWith(std::nullopt);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    auto expected = stored;
    for (const trvtest::ZipMember& m : members)
        expected["NZ/" + m.Name] = m.Data;
    EXPECT_TRUE(files(store.Path()) == expected) << "the update did not land whole";
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->BasePkg(), nullptr);
    EXPECT_EQ(opened->BasePkg()->Info().Version, 4);
    EXPECT_NE(opened->Historical(), nullptr);

    // Without earlier base data the words say only that none could be stored.
    store.Clear();
    const std::unique_ptr<TPackageSource> without = openWith(1500);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes.front().Text,
              QString("The base data of New Zealand could not be stored on this computer. "
                      "Cannot write file \"%1/.NZ.update/shp/Notes.txt\". No space left on "
                      "device")
                  .arg(store.Path()));
    EXPECT_FALSE(store.HasData("NZ"));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->BasePkg(), nullptr);
}

// The cache keeps a package per service level, by the level's text: a user
// whose level changed downloads again, and is given the package of the
// level they have.
TEST_F(OpenFormTest, AnotherServiceLevelDownloadsAgain)
{
    const struct
    {
        const char* Level;
        bool Downloads;
    } steps[] = {{"gold", true}, {"silver", true}, {"3", true}, {"gold", false}};
    const TPackageDownloadCache cache(Dir + "/cache");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Level);
        Controller->ViewModel().ServiceState().SetUserInfo(nullptr);
        Service.SetConfig(QJsonObject{{"users", QJsonArray{QJsonObject{{"username", "demo@example.com"},
                                                                       {"password", "demo"},
                                                                       {"name", "Demo"},
                                                                       {"token", "tok-2"},
                                                                       {"level", step.Level}}}}});
        MakeForm();
        ReachBrowser();
        Service.ClearLog();
        OpenForecast("E1.201311");
        ASSERT_TRUE(WaitForEnd());
        ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
        EXPECT_EQ(Endpoints(Service).contains("download"), step.Downloads);
        EXPECT_EQ(Form->FileName(), cache.GetFileName("NZ", "E1.201311", step.Level));
        EXPECT_TRUE(QFileInfo(Form->FileName()).isFile());
    }
}

// Return that dismisses "Invalid username or password." is pressed in the
// message box over the dialog; its release, which then reaches the dialog,
// must not sign in again.
TEST_F(OpenFormTest, ReturnThatClosesTheLoginErrorDoesNotSignInAgain)
{
    Service.SetConfig(Status("login", "UserError"));
    MakeForm();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    QStringList shown;
    // A real message box, shown modally as the program's own is, and closed
    // by the Return key pressed in it.
    trv::TMsgBoxPresenterScope realBox([&](const trv::TMsgBoxRequest& R) {
        shown << R.Text;
        QMessageBox box(QMessageBox::Critical, R.Title, R.Text, QMessageBox::Ok, R.Owner);
        QTimer::singleShot(0, &box, [&box] {
            QTest::keyPress(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
        });
        return box.exec() == QMessageBox::Ok ? uint32_t(trv::IDOK) : 0u;
    });
    SignIn("someone@example.com", "wrong");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !shown.isEmpty() && OnLogin(); }));
    EXPECT_EQ(shown, QStringList({"Invalid username or password."}));
    // A sign-in leaves the page at once, before its request goes out.
    ReleaseKey(Qt::Key_Return);
    trvtest::DeliverPostedEvents();
    EXPECT_TRUE(OnLogin()) << "the release of the box's key signed in again";
    EXPECT_EQ(LoginRequests(), 1);
    EXPECT_EQ(shown.size(), 1);
    // Return pressed and released in the dialog still signs in.
    QTest::keyClick(Form->LoginLayout()->PasswordEdit(), Qt::Key_Return);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return shown.size() == 2 && OnLogin(); }));
    EXPECT_EQ(LoginRequests(), 2);
}

TEST_F(OpenFormTest, CancelAndALateReplyDoNothing)
{
    Service.SetConfig(OpenEndpoint("login", {{"delay", 0.8}}));
    MakeForm();
    SignIn();
    ASSERT_TRUE(OnLoading());
    EXPECT_EQ(Form->LoadingLayout()->MainMessage(), "Logging in, please wait");
    EXPECT_EQ(Form->LoadingLayout()->StatusMessage(), "Connecting");
    // Return on the progress page does nothing; Escape cancels.
    QTest::keyClick(Form.get(), Qt::Key_Return);
    EXPECT_EQ(Form->result(), 0);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    EXPECT_EQ(Form->ResultType(), rtNone);
    Form.reset();
    // The request's worker hands its outcome over before it ends.
    ASSERT_TRUE(trvtest::PumpUntil([] { return trv::THttpWorkers::Count() == 0; }));
    trvtest::DeliverPostedEvents();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Controller->ViewModel().ServiceState().UserInfo(), nullptr);
}

TEST_F(OpenFormTest, EscapeCancelsOnTheSignInAndBrowserPages)
{
    for (bool browser : {false, true}) {
        MakeForm();
        if (browser && !OnBrowser())
            ReachBrowser();
        EXPECT_EQ(OnBrowser(), browser);
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        EXPECT_EQ(Form->result(), QDialog::Rejected);
    }
}

TEST_F(OpenFormTest, BrowseClosesWithTheChosenFileBeforeSigningIn)
{
    MakeForm();
    QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
    EXPECT_EQ(Form->result(), 0) << "no file chosen";
    BrowseAnswer = "/some/where/NZ.skpkg";
    QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
    // The open of a file that is not there fails on the worker; the dialog
    // closes with the file and the error, which the controller shows.
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_EQ(Form->ResultType(), rtOpenOffline);
    EXPECT_EQ(Form->FileName(), BrowseAnswer);
    EXPECT_TRUE(Form->OpenError());
    EXPECT_EQ(Form->TakeOpenedSource(), nullptr);
    EXPECT_TRUE(Service.Requests().isEmpty());
}

TEST_F(OpenFormTest, OpenNeedsACountryAndAForecast)
{
    MakeForm();
    ReachBrowser();
    Form->ForecastBrowserLayout()->CountryList()->setCurrentRow(0);
    QTest::keyClick(Form->ForecastBrowserLayout()->CountryList(), Qt::Key_Return);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes.front().Text, "Please select a country and forecast to view.");
    EXPECT_EQ(Boxes.front().Title, "Forecast not selected");
    EXPECT_TRUE(OnBrowser());
}

TEST_F(OpenFormTest, SavedSignInIsWrittenReadBackAndDeleted)
{
    const QString file = Dir + "/sinfo.dat";
    MakeForm();
    EXPECT_FALSE(Form->LoginLayout()->SaveData());
    Form->LoginLayout()->SetSaveData(true);
    ReachBrowser();
    ASSERT_TRUE(QFile::exists(file));

    Controller->ViewModel().ServiceState().SetUserInfo(nullptr);
    MakeForm();
    EXPECT_TRUE(Form->LoginLayout()->SaveData());
    EXPECT_EQ(Form->LoginLayout()->UserName(), "demo@example.com");
    EXPECT_EQ(Form->LoginLayout()->Password(), "demo");
    Form->LoginLayout()->SetSaveData(false);
    QTest::keyClick(Form->LoginLayout()->UserNameEdit(), Qt::Key_Return);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return OnBrowser(); }));
    EXPECT_FALSE(QFile::exists(file));
}

// A sign-in that cannot be saved (its folder cannot be made: a path under a
// regular file, which refuses even the superuser) is told, and the user is
// signed in all the same.
TEST_F(OpenFormTest, ASignInThatCannotBeSavedStillSignsIn)
{
    QFile blocker(Dir + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SignInFile = Dir + "/blocker/sinfo.dat";
    MakeForm();
    Form->LoginLayout()->SetSaveData(true);
    SignIn();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return OnBrowser() || !Boxes.empty(); }));
    // The listing's request, if it was made, hands its outcome over before
    // its worker ends.
    ASSERT_TRUE(trvtest::PumpUntil([] { return trv::THttpWorkers::Count() == 0; }));
    trvtest::DeliverPostedEvents();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Title, "Login");
    EXPECT_EQ(Boxes[0].Text,
              QStringLiteral(
                  "Your sign-in could not be saved for the next time. Cannot create the folder \"%1\". Not a "
                  "directory")
                  .arg(QFileInfo(SignInFile).absolutePath()));
    EXPECT_TRUE(OnBrowser());
}

// The dialog's open check alone: Browse picks the file, no web service is
// asked, and the check waits in HeldChecks until the test runs it.
class OpenFormCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = trvtest::UserHome() + "/openform-check";
        QDir(Dir).removeRecursively();
        skvtest::FillStore(Dir + "/store");
        Controller = std::make_unique<skvtest::TTestController>(Dir + "/store");
    }
    void TearDown() override { Form.reset(); }

    void MakeForm(const QString& File)
    {
        MakeForm([File](QWidget*) { return File; });
    }
    void MakeForm(std::function<QString(QWidget*)> Browse)
    {
        TOpenForm::TOptions o;
        o.ServiceBaseUrl = "http://127.0.0.1:9";
        o.DownloadCacheDir = Dir + "/cache";
        o.SavedLoginFileName = Dir + "/sinfo.dat";
        o.BrowseForFile = std::move(Browse);
        o.RunOpenCheck = [this](trv::TBackgroundJob Job) { HeldChecks.push_back(std::move(Job)); };
        Form = std::make_unique<TOpenForm>(nullptr, Controller.get(), o);
        Form->show();
    }
    bool OnLoading() const { return Form->LoadingLayout()->isVisible(); }
    bool WaitForEnd()
    {
        return trvtest::PumpUntil([&] { return Form->result() != 0; });
    }

    QString Dir;
    std::unique_ptr<skvtest::TTestController> Controller;
    std::unique_ptr<TOpenForm> Form;
    std::vector<trv::TBackgroundJob> HeldChecks;
};

// The package chosen is opened and checked on a worker while the dialog
// shows its loading page and stays responsive: Cancel still closes it (the
// check's result is dropped), a damaged package closes it with the typed
// error, a whole one with the opened source and the bar at the check's end.
TEST_F(OpenFormCheckTest, ThePackageIsCheckedOnAWorkerBeforeTheDialogCloses)
{
    const QString damaged = Dir + "/damaged.skpkg";
    skvtest::WriteDamagedCopy(skvtest::SamplePackage("E2.201311"), damaged, "precip/05.dat",
                              skvtest::mdTooFewCells);
    const struct
    {
        const char* What;
        QString File;
        bool Cancel;
        const char* Member; // the member of the open's error
    } cases[] = {
        {"cancelled", skvtest::SamplePackage("E2.201311"), true, nullptr},
        {"damaged", damaged, false, "precip/05.dat"},
        {"whole", skvtest::SamplePackage("E2.201311"), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MakeForm(c.File);
        QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
        ASSERT_EQ(HeldChecks.size(), 1u);
        EXPECT_TRUE(OnLoading());
        EXPECT_EQ(Form->result(), 0) << "open while the check waits";
        if (c.Cancel) {
            QTest::mouseClick(Form->DialogButtons()->RightButtons().front(), Qt::LeftButton);
            EXPECT_FALSE(Form->isVisible());
            RunHeldCheck(HeldChecks);
            QCoreApplication::processEvents();
            EXPECT_EQ(Form->result(), QDialog::Rejected);
            EXPECT_FALSE(Form->OpenError());
            EXPECT_EQ(Form->TakeOpenedSource(), nullptr);
            continue;
        }
        RunHeldCheck(HeldChecks);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        EXPECT_EQ(Form->FileName(), c.File);
        if (c.Member) {
            EXPECT_EQ(Form->TakeOpenedSource(), nullptr);
            try {
                std::rethrow_exception(Form->OpenError());
            } catch (const sk::EPackageMemberError& e) {
                EXPECT_EQ(e.PackageFile(), c.File);
                EXPECT_EQ(e.Member(), QLatin1String(c.Member));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not a member error: " << e.what();
            }
            continue;
        }
        EXPECT_FALSE(Form->OpenError())
            << trvtest::MessageOf([&] { std::rethrow_exception(Form->OpenError()); }).toStdString();
        const std::unique_ptr<TPackageSource> opened = Form->TakeOpenedSource();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->ForecastFileName(), c.File);
        EXPECT_NE(opened->Historical(), nullptr);
        EXPECT_GT(Form->LoadingLayout()->ProgressMax(), 0);
        EXPECT_EQ(Form->LoadingLayout()->ProgressPos(), Form->LoadingLayout()->ProgressMax());
    }
}

// The window's close button and Alt+F4 reach the dialog as a close event
// (QWidget::close sends one too): closing is cancelling. A check still
// running stops, and a result already waiting for the main thread is
// dropped, so the closed dialog never opens the package.
TEST_F(OpenFormCheckTest, ClosingTheWindowCancelsTheCheck)
{
    const QString file = skvtest::SamplePackage("E2.201311");
    const struct
    {
        const char* What;
        bool ResultWaits; // the check has ended and its result waits when the window closes
        bool CloseEvent;  // a close event as the window system sends it, else QWidget::close
    } cases[] = {
        {"close() while the check runs", false, false},
        {"close() while its result waits", true, false},
        {"a close event while the check runs", false, true},
        {"a close event while its result waits", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MakeForm(file);
        QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
        ASSERT_EQ(HeldChecks.size(), 1u);
        ASSERT_TRUE(OnLoading());
        if (c.ResultWaits)
            RunHeldCheck(HeldChecks);
        if (c.CloseEvent) {
            QCloseEvent close;
            QApplication::sendEvent(Form.get(), &close);
            EXPECT_TRUE(close.isAccepted());
        } else {
            EXPECT_TRUE(Form->close());
        }
        EXPECT_FALSE(Form->isVisible());
        if (!c.ResultWaits)
            RunHeldCheck(HeldChecks);
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(Form->result(), QDialog::Rejected);
        EXPECT_EQ(Form->ResultType(), rtNone);
        EXPECT_FALSE(Form->OpenError());
        EXPECT_EQ(Form->TakeOpenedSource(), nullptr);
    }
}

// Browse again while the first pick is checked, the file dialog open until
// that check ends: its result never closes the dialog behind the file
// dialog. A new pick opens the package picked; no pick lets the first open.
TEST_F(OpenFormCheckTest, BrowsingAgainDuringTheCheckOpensThePackagePickedLast)
{
    const QString first = skvtest::SamplePackage("E2.201311");
    const QString other = skvtest::SamplePackage("E1.201311");
    const struct
    {
        const char* What;
        QString Pick; // the second file dialog's answer
        QString Opened;
    } cases[] = {
        {"another package picked", other, other},
        {"the second file dialog cancelled", QString(), first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        int dialogs = 0;
        bool closedBehind = false;
        MakeForm([&](QWidget*) {
            if (++dialogs == 1)
                return first;
            // The file dialog is open: the first check ends and hands its
            // result to the main thread.
            RunHeldCheck(HeldChecks);
            trvtest::DeliverPostedEvents();
            closedBehind = Form->result() != 0 || !Form->isVisible();
            return c.Pick;
        });
        QWidget* browse = Form->DialogButtons()->LeftButtons().front();
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_EQ(HeldChecks.size(), 1u);
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(dialogs, 2);
        EXPECT_FALSE(closedBehind);
        if (!c.Pick.isEmpty()) {
            EXPECT_EQ(Form->result(), 0) << "open while the new pick is checked";
            EXPECT_TRUE(OnLoading());
            RunHeldCheck(HeldChecks);
        }
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        EXPECT_EQ(Form->FileName(), c.Opened);
        EXPECT_FALSE(Form->OpenError());
        const std::unique_ptr<TPackageSource> opened = Form->TakeOpenedSource();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->ForecastFileName(), c.Opened);
        EXPECT_TRUE(HeldChecks.empty());
    }
}

// The check runs under the background pool's token, which the program's end
// cancels: the check stops at once and hands nothing to the windows.
TEST_F(OpenFormCheckTest, TheProgramsEndStopsTheCheck)
{
    MakeForm(skvtest::SamplePackage("E2.201311"));
    QTest::mouseClick(Form->DialogButtons()->LeftButtons().front(), Qt::LeftButton);
    ASSERT_EQ(HeldChecks.size(), 1u);
    const auto token = trv::TCancellationTokenFactory::GetObject();
    token->Cancel();
    const int64_t progressBefore = Form->LoadingLayout()->ProgressMax();
    RunHeldCheck(HeldChecks, token);
    trvtest::DeliverPostedEvents();
    EXPECT_EQ(Form->result(), 0) << "no result was handed over";
    EXPECT_EQ(Form->LoadingLayout()->ProgressMax(), progressBefore) << "no progress was handed over";
    EXPECT_FALSE(Form->OpenError());
    EXPECT_EQ(Form->TakeOpenedSource(), nullptr);
}

} // namespace
