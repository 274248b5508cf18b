// The road a user takes, in a real window on a real X server (xvfb-run):
// sign in to the fake service, list, download with progress, see two
// coloured panels and step the months with NavSync. Screenshots of each
// stage are saved in the build folder and checked by their pixels.

#include "TestSupport.h"
#include "gpnIdrisiMapLayer.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkWorld.h"
#include "skFakeService.h"
#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvGettingStarted.h"
#include "skvMainForm.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvOpenDialogLayouts.h"
#include "skvOpenForm.h"
#include "trvMessageBox.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace skv;

namespace {

QString ShotDir()
{
    return QStringLiteral(FORECASTDESK_E2E_SHOTS);
}

// What the X server shows now, saved under Name.
QImage Shot(const QString& Name)
{
    QTest::qWait(300);
    const QImage img =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(ShotDir());
    EXPECT_TRUE(img.save(ShotDir() + "/" + Name + ".png")) << Name.toStdString();
    return img;
}

QPoint OnScreen(QWidget* W, const QPoint& Local)
{
    return W->mapToGlobal(Local) - QGuiApplication::primaryScreen()->geometry().topLeft();
}

// The screen pixel at a place of a panel's map, and the colour the panel's
// calculator gives the value there.
void ExpectPlaceColoured(const QImage& Screen, TForecastPanelLayout& Panel, double Lon, double Lat)
{
    auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(Panel.LayerManager()->GetLayers().Items(0));
    ASSERT_NE(layer, nullptr);
    const float value = layer->Image()->ReadXY(float(Lon), float(Lat));
    ASSERT_GT(value, -9990.0f);
    const QRgb expected = layer->ColorCalc()->GetColor(value);
    const QPoint local = Panel.Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Lon, Lat)).ToPoint();
    const QRgb shown = Screen.pixel(OnScreen(Panel.Map(), local));
    EXPECT_NEAR(qRed(shown), qRed(expected), 3);
    EXPECT_NEAR(qGreen(shown), qGreen(expected), 3);
    EXPECT_NEAR(qBlue(shown), qBlue(expected), 3);
}

TEST(Road, SignInDownloadAndStepThroughColouredMaps)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    sktest::FakeService service(false);
    ASSERT_TRUE(service.Running());
    // A slow, chunked download so that the progress page shows a moving bar.
    service.SetConfig(QJsonObject{
        {"endpoints", QJsonObject{{"download", QJsonObject{{"chunked", true}, {"delay", 0.5}}}}}});
    const QString dir = trvtest::UserHome() + "/road";
    QDir(dir).removeRecursively();
    std::vector<QString> boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes.push_back(R.Title + ": " + R.Text);
        return uint32_t(trv::IDOK);
    });

    // The first start shows the Getting Started slides: step to the second
    // one, keep a screenshot and close them.
    int slidesShown = 0;
    trv::TModalDialogRunnerScope slides([&](QDialog& D) {
        auto* gs = dynamic_cast<TGettingStartedForm*>(&D);
        if (!gs)
            return trv::TModalDialog::DefaultRunner(D);
        ++slidesShown;
        gs->move(100, 60);
        gs->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gs));
        QTest::mouseClick(gs->NextButton(), Qt::LeftButton);
        EXPECT_EQ(gs->ImageIndex(), 1);
        Shot("00-getting-started");
        QTest::mouseClick(gs->CloseButton(), Qt::LeftButton);
        return gs->result();
    });

    TMainForm::TOptions options;
    options.BasePkgStoreDir = dir + "/store";
    options.Params = QStringList();
    options.CheckForUpdate = false;
    TMainForm form(options);
    ASSERT_TRUE(form.Created());
    form.move(0, 0);
    form.resize(1240, 740);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TAppController& c = *form.Controller();
    EXPECT_TRUE(trvtest::PumpUntil([&] { return slidesShown == 1; }));

    int progressShots = 0;
    c.SetOpenDialogRunner([&](TAppController& C) {
        TOpenForm::TOptions o;
        o.ServiceBaseUrl = service.BaseUrl();
        o.DownloadCacheDir = dir + "/cache";
        o.SavedLoginFileName = dir + "/sinfo.dat";
        TOpenForm dialog(C.MainWindow(), &C, o);
        dialog.move(300, 100);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.LoginLayout()->UserNameEdit(), "demo@example.com");
        QTest::keyClicks(dialog.LoginLayout()->PasswordEdit(), "demo");
        Shot("01-sign-in");
        QTest::keyRelease(dialog.LoginLayout()->PasswordEdit(), Qt::Key_Return);
        EXPECT_TRUE(trvtest::PumpUntil([&] { return dialog.ForecastBrowserLayout()->isVisible(); }));
        TOpenDialogForecastBrowserLayout* browser = dialog.ForecastBrowserLayout();
        QTest::mouseClick(browser->CountryList()->viewport(), Qt::LeftButton, {},
                          browser->CountryList()->visualItemRect(browser->CountryList()->item(0)).center());
        EXPECT_EQ(browser->ForecastList()->count(), 3);
        QTest::mouseClick(browser->ForecastList()->viewport(), Qt::LeftButton, {},
                          browser->ForecastList()->visualItemRect(browser->ForecastList()->item(0)).center());
        Shot("02-browser");
        QTest::mouseClick(browser->OpenButton(), Qt::LeftButton);
        // Wait for the download's progress page with the bar under way.
        trvtest::PumpUntil([&] {
            return dialog.result() != 0 || (dialog.LoadingLayout()->isVisible() &&
                                            dialog.LoadingLayout()->MainMessage() == "Downloading forecast");
        });
        if (dialog.result() == 0) {
            const QImage img = Shot("03-downloading");
            TAppProgressBar* bar = dialog.LoadingLayout()->ProgressBar();
            // The bar's frame is drawn in the theme's blue (0x00BBGGRR 0xC27814).
            EXPECT_EQ(img.pixel(OnScreen(bar, QPoint(0, bar->height() / 2))), qRgb(0x14, 0x78, 0xC2));
            ++progressShots;
        }
        EXPECT_TRUE(trvtest::PumpUntil([&] { return dialog.result() != 0; }, std::chrono::seconds(30)));
        TAppController::TOpenResult r;
        if (dialog.result() == QDialog::Accepted) {
            r.FileName = dialog.FileName();
            r.SourceType = psOnline;
        }
        return r;
    });

    // The title bar's Open button.
    TIconButtonGroupItem* open =
        form.TitlebarLayout()->Toolbar()->Groups().front()->Buttons().empty()
            ? nullptr
            : dynamic_cast<TIconButtonGroupItem*>(
                  form.TitlebarLayout()->Toolbar()->Groups().front()->Buttons().front());
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(boxes.empty()) << boxes.front().toStdString();
    EXPECT_EQ(progressShots, 1);
    ASSERT_EQ(form.ForecastHost()->NumPanels(), 2);
    EXPECT_EQ(form.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    TForecastPanelLayout& p0 = *form.ForecastHost()->Panels()[0];
    TForecastPanelLayout& p1 = *form.ForecastHost()->Panels()[1];
    QTest::qWait(300);

    QImage img = Shot("04-two-panels");
    for (TForecastPanelLayout* p : {&p0, &p1}) {
        ExpectPlaceColoured(img, *p, 175.8, -39.0);
        ExpectPlaceColoured(img, *p, 171.0, -43.5);
        // The sea around the country is the map's background, not coloured.
        const QPoint sea = p->Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(168.0, -36.0)).ToPoint();
        if (p->Map()->rect().contains(sea))
            EXPECT_EQ(img.pixel(OnScreen(p->Map(), sea)), img.pixel(OnScreen(p->Map(), QPoint(3, 3))));
    }

    // Both panels on a variable with forecast and climatology, March.
    p0.Model()->SetVarName("t2m");
    c.MoveToMonthIndex(3, p0.Model());
    p1.Model()->SetVarName("t2m");
    c.MoveToMonthIndex(2, p1.Model());
    QTest::mouseClick(form.TitlebarLayout()->NavSyncButton(), Qt::LeftButton);
    EXPECT_TRUE(c.NavSync());
    const QImage before = Shot("05-march");
    QTest::mouseClick(p0.Titlebar()->Toolbar()->MonthNext(), Qt::LeftButton);
    EXPECT_EQ(p0.Titlebar()->Toolbar()->SelMonthButton()->Caption(), "April");
    EXPECT_EQ(p1.Titlebar()->Toolbar()->SelMonthButton()->Caption(), "April");
    img = Shot("06-april-both-panels");
    ExpectPlaceColoured(img, p0, 175.8, -39.0);
    ExpectPlaceColoured(img, p1, 175.8, -39.0);
    EXPECT_NE(img.copy(p0.geometry()), before.copy(p0.geometry()));

    // The place names of the base data over both maps.
    QTest::mouseClick(form.TitlebarLayout()->PlaceNamesButton(), Qt::LeftButton);
    const QImage names = Shot("07-place-names");
    EXPECT_NE(names.copy(p1.geometry()), img.copy(p1.geometry()));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
