// The road a user takes, in a real window on a real X server (xvfb-run):
// sign in to the fake service, list, download with progress, see two
// coloured panels and step the months with NavSync; add shapefile overlays,
// build a report for the places, copy and export the map, open the proxy
// settings and, started again, see the offer of a newer version. Every
// dialog is shown as a real window and worked with mouse clicks and typed
// keys. Screenshots of each stage are saved in the build folder and checked
// by their pixels.

#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "TestNZTM.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "TestTools.h"
#include "gpnBufferedMapLayer.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnRegriddedImage.h"
#include "gpnRulerDialog.h"
#include "gpnShapeFileLayer.h"
#include "gpnTextBoxObject.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"
#include "skFakeService.h"
#include "skvAddShapeForm.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppButton.h"
#include "skvAppComponent.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvBasePkgLocalStore.h"
#include "skvChartData.h"
#include "skvDialogLayouts.h"
#include "skvEditPlaceForm.h"
#include "skvEditPlaceLayout.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvGettingStarted.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainForm.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapFooter.h"
#include "skvMapUtils.h"
#include "skvOpenDialogLayouts.h"
#include "skvOpenForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPlace.h"
#include "skvPlaceItemRenderer.h"
#include "skvPlaceStoredValues.h"
#include "skvPlacesSidebarLayout.h"
#include "skvReportDisplayOptionsLayout.h"
#include "skvReportForm.h"
#include "skvReportLayout.h"
#include "skvReportModel.h"
#include "skvSidebarLayout.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvToolbarLayout.h"
#include "skvUpdateCheck.h"
#include "skvUserSession.h"
#include "skvViewerFixtures.h"
#include "trvGraphics.h"
#include "trvMessageBox.h"
#include "trvMessageBoxForm.h"
#include "trvProxy.h"
#include "trvProxyEditor.h"
#include "trvUserDataProtection.h"
#include "trwColorChooserDialog.h"
#include "trwPaintHelpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>

using namespace skv;

namespace {

QString ShotDir()
{
    return QStringLiteral(FORECASTDESK_E2E_SHOTS);
}

// What the X server shows now.
QImage Grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Delivers what is pending (paints among it) until the shown maps of every
// main window are drawn and stay so: a paint may start a render, whose
// result comes back as a hand-over and asks for one more paint. The X server
// has the paints before a grab, asked on the same connection.
void SettlePaints()
{
    // Events run while waiting, and may free windows: held by guarded pointers.
    std::vector<QPointer<TMainForm>> forms;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TMainForm*>(top))
            forms.emplace_back(form);
    const auto drawing = [&] {
        for (const QPointer<TMainForm>& form : forms) {
            if (!form || !form->isVisible())
                continue;
            for (const TForecastPanelLayout* p : form->ForecastHost()->Panels()) {
                if (!p->isVisible())
                    continue;
                if (p->IsDrawingImage())
                    return true;
                const auto& layers = p->LayerManager()->GetLayers();
                for (int i = 0; i < layers.Count(); ++i)
                    if (auto* b = dynamic_cast<gpn::TBufferedMapLayer*>(layers.Items(i));
                        b && b->IsRendering())
                        return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(trvtest::PumpUntil([&] {
        QCoreApplication::processEvents();
        if (drawing())
            return false;
        QCoreApplication::processEvents();
        return !drawing();
    })) << "the maps of a main window are still being drawn";
}

// What the X server shows once pending paints are done, saved under Name
// behind its number in the walk.
QImage Shot(const QString& Name)
{
    static int taken = 0;
    SettlePaints();
    const QImage img = Grab();
    QDir().mkpath(ShotDir());
    const QString file = ShotDir() + QString::asprintf("/%02d-", taken++) + Name + ".png";
    EXPECT_TRUE(img.save(file)) << file.toStdString();
    return img;
}

QPoint OnScreen(QWidget* W, const QPoint& Local)
{
    return W->mapToGlobal(Local) - QGuiApplication::primaryScreen()->geometry().topLeft();
}

// Where W lies on the screen.
QRect ScreenRect(QWidget* W)
{
    return QRect(OnScreen(W, QPoint(0, 0)), W->size());
}

void Click(QWidget* W)
{
    ASSERT_NE(W, nullptr);
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

// Shows a modal dialog as a window on the X server at Pos.
void ShowAt(QDialog& D, const QPoint& Pos)
{
    D.move(Pos);
    D.show();
    EXPECT_TRUE(trvtest::WaitForWindowExposed(&D));
}

// The dialog's result once the user's clicks have closed it; a dialog still
// open is rejected so that the road goes on.
int ResultOf(QDialog& D)
{
    EXPECT_TRUE(trvtest::PumpUntil([&] { return !D.isVisible(); })) << D.windowTitle().toStdString();
    if (D.isVisible())
        D.reject();
    return D.result();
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

// A text button's caption fits beside its icon, uncut.
void ExpectCaptionFits(const TTextButtonGroupItem& Button)
{
    const int icon = Button.Icon().isNull() ? 0 : Button.Icon().width() + 6;
    EXPECT_LE(icon + QFontMetrics(Button.font()).horizontalAdvance(Button.Caption()), Button.width())
        << Button.Caption().toStdString();
}

using TPixelSet = std::set<std::pair<int, int>>;

// The pixels of exactly Colour inside Area of Image, in Area's coordinates.
TPixelSet PixelsOf(const QImage& Image, const QRect& Area, QRgb Colour)
{
    TPixelSet out;
    const QRect r = Area.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                out.insert({x - Area.left(), y - Area.top()});
    return out;
}

// The points of A that have no point of B within one pixel.
TPixelSet FarFrom(const TPixelSet& A, const TPixelSet& B)
{
    TPixelSet out;
    for (const auto& [x, y] : A) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = B.count({x + dx, y + dy}) > 0;
        if (!near)
            out.insert({x, y});
    }
    return out;
}

// The pixels of Area in A that differ from the pixels of B at the same place
// and at its eight neighbours by more than a rounding (a scaled raster may
// fall a pixel apart, an edge blend a few units).
int PixelsApart(const QImage& A, const QImage& B, const QRect& Area)
{
    auto close = [](QRgb P, QRgb Q) {
        return std::abs(qRed(P) - qRed(Q)) <= 16 && std::abs(qGreen(P) - qGreen(Q)) <= 16 &&
               std::abs(qBlue(P) - qBlue(Q)) <= 16;
    };
    int n = 0;
    const QRect r = Area.intersected(A.rect()).intersected(B.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = B.valid(x + dx, y + dy) && close(A.pixel(x, y), B.pixel(x + dx, y + dy));
            n += near ? 0 : 1;
        }
    return n;
}

// A zigzag along the country as a New Zealand grid shapefile (with its
// ".prj") and as its twin in degrees; returns the two ".shp" names.
std::pair<QString, QString> WriteOverlayTwins(const QString& Dir)
{
    const std::vector<QPointF> grid = {{1230000, 4860000}, {1420000, 5000000}, {1480000, 5180000},
                                       {1640000, 5330000}, {1700000, 5560000}, {1880000, 5650000},
                                       {1780000, 5800000}, {1700000, 6000000}};
    const std::vector<QPointF> degrees = skvtest::NzgdToDegrees(grid);
    QDir().mkpath(Dir);
    trvtest::WriteTestShapeFile(Dir + "/road_wgs84", trvtest::tstPolyLine, {{degrees}});
    trvtest::WriteTestShapeFile(Dir + "/road_nztm", trvtest::tstPolyLine, {{grid}}, trvtest::NztmPrj);
    return {Dir + "/road_wgs84.shp", Dir + "/road_nztm.shp"};
}

// Installation settings of the demo, pointed at the fake service, so that
// nothing the program asks leaves this computer.
QString WriteInstallSettings(const QString& Dir, const QString& BaseUrl)
{
    QFile demo(trvtest::SourceDir() + "/tools/demo-install.xml");
    EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray xml = demo.readAll();
    xml.replace("http://127.0.0.1:8765", BaseUrl.toUtf8());
    const QString file = Dir + "/install.xml";
    QDir().mkpath(Dir);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(xml);
    return file;
}

// The version after this build's: its first number plus one.
QString NewerVersion()
{
    QStringList parts = TUpdateCheck::CompiledVersion().split('.');
    parts[0] = QString::number(parts[0].toInt() + 1);
    return parts.join('.');
}

// Every modal dialog of the road is shown as a window and worked by the
// handler of its kind. A dialog no step expects is rejected at once and
// fails the test, so nothing ever waits in a modal loop.
struct TDialogDrivers
{
    std::function<int(TGettingStartedForm&)> Slides;
    std::function<int(TAddShapeForm&)> AddShape;
    std::function<int(QFileDialog&)> File;
    std::function<int(trw::TColorChooserDialog&)> Colour;
    std::function<int(TReportForm&)> Report;
    std::function<int(TEditPlaceForm&)> Place;
    std::function<int(trw::TProxyEditor&)> Proxy;

    int Run(QDialog& D)
    {
        std::optional<int> r;
        Try(D, Slides, r);
        Try(D, AddShape, r);
        Try(D, File, r);
        Try(D, Colour, r);
        Try(D, Report, r);
        Try(D, Place, r);
        Try(D, Proxy, r);
        if (r)
            return *r;
        ADD_FAILURE() << "an unexpected dialog: " << D.metaObject()->className() << " \""
                      << D.windowTitle().toStdString() << "\"";
        return int(QDialog::Rejected);
    }

private:
    template <typename T> static void Try(QDialog& D, std::function<int(T&)>& Handler, std::optional<int>& R)
    {
        if (R)
            return;
        if (auto* d = dynamic_cast<T*>(&D)) {
            if (!Handler)
                return;
            R = Handler(*d);
        }
    }
};

// The boxes a walk meets, kept as "Title: Text" and answered OK, and its
// dialogs, each worked by its driver, while it lives.
struct TWalkDialogs
{
    std::vector<QString> Boxes;
    TDialogDrivers Drivers;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& R) {
        Boxes.push_back(R.Title + ": " + R.Text);
        return uint32_t(trv::IDOK);
    }};
    trv::TModalDialogRunnerScope Runner{[this](QDialog& D) { return Drivers.Run(D); }};
};

// Gives the core's file dialog a full file name in its name box and clicks
// its Open (or Save) button, as a user does.
int ChooseInFileDialog(QFileDialog& D, const QString& FileName, const QString& ShotName)
{
    D.setOption(QFileDialog::DontUseNativeDialog);
    ShowAt(D, QPoint(200, 120));
    auto* edit = D.findChild<QLineEdit*>("fileNameEdit");
    EXPECT_NE(edit, nullptr);
    if (!edit)
        return int(QDialog::Rejected);
    // Pasted, as users give a long path: typed key by key, every "/" makes
    // the dialog select the folder typed so far as well.
    edit->setFocus();
    QApplication::clipboard()->setText(FileName);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(D.selectedFiles().size(), 1) << D.selectedFiles().join(", ").toStdString();
    Shot(ShotName);
    // The dialog's Open or Save button.
    auto* buttons = D.findChild<QDialogButtonBox*>("buttonBox");
    EXPECT_NE(buttons, nullptr);
    if (buttons)
        Click(buttons->button(D.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                        : QDialogButtonBox::Open));
    return ResultOf(D);
}

// Picks Hex (as "#RRGGBB") in the colour dialog by typing it.
int ChooseColour(trw::TColorChooserDialog& D, const QString& Hex)
{
    ShowAt(D, QPoint(250, 100));
    QTest::keyClick(D.HexEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(D.HexEdit(), Hex);
    Click(D.OKButton());
    return ResultOf(D);
}

struct TRoadPlace
{
    const char* Name;
    double Lat;
    double Lon;
    QRgb Color;
};

// Places of the package's country in the user's places database, in colours
// nothing else on the maps or charts has.
const TRoadPlace RoadPlaces[] = {
    {"Taupo", -38.69, 176.07, qRgb(0xD0, 0x10, 0x70)},
    {"Ashburton", -43.90, 171.75, qRgb(0x10, 0x90, 0x70)},
};
// The place the user adds in the walk, through the sidebar's Add button.
const TRoadPlace AddedPlace = {"Hanmer Springs", -42.52, 172.83, qRgb(0xA0, 0x50, 0x00)};

// Whether the place's pin is on the screen: its colour just above the
// place's point of the panel's map, where the pin's tip is.
bool PinShown(const QImage& Screen, TForecastPanelLayout& Panel, const TRoadPlace& Place)
{
    const QPoint tip =
        Panel.Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Place.Lon, Place.Lat)).ToPoint();
    const QRect above(OnScreen(Panel.Map(), tip) - QPoint(15, 45), QSize(31, 46));
    return !PixelsOf(Screen, above, Place.Color).empty();
}

void ExpectPinAt(const QImage& Screen, TForecastPanelLayout& Panel, const TRoadPlace& Place)
{
    EXPECT_TRUE(PinShown(Screen, Panel, Place)) << Place.Name;
}

// Adds the place to the user's places in New Zealand.
TPlace* AddRoadPlace(TMyPlacesDatabase& Db, const TRoadPlace& Place)
{
    auto place = std::make_unique<TPlace>(&Db);
    place->SetName(Place.Name);
    place->SetLatitude(Place.Lat);
    place->SetLongitude(Place.Lon);
    place->SetCountryCode("NZ");
    place->SetColor(Place.Color | 0xFF000000);
    return Db.Add(std::move(place));
}

// Shows the main window at the top left of the screen in the road's size.
void ShowForm(TMainForm& Form)
{
    ASSERT_TRUE(Form.Created());
    Form.move(0, 0);
    Form.resize(1240, 740);
    Form.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Form));
}

// April's values of a report's chart at each place are the ones the panel's
// map holds there: the forecast chart for a forecast panel, the historical
// chart for a climatology panel.
void ExpectReportValuesOnMap(const TReportModelData* Data, TForecastPanelLayout& Panel)
{
    ASSERT_NE(Data, nullptr);
    const TChartData* chart =
        Panel.Model()->SelectedSource() == ssForecast ? Data->ForecastData() : Data->HistoricalData();
    ASSERT_NE(chart, nullptr);
    const int month = int(chart->XAxis.Labels.indexOf("Apr"));
    ASSERT_GE(month, 0);
    auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(Panel.LayerManager()->GetLayers().Items(0));
    for (size_t k = 0; k < std::size(RoadPlaces); ++k) {
        SCOPED_TRACE(RoadPlaces[k].Name);
        double value = 0;
        trv::TColor32 colour = 0;
        ASSERT_TRUE(
            MapValueAt(layer, gpn::TMapPoint(RoadPlaces[k].Lon, RoadPlaces[k].Lat), mpkPlace, value, colour));
        const auto* series = dynamic_cast<const TLineChartSeries*>(chart->Series.at(k).get());
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(series->Title, RoadPlaces[k].Name);
        ASSERT_GT(series->Data.size(), size_t(month));
        EXPECT_FLOAT_EQ(series->Data[size_t(month)].Value, float(value));
    }
}

// Where the Open dialogs of the road talk to and keep their files.
TOpenForm::TOptions RoadOpenOptions(const sktest::FakeService& Service, const QString& Dir)
{
    TOpenForm::TOptions o;
    o.ServiceBaseUrl = Service.BaseUrl();
    o.DownloadCacheDir = Dir + "/cache";
    o.SavedLoginFileName = Dir + "/sinfo.dat";
    return o;
}

// Shows the Open dialog as a window and types the demo user's name and
// Password into the sign-in page.
void ShowAndTypeSignIn(TOpenForm& Dialog, const QString& Password)
{
    Dialog.move(300, 100);
    Dialog.show();
    EXPECT_TRUE(trvtest::WaitForWindowExposed(&Dialog));
    QTest::keyClicks(Dialog.LoginLayout()->UserNameEdit(), "demo@example.com");
    QTest::keyClicks(Dialog.LoginLayout()->PasswordEdit(), Password);
}

// Clicks the first country of the browser page and its newest forecast.
void PickNewestForecast(TOpenDialogForecastBrowserLayout& Browser)
{
    QTest::mouseClick(Browser.CountryList()->viewport(), Qt::LeftButton, {},
                      Browser.CountryList()->visualItemRect(Browser.CountryList()->item(0)).center());
    QTest::mouseClick(Browser.ForecastList()->viewport(), Qt::LeftButton, {},
                      Browser.ForecastList()->visualItemRect(Browser.ForecastList()->item(0)).center());
}

// What the Open dialog hands the controller once it has closed.
TAppController::TOpenResult OpenResultOf(TOpenForm& Dialog)
{
    EXPECT_TRUE(trvtest::PumpUntil([&] { return Dialog.result() != 0; }));
    TAppController::TOpenResult r;
    if (Dialog.result() == QDialog::Accepted) {
        r.FileName = Dialog.FileName();
        r.SourceType = psOnline;
    }
    return r;
}

int LoginRequests(const sktest::FakeService& Service)
{
    int n = 0;
    for (const QJsonObject& r : Service.Requests())
        n += r.value("endpoint").toString() == "login" ? 1 : 0;
    return n;
}

// The user mistypes the password and dismisses "Invalid username or
// password." with Return: the key goes down in the message box, which it
// closes, and comes up on the Open dialog, which must not sign in again. One
// login request reaches the service.
void WalkWrongPasswordDismissedWithReturn(TMainForm& Form, sktest::FakeService& Service, const QString& Dir)
{
    SCOPED_TRACE("wrong password");
    QStringList shown;
    // The program's own kind of box, shown modally on the X server.
    trv::TMsgBoxPresenterScope realBox([&](const trv::TMsgBoxRequest& R) {
        shown << R.Text;
        QMessageBox box(QMessageBox::Critical, R.Title, R.Text, QMessageBox::Ok, R.Owner);
        box.setTextFormat(Qt::PlainText);
        QTimer::singleShot(0, &box, [&box] {
            EXPECT_TRUE(trvtest::WaitForWindowExposed(&box));
            Shot("wrong-password-box");
            QTest::keyPress(box.focusWidget() ? box.focusWidget() : static_cast<QWidget*>(&box),
                            Qt::Key_Return);
        });
        return box.exec() == QMessageBox::Ok ? uint32_t(trv::IDOK) : 0u;
    });
    int logins = -1;
    int cancelled = -1;
    Form.Controller()->SetOpenDialogRunner([&](TAppController& C) {
        TOpenForm dialog(C.MainWindow(), &C, RoadOpenOptions(Service, Dir));
        ShowAndTypeSignIn(dialog, "wrong");
        Service.ClearLog();
        QTest::keyClick(dialog.LoginLayout()->PasswordEdit(), Qt::Key_Return);
        EXPECT_TRUE(
            trvtest::PumpUntil([&] { return !shown.isEmpty() && dialog.LoginLayout()->isVisible(); }));
        // The Return that closed the box comes up where the keyboard focus
        // is now: the dialog's focused control.
        QTest::keyRelease(dialog.focusWidget() ? dialog.focusWidget() : static_cast<QWidget*>(&dialog),
                          Qt::Key_Return);
        // A sign-in would leave the page at once, before its request goes out.
        trvtest::DeliverPostedEvents();
        EXPECT_TRUE(dialog.LoginLayout()->isVisible()) << "the Return that closed the box signed in again";
        Shot("wrong-password-back-at-sign-in");
        logins = LoginRequests(Service);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        cancelled = dialog.result();
        return TAppController::TOpenResult();
    });
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    Form.Controller()->SetOpenDialogRunner(nullptr);
    EXPECT_EQ(shown, QStringList({"Invalid username or password."}));
    EXPECT_EQ(logins, 1) << "the Return that closed the box signed in again";
    EXPECT_EQ(cancelled, int(QDialog::Rejected));
    EXPECT_EQ(Form.Controller()->GetPackageSource(), nullptr);
}

// Opens File through the Open button over what is shown: one box names the
// file (and Member, when given), and the source, the title, the overlays and
// the panels' maps stay pixel for pixel. The result is shot as ShotName.
void ExpectOpenRefusedKeepingWhatWasOpen(TMainForm& Form, const QString& File, const char* Member,
                                         const QString& ShotName, std::vector<QString>& Boxes)
{
    TAppController& c = *Form.Controller();
    const TPackageSource* source = c.GetPackageSource();
    const QString title = Form.windowTitle();
    TOpenedShpFileList& overlays = c.ViewModel().OpenedShapeFiles();
    c.SetOpenDialogRunner([File](TAppController&) { return TAppController::TOpenResult{File, psOffline}; });
    // What is shown before, once its paints are done and the X server has them.
    SettlePaints();
    const QImage before = Grab();
    Boxes.clear();
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    c.SetOpenDialogRunner(nullptr);
    const QImage after = Shot(ShotName);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.front().startsWith("Error: ") && Boxes.front().contains(File))
        << Boxes.front().toStdString();
    if (Member) {
        EXPECT_TRUE(Boxes.front().contains(QStringLiteral("member %1 ").arg(QLatin1String(Member))))
            << Boxes.front().toStdString();
    }
    Boxes.clear();
    EXPECT_EQ(c.GetPackageSource(), source);
    EXPECT_EQ(Form.windowTitle(), title);
    for (TForecastPanelLayout* p : Form.ForecastHost()->Panels()) {
        for (int k = 0; k < overlays.Count(); ++k)
            EXPECT_NE(p->ShapeOverlay(overlays.Item(k)), nullptr);
        EXPECT_EQ(PixelsApart(after, before, ScreenRect(p->Map())), 0)
            << "the map as it was, overlays and all";
    }
}

// A damaged package (the open forecast's file cut in half) opened over the
// forecast and its shapefile overlays: the error is shown, and the panels keep
// their maps and overlays pixel for pixel.
void WalkDamagedPackageKeepsWhatWasOpen(TMainForm& Form, const QString& Dir, std::vector<QString>& Boxes)
{
    SCOPED_TRACE("damaged package");
    TAppController& c = *Form.Controller();
    const TPackageSource* source = c.GetPackageSource();
    ASSERT_NE(source, nullptr);
    TOpenedShpFileList& overlays = c.ViewModel().OpenedShapeFiles();
    ASSERT_GT(overlays.Count(), 0);
    QFile whole(source->ForecastFileName());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString damaged = Dir + "/damaged.skpkg";
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.read(whole.size() / 2));
    }
    EXPECT_EQ(Form.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    ExpectOpenRefusedKeepingWhatWasOpen(Form, damaged, nullptr, "damaged-package-kept-what-was-open", Boxes);
}

// The user's shapefile overlays outlive the package. A copy of the open
// forecast with one damaged grid (the zip and its description whole) is
// refused with the member named, and the title, the overlays and the maps
// stay pixel for pixel; another forecast opened keeps every overlay on every
// panel, drawn over its maps; then the first forecast comes back.
void WalkPackagesKeepTheOverlays(TMainForm& Form, const QString& Dir, std::vector<QString>& Boxes)
{
    SCOPED_TRACE("overlays across packages");
    TAppController& c = *Form.Controller();
    const TPackageSource* source = c.GetPackageSource();
    ASSERT_NE(source, nullptr);
    const QString first = source->ForecastFileName();
    const QString title = Form.windowTitle();
    TOpenedShpFileList& overlays = c.ViewModel().OpenedShapeFiles();
    ASSERT_GT(overlays.Count(), 0);
    const auto shown = [&] {
        const auto& all = Form.ForecastHost()->Panels();
        return std::vector<TForecastPanelLayout*>(all.begin(),
                                                  all.begin() + Form.ForecastHost()->NumPanels());
    };
    // The colour of the topmost overlay (the last added; the twins cover the
    // same pixels) on every shown panel's map.
    const QRgb top = trv::TColorConvert::ToARGB(overlays.Item(overlays.Count() - 1)->ShpColor());
    const auto overlaysDrawn = [&] {
        const QImage screen = Grab();
        for (TForecastPanelLayout* p : shown())
            if (PixelsOf(screen, ScreenRect(p->Map()), top).size() < 200)
                return false;
        return true;
    };
    ASSERT_TRUE(overlaysDrawn());

    const QString damaged = Dir + "/damaged-grid.skpkg";
    skvtest::WriteDamagedCopy(first, damaged, "precip/03.dat", skvtest::mdFlippedByte);
    ExpectOpenRefusedKeepingWhatWasOpen(Form, damaged, "precip/03.dat", "damaged-grid-kept-what-was-open",
                                        Boxes);

    QString next;
    c.SetOpenDialogRunner([&](TAppController&) { return TAppController::TOpenResult{next, psOffline}; });
    next = skvtest::SamplePackage("E1.201311");
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    ASSERT_EQ(c.GetPackageSource()->ForecastFileName(), next);
    EXPECT_TRUE(Form.windowTitle().contains("E1.201311")) << Form.windowTitle().toStdString();
    for (TForecastPanelLayout* p : Form.ForecastHost()->Panels())
        for (int k = 0; k < overlays.Count(); ++k)
            EXPECT_NE(p->ShapeOverlay(overlays.Item(k)), nullptr);
    EXPECT_TRUE(skvtest::WaitForPanelImages(shown()));
    EXPECT_TRUE(trvtest::PumpUntil(overlaysDrawn));
    Shot("other-forecast-keeps-overlays");

    next = first;
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    c.SetOpenDialogRunner(nullptr);
    ASSERT_EQ(c.GetPackageSource()->ForecastFileName(), first);
    EXPECT_EQ(Form.windowTitle(), title);
    EXPECT_TRUE(skvtest::WaitForPanelImages(shown()));
    EXPECT_TRUE(trvtest::PumpUntil(overlaysDrawn));
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().toStdString();
}

// A copy of the open forecast whose grid is one cell short, opened over it:
// refused with the member named, and the title, the panels' maps and the
// overlays stay pixel for pixel.
void WalkGridOneCellShortIsRefused(TMainForm& Form, const QString& Dir, std::vector<QString>& Boxes)
{
    SCOPED_TRACE("grid one cell short");
    TAppController& c = *Form.Controller();
    const TPackageSource* source = c.GetPackageSource();
    ASSERT_NE(source, nullptr);
    TOpenedShpFileList& overlays = c.ViewModel().OpenedShapeFiles();
    ASSERT_GT(overlays.Count(), 0);
    const QString shortGrid = Dir + "/grid-one-cell-short.skpkg";
    skvtest::WriteDamagedCopy(source->ForecastFileName(), shortGrid, "t2m/04.dat", skvtest::mdOneCellShort);
    // What the previous step opened has finished drawing.
    const auto& panels = Form.ForecastHost()->Panels();
    ASSERT_TRUE(skvtest::WaitForPanelImages(std::vector<TForecastPanelLayout*>(
        panels.begin(), panels.begin() + Form.ForecastHost()->NumPanels())));
    for (TForecastPanelLayout* p : panels)
        for (int k = 0; k < overlays.Count(); ++k)
            if (gpn::TShapeFileLayer* layer = p->ShapeOverlay(overlays.Item(k))) {
                ASSERT_TRUE(trvtest::PumpUntil([&] { return !layer->IsRendering(); }));
            }
    ExpectOpenRefusedKeepingWhatWasOpen(Form, shortGrid, "t2m/04.dat", "grid-one-cell-short-refused", Boxes);
}

// The country's climatology in the base-data store damaged: the forecast
// opens all the same, its normals' panel shows no map, and one box names the
// climatology (not the store's file) and how to renew it. The store is made
// whole again and the forecast opened again for the walk that follows.
void WalkDamagedClimatologyInTheStore(TMainForm& Form, const QString& Dir, std::vector<QString>& Boxes)
{
    SCOPED_TRACE("damaged climatology");
    TAppController& c = *Form.Controller();
    ASSERT_NE(c.GetPackageSource(), nullptr);
    const QString forecast = c.GetPackageSource()->ForecastFileName();
    const QString clm = c.ViewModel().BasePkgLocalStore().GetPath("NZ") + "/clm.skpkg";
    const QString kept = Dir + "/clm-whole.skpkg";
    QFile::remove(kept);
    ASSERT_TRUE(QFile::copy(clm, kept));
    skvtest::WriteDamagedCopy(kept, clm, "t2m/03.dat", skvtest::mdFlippedByte);
    c.SetOpenDialogRunner([&](TAppController&) { return TAppController::TOpenResult{forecast, psOffline}; });
    Boxes.clear();
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !Boxes.empty(); }));
    const auto& panels = Form.ForecastHost()->Panels();
    const std::vector<TForecastPanelLayout*> shown(panels.begin(),
                                                   panels.begin() + Form.ForecastHost()->NumPanels());
    const auto raster = [](TForecastPanelLayout* P) {
        const auto& layers = P->LayerManager()->GetLayers();
        return layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    };
    EXPECT_TRUE(skvtest::WaitForPanelImages(shown));
    Shot("damaged-climatology-forecast-opens");
    ASSERT_NE(c.GetPackageSource(), nullptr);
    EXPECT_EQ(c.GetPackageSource()->ForecastFileName(), forecast);
    EXPECT_EQ(c.GetPackageSource()->Historical(), nullptr);
    EXPECT_EQ(Form.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    for (TForecastPanelLayout* p : shown)
        EXPECT_EQ(raster(p) != nullptr, p->Model()->SelectedSource() == ssForecast)
            << "a map for the forecast, none for the normals";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.front().contains("climatology of New Zealand") &&
                Boxes.front().contains("Menu, Clear Cache"))
        << Boxes.front().toStdString();
    EXPECT_FALSE(Boxes.front().contains("clm.skpkg")) << Boxes.front().toStdString();
    Boxes.clear();

    QFile::remove(clm);
    ASSERT_TRUE(QFile::copy(kept, clm));
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    c.SetOpenDialogRunner(nullptr);
    ASSERT_NE(c.GetPackageSource()->Historical(), nullptr);
    EXPECT_TRUE(skvtest::WaitForPanelImages(shown));
    for (TForecastPanelLayout* p : shown)
        EXPECT_NE(raster(p), nullptr);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().toStdString();
}

// Clear Cache in the demo: asked and confirmed, the menu starts the program
// again with the clearing switches and the program's own arguments. That
// restart is run here as the real program: it must reach the demo service
// (its update check asks it) and put the clearing flag down.
void WalkClearCacheRestartsAgainstTheDemo(TMainForm& Form, sktest::FakeService& Service,
                                          const QString& InstallFile)
{
    SCOPED_TRACE("clear cache");
    TMainMenuDropDownLayout* menu = Form.TitlebarLayout()->MainMenu();
    QString program;
    QStringList arguments;
    menu->ProgramStarter = [&](const QString& P, const QStringList& A) {
        program = P;
        arguments = A;
        return true;
    };
    QStringList asked;
    {
        trv::TMsgBoxPresenterScope yes([&](const trv::TMsgBoxRequest& R) {
            asked << R.Title;
            return uint32_t(trv::IDYES);
        });
        Click(Form.TitlebarLayout()->MenuButton());
        TAppButton* item = menu->Button("Clear Cache");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return item->isVisible(); }));
        Click(item);
    }
    menu->ProgramStarter = nullptr;
    EXPECT_EQ(asked, QStringList({"Clear cache?"}));
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    // Without its settings file the program would ask the built-in service,
    // which is not on this computer: it is not started then.
    ASSERT_EQ(arguments, QStringList({"-clear", "-delay", "-install-settings", InstallFile}));
    EXPECT_FALSE(Form.isVisible()) << "the program ends";
    EXPECT_TRUE(TAppConfig::ClearCacheOnStartup());

    Service.ClearLog();
    QProcess restarted;
    restarted.setProcessChannelMode(QProcess::MergedChannels);
    restarted.start(QStringLiteral(FORECASTDESK_PROGRAM), arguments);
    ASSERT_TRUE(restarted.waitForStarted(int(trvtest::HangLimit.count())))
        << restarted.errorString().toStdString();
    const bool reached = trvtest::PumpUntil([&] {
        for (const QJsonObject& r : Service.Requests())
            if (r.value("endpoint").toString() == "getversion")
                return true;
        return false;
    });
    EXPECT_TRUE(reached) << "the restarted program did not reach the demo service";
    Shot("restarted-after-clear-cache");
    trvtest::EndProgram(restarted);
    if (!reached)
        ADD_FAILURE() << "its output: " << restarted.readAll().toStdString();
    // The restart emptied the caches and put the flag down for later starts.
    TAppConfig::LoadConfig();
    EXPECT_FALSE(TAppConfig::ClearCacheOnStartup());
}

// Where the panel's raster lies on its map, in the map's pixels.
QRectF RasterOnMap(TForecastPanelLayout& Panel)
{
    auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(Panel.LayerManager()->GetLayers().Items(0));
    if (!layer)
        return QRectF();
    const gpn::TMapArea extent = layer->LayerArea().Area;
    const gpn::TWorldViewport& view = *Panel.Map()->Viewport();
    const gpn::TMapPoint a = view.MapPointToPoint(gpn::TMapPoint(extent.Left, extent.Top));
    const gpn::TMapPoint b = view.MapPointToPoint(gpn::TMapPoint(extent.Right, extent.Bottom));
    return QRectF(QPointF(a.X, a.Y), QPointF(b.X, b.Y)).normalized();
}

// The centre of the panel's raster cell that holds (Lon, Lat): its colour
// on the screen is not blended with a neighbour's.
gpn::TMapPoint RasterCellCentre(TForecastPanelLayout& Panel, double Lon, double Lat)
{
    auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(Panel.LayerManager()->GetLayers().Items(0));
    if (!layer || !layer->Image())
        return gpn::TMapPoint(Lon, Lat);
    idl::TAbstractImage& image = *layer->Image();
    int32_t c = 0, r = 0;
    image.XYtoCR(float(Lon), float(Lat), c, r);
    float x = 0, y = 0;
    image.CRtoXY(c, r, x, y);
    return gpn::TMapPoint(x + image.Header()->ResolutionX / 2, y - image.Header()->ResolutionY / 2);
}

// Panels three and four, first shown now that a forecast is open, show the
// whole country zoomed to their own size, its land coloured.
void ShowFourPanelsAfterOpening(TMainForm& Form)
{
    SCOPED_TRACE("four panels");
    Click(Form.TitlebarLayout()->Toolbar()->Button("Four Panels"));
    ASSERT_EQ(Form.ForecastHost()->NumPanels(), 4);
    const QImage shown = Shot("four-panels");
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        TForecastPanelLayout* p = Form.ForecastHost()->Panels()[size_t(i)];
        const QRectF country = RasterOnMap(*p);
        const QSize map = p->Map()->size();
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(map)).adjusted(-2, -2, 2, 2).contains(country));
        EXPECT_GE(std::max(country.width() / map.width(), country.height() / map.height()), 0.9)
            << "the country fills the map across or down";
        // Clear of the pins and of the footer over the south.
        for (const QPointF& at : {QPointF(175.8, -39.0), QPointF(175.5, -40.5)}) {
            const gpn::TMapPoint centre = RasterCellCentre(*p, at.x(), at.y());
            ExpectPlaceColoured(shown, *p, centre.X, centre.Y);
        }
    }
}

// A new window opens at its smallest size. There, three panels have narrow
// footers with crowded legends, and every class bound still reads whole on
// the screen; with the sidebar beside them every title bar shows its arrows
// and its whole month. The window, its sidebar and its panels are left as
// they were.
void ShowThreePanelsInTheDefaultWindow(TMainForm& Form)
{
    SCOPED_TRACE("three panels in the default window");
    const QSize was = Form.size();
    const int panelsWere = Form.ForecastHost()->NumPanels();
    const char* const panelButtons[] = {"One Panel", "Two Panels", "Three Panels", "Four Panels"};
    Form.resize(Form.minimumSize());
    Click(Form.TitlebarLayout()->Toolbar()->Button("Three Panels"));
    ASSERT_EQ(Form.ForecastHost()->NumPanels(), 3);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    const QImage shown = Shot("three-panels-default-window");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TForecastPanelLayout& p = *Form.ForecastHost()->Panels()[size_t(i)];
        const skvtest::TFooterLegendLayout layout = skvtest::FooterLegendLayout(p);
        EXPECT_TRUE(skvtest::ClassBoundsReadWhole(layout));
        // Each box in its colour and dark ink in each label drawn.
        for (size_t k = 0; k < layout.Cells.size(); ++k) {
            SCOPED_TRACE(k);
            const gpn::TPaletteLegendCell& cell = layout.Cells[k];
            EXPECT_EQ(shown.pixel(OnScreen(p.Map(), layout.Area.topLeft() + cell.Box.center())),
                      layout.Items[k].Color);
            if (cell.Text.isEmpty())
                continue;
            int ink = 0;
            const QRect label = cell.Label.translated(OnScreen(p.Map(), layout.Area.topLeft()));
            for (int y = label.top(); y <= label.bottom(); ++y)
                for (int x = label.left(); x <= label.right(); ++x)
                    ink += qGray(shown.pixel(x, y)) < 96 ? 1 : 0;
            EXPECT_GT(ink, 0);
        }
    }
    // With the sidebar beside them, each panel's title bar still shows both
    // arrows of each pair and the whole month, as the window draws them.
    const bool sidebarWas = Form.Sidebar()->isVisible();
    if (!sidebarWas)
        Click(Form.TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar"));
    ASSERT_TRUE(Form.Sidebar()->isVisible());
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    const QImage beside = Shot("three-panels-sidebar-default-window");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TForecastPanelLayout& p = *Form.ForecastHost()->Panels()[size_t(i)];
        TForecastToolbarLayout* bar = p.Titlebar()->Toolbar();
        const QRect title = ScreenRect(p.Titlebar());
        for (QWidget* w : std::initializer_list<QWidget*>{bar->SelVariableButton(), bar->SelMonthButton()})
            EXPECT_TRUE(title.contains(ScreenRect(w))) << w->toolTip().toStdString();
        // Each arrow on the screen as it draws itself (an icon, no text).
        for (QWidget* w : std::initializer_list<QWidget*>{bar->SelVarBack(), bar->SelVarNext(),
                                                          bar->MonthBack(), bar->MonthNext()}) {
            SCOPED_TRACE(w->toolTip().toStdString());
            const QRect r = ScreenRect(w);
            ASSERT_TRUE(title.contains(r));
            EXPECT_EQ(beside.copy(r), trvtest::Grab(*w).convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_EQ(bar->SelMonthButton()->DrawnCaption(), bar->SelMonthButton()->Caption());
        EXPECT_NE(skvtest::HeaderMonth(p), 0);
    }
    if (!sidebarWas)
        Click(Form.TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar"));
    Click(Form.TitlebarLayout()->Toolbar()->Button(panelButtons[panelsWere - 1]));
    Form.resize(was);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
}

// Every shown panel's month button names the month its map draws and the
// values at a place are read for.
void ExpectHeadersNameTheMapsMonths(TMainForm& Form)
{
    // The maps draw a new month on the render pool.
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    const TPackageSource& source = *Form.Controller()->GetPackageSource();
    const std::vector<TPanelValueAt> values =
        PanelValuesAt(*Form.Controller(), gpn::TMapPoint(175.5, -40.5), mpkPlace);
    ASSERT_EQ(values.size(), size_t(Form.ForecastHost()->NumPanels()));
    for (int i = 0; i < Form.ForecastHost()->NumPanels(); ++i) {
        SCOPED_TRACE(i);
        TForecastPanelLayout& p = *Form.ForecastHost()->Panels()[size_t(i)];
        const int month = skvtest::HeaderMonth(p);
        EXPECT_NE(month, 0) << p.Titlebar()->Toolbar()->SelMonthButton()->Caption().toStdString();
        EXPECT_TRUE(skvtest::MapShowsMonth(source, p, month));
        EXPECT_EQ(values[size_t(i)].Month, month);
    }
}

// On four panels, a forecast whose months run November to April replaces
// one of December to November, and back: the panels keep their indexes,
// which name other months in the other forecast, or move to the last month
// where the forecast is shorter.
void SwitchForecastsWithOtherMonths(TMainForm& Form, const QString& OtherForecast)
{
    SCOPED_TRACE("forecasts with other months");
    TAppController& c = *Form.Controller();
    ASSERT_EQ(Form.ForecastHost()->NumPanels(), 4);
    const QString first = c.GetPackageSource()->ForecastFileName();
    // The third panel on May, the fourth on November.
    c.MoveToMonthIndex(5, Form.ForecastHost()->Panels()[2]->Model());
    c.MoveToMonthIndex(11, Form.ForecastHost()->Panels()[3]->Model());
    ExpectHeadersNameTheMapsMonths(Form);
    Shot("four-panels-december-to-november");
    QString next = OtherForecast;
    c.SetOpenDialogRunner([&](TAppController&) { return TAppController::TOpenResult{next, psOffline}; });
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    ASSERT_EQ(c.GetPackageSource()->ForecastFileName(), OtherForecast);
    ASSERT_EQ(Form.ForecastHost()->NumPanels(), 4);
    Shot("four-panels-november-to-april");
    ExpectHeadersNameTheMapsMonths(Form);
    // The first forecast panel stayed on its fifth month: March here.
    EXPECT_EQ(skvtest::HeaderMonth(*Form.ForecastHost()->Panels()[0]), 3);
    next = first;
    Click(Form.TitlebarLayout()->Toolbar()->Button("Open"));
    ASSERT_EQ(c.GetPackageSource()->ForecastFileName(), first);
    Shot("four-panels-back-to-december");
    ExpectHeadersNameTheMapsMonths(Form);
    c.SetOpenDialogRunner(nullptr);
}

// The package's value at the application's map point for what a panel
// shows; empty off its land.
QString PackageValueText(TAppController& C, TForecastPanelLayout& Panel)
{
    const std::unique_ptr<idl::TAbstractImage> image =
        skvtest::PanelPackageImage(*C.GetPackageSource(), *Panel.Model());
    const gpn::TMapPoint pt = C.ViewModel().MapPt();
    float value = 0;
    if (!image || !gpn::ImageCellValueAt(*image, pt.X, pt.Y, value))
        return QString();
    return value > -9990.0f ? QString::asprintf("%.2f", double(value)) : QString();
}

// Every listed place holds one value per shown panel, in an entry measured
// for that many rows.
void ExpectPlacesListValuesOfEveryPanel(TMainForm& Form)
{
    TPlacesSidebarLayout* places = Form.Sidebar()->PlacesLayout();
    QListWidget* list = places->PlaceList();
    ASSERT_EQ(list->count(), int(places->PlaceIndex().size()));
    for (int row = 0; row < list->count(); ++row) {
        const TPlace* place = places->PlaceIndex()[size_t(row)];
        SCOPED_TRACE(place->Name().toStdString());
        const TPlaceStoredValues* values = places->PlaceValues(place);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->Count(), Form.ForecastHost()->NumPanels());
        EXPECT_EQ(list->visualItemRect(list->item(row)).height(), GetPlaceItemHeight(*values));
    }
}

// What the map shows, the values name: the footer under a resting cursor
// through a month step and a variable switch, the places list through
// changes of the panel count, and a selected place through a month step.
// Starts and ends on two panels with the panels' months and variables as
// they were.
void WalkValuesNameWhatTheMapsShow(TMainForm& Form)
{
    SCOPED_TRACE("values name what the maps show");
    TAppController& c = *Form.Controller();
    TMainToolbarLayout* toolbar = Form.TitlebarLayout()->Toolbar();
    Click(toolbar->Button("Two Panels"));
    ASSERT_EQ(Form.ForecastHost()->NumPanels(), 2);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    TForecastPanelLayout& p0 = *Form.ForecastHost()->Panels()[0];
    TForecastToolbarLayout* bar = p0.Titlebar()->Toolbar();
    TMapFooter* footer = p0.Footer();

    // The cursor rests on land in the middle of the North Island.
    const gpn::TMapPoint land = RasterCellCentre(p0, 175.8, -39.0);
    const QPoint at = p0.Map()->Viewport()->MapPointToPoint(land).ToPoint();
    QTest::mouseMove(p0.Map(), at);
    // Until the map has seen the cursor there.
    ASSERT_TRUE(trvtest::PumpUntil([&] {
        const QPoint seen = p0.Map()->Viewport()->MapPointToPoint(c.ViewModel().MapPt()).ToPoint();
        return c.ViewModel().CursorOnMap() && (seen - at).manhattanLength() <= 2;
    }));
    const QString first = footer->ColorValue()->Text();
    EXPECT_EQ(first, PackageValueText(c, p0));
    EXPECT_FALSE(first.isEmpty());
    const QString title = footer->MapTitle()->Text();
    const struct
    {
        QWidget* Button;
        const char* Shot;
    } steps[] = {{bar->MonthNext(), "footer-after-month-step"},
                 {bar->SelVarNext(), "footer-after-variable-switch"}};
    QString before = first;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Shot);
        QTest::mouseClick(s.Button, Qt::LeftButton);
        // The new image arrives from the render pool.
        ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
        Shot(s.Shot);
        EXPECT_EQ(footer->ColorValue()->Text(), PackageValueText(c, p0));
        EXPECT_NE(footer->ColorValue()->Text(), before) << "the value changes with the map";
        before = footer->ColorValue()->Text();
    }
    EXPECT_NE(footer->MapTitle()->Text(), title);
    QTest::mouseClick(bar->SelVarBack(), Qt::LeftButton);
    QTest::mouseClick(bar->MonthBack(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    EXPECT_EQ(footer->ColorValue()->Text(), first);
    EXPECT_EQ(footer->MapTitle()->Text(), title);

    // Two, one, four panels and back to two: the list follows each.
    for (const char* button : {"One Panel", "Four Panels", "Two Panels"}) {
        SCOPED_TRACE(button);
        Click(toolbar->Button(QLatin1String(button)));
        ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
        Shot(QStringLiteral("places-on-") + QString(QLatin1String(button)).toLower().replace(' ', '-'));
        ExpectPlacesListValuesOfEveryPanel(Form);
    }

    // A place picked in the list stays picked through a month step: Delete
    // then removes it.
    TMyPlacesDatabase& db = c.ViewModel().MyPlacesDb();
    auto place = std::make_unique<TPlace>(&db);
    place->SetName("Kaikoura");
    place->SetLatitude(-42.40);
    place->SetLongitude(173.68);
    place->SetCountryCode("NZ");
    place->SetColor(0xFF3050C0);
    TPlace* kaikoura = db.Add(std::move(place));
    TPlacesSidebarLayout* places = Form.Sidebar()->PlacesLayout();
    QListWidget* list = places->PlaceList();
    const int row = int(places->PlaceIndex().size()) - 1;
    ASSERT_EQ(places->PlaceIndex().back(), kaikoura);
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    ASSERT_EQ(places->SelectedPlace(), kaikoura);
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
    Shot("place-still-selected-after-month-step");
    EXPECT_EQ(places->SelectedPlace(), kaikoura);
    {
        std::vector<QString> asked;
        trv::TMsgBoxPresenterScope yes([&](const trv::TMsgBoxRequest& R) {
            asked.push_back(R.Title + ": " + R.Text);
            return uint32_t(trv::IDYES);
        });
        Click(places->DeleteButton());
        EXPECT_EQ(asked, std::vector<QString>({"Delete?: Delete Kaikoura?"}));
    }
    EXPECT_EQ(db.IndexOf(kaikoura), -1);
    EXPECT_EQ(list->count(), int(places->PlaceIndex().size()));
    QTest::mouseClick(bar->MonthBack(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form.ForecastHost()->Panels()));
}

TEST(Road, FromSignInToTheOfferOfANewerVersion)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    // Only this run's screenshots in the folder.
    QDir(ShotDir()).removeRecursively();
    sktest::FakeService service(false);
    ASSERT_TRUE(service.Running());
    // A slow, chunked download so that the progress page shows a moving bar.
    service.SetConfig(QJsonObject{
        {"endpoints", QJsonObject{{"download", QJsonObject{{"chunked", true}, {"delay", 0.5}}}}}});
    const QString dir = trvtest::UserHome() + "/road";
    QDir(dir).removeRecursively();
    const QString installFile = WriteInstallSettings(dir, service.BaseUrl());
    TAppConfig::SetInstallSettingsFileName(installFile);
    TWalkDialogs walk;
    std::vector<QString>& boxes = walk.Boxes;
    TDialogDrivers& dialogs = walk.Drivers;

    // The first start shows the Getting Started slides: each fits its box
    // without a scroll bar; keep a screenshot of the second and close them.
    int slidesShown = 0;
    dialogs.Slides = [&](TGettingStartedForm& gs) {
        ++slidesShown;
        ShowAt(gs, QPoint(100, 60));
        EXPECT_GT(gs.Slides().size(), 1);
        for (int i = 0; i < gs.Slides().size(); ++i) {
            SCOPED_TRACE(gs.Slides()[i].toStdString());
            EXPECT_EQ(gs.ImageIndex(), i);
            EXPECT_FALSE(gs.ScrollBox()->verticalScrollBar()->isVisible()) << "the slide fits its box";
            if (i == 1)
                Shot("getting-started");
            QTest::mouseClick(gs.NextButton(), Qt::LeftButton);
        }
        QTest::mouseClick(gs.CloseButton(), Qt::LeftButton);
        return ResultOf(gs);
    };

    TMainForm::TOptions options;
    options.BasePkgStoreDir = dir + "/store";
    // Started as the demo is, with its installation settings.
    options.Params = QStringList({"-install-settings", installFile});
    options.CheckForUpdate = false;
    auto first = std::make_unique<TMainForm>(options);
    TMainForm& form = *first;
    ASSERT_TRUE(form.Created());
    form.move(0, 0);
    form.resize(1240, 740);
    form.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
    TAppController& c = *form.Controller();
    EXPECT_TRUE(trvtest::PumpUntil([&] { return slidesShown == 1; }));

    // The user's places in New Zealand.
    for (const TRoadPlace& rp : RoadPlaces)
        AddRoadPlace(c.ViewModel().MyPlacesDb(), rp);

    // Signs in, lists and opens the newest New Zealand forecast; the first
    // time it is downloaded with a progress bar, later it comes from the
    // download cache.
    int progressShots = 0, opens = 0;
    const auto openDialogRunner = [&](TAppController& C) {
        const bool firstOpen = opens++ == 0;
        TOpenForm dialog(C.MainWindow(), &C, RoadOpenOptions(service, dir));
        ShowAndTypeSignIn(dialog, "demo");
        if (firstOpen)
            Shot("sign-in");
        QTest::keyClick(dialog.LoginLayout()->PasswordEdit(), Qt::Key_Return);
        EXPECT_TRUE(trvtest::PumpUntil([&] { return dialog.ForecastBrowserLayout()->isVisible(); }));
        TOpenDialogForecastBrowserLayout* browser = dialog.ForecastBrowserLayout();
        PickNewestForecast(*browser);
        EXPECT_EQ(browser->ForecastList()->count(), 3);
        if (firstOpen)
            Shot("browser");
        QTest::mouseClick(browser->OpenButton(), Qt::LeftButton);
        // Wait for the download's progress page with the bar under way.
        trvtest::PumpUntil([&] {
            return dialog.result() != 0 || (dialog.LoadingLayout()->isVisible() &&
                                            dialog.LoadingLayout()->MainMessage() == "Downloading forecast");
        });
        if (dialog.result() == 0 && firstOpen) {
            const QImage img = Shot("downloading");
            TAppProgressBar* bar = dialog.LoadingLayout()->ProgressBar();
            // The bar's frame is drawn in the theme's blue (0x00BBGGRR 0xC27814).
            EXPECT_EQ(img.pixel(OnScreen(bar, QPoint(0, bar->height() / 2))), qRgb(0x14, 0x78, 0xC2));
            ++progressShots;
        }
        return OpenResultOf(dialog);
    };
    WalkWrongPasswordDismissedWithReturn(form, service, dir);
    c.SetOpenDialogRunner(openDialogRunner);

    Click(form.TitlebarLayout()->Toolbar()->Button("Open"));
    ASSERT_TRUE(boxes.empty()) << boxes.front().toStdString();
    EXPECT_EQ(progressShots, 1);
    ASSERT_EQ(form.ForecastHost()->NumPanels(), 2);
    EXPECT_EQ(form.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    TForecastPanelLayout& p0 = *form.ForecastHost()->Panels()[0];
    TForecastPanelLayout& p1 = *form.ForecastHost()->Panels()[1];

    QImage img = Shot("two-panels");
    for (TForecastPanelLayout* p : {&p0, &p1}) {
        for (const TRoadPlace& rp : RoadPlaces)
            ExpectPinAt(img, *p, rp);
        ExpectPlaceColoured(img, *p, 175.8, -39.0);
        ExpectPlaceColoured(img, *p, 171.0, -43.5);
        // The sea around the country is the map's background, not coloured.
        const QPoint sea = p->Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(168.0, -36.0)).ToPoint();
        if (p->Map()->rect().contains(sea)) {
            EXPECT_EQ(img.pixel(OnScreen(p->Map(), sea)), img.pixel(OnScreen(p->Map(), QPoint(3, 3))));
        }
    }

    // Both panels on a variable with forecast and climatology, March.
    p0.Model()->SetVarName("t2m");
    c.MoveToMonthIndex(3, p0.Model());
    p1.Model()->SetVarName("t2m");
    c.MoveToMonthIndex(2, p1.Model());
    QTest::mouseClick(form.TitlebarLayout()->NavSyncButton(), Qt::LeftButton);
    EXPECT_TRUE(c.NavSync());
    const QImage before = Shot("march");
    QTest::mouseClick(p0.Titlebar()->Toolbar()->MonthNext(), Qt::LeftButton);
    EXPECT_EQ(p0.Titlebar()->Toolbar()->SelMonthButton()->Caption(), "April");
    EXPECT_EQ(p1.Titlebar()->Toolbar()->SelMonthButton()->Caption(), "April");
    ExpectCaptionFits(*p0.Titlebar()->Toolbar()->SelMonthButton());
    img = Shot("april-both-panels");
    ExpectPlaceColoured(img, p0, 175.8, -39.0);
    ExpectPlaceColoured(img, p1, 175.8, -39.0);
    EXPECT_NE(img.copy(p0.geometry()), before.copy(p0.geometry()));

    // The place names of the base data over both maps.
    QTest::mouseClick(form.TitlebarLayout()->PlaceNamesButton(), Qt::LeftButton);
    const QImage names = Shot("place-names");
    EXPECT_NE(names.copy(p1.geometry()), img.copy(p1.geometry()));
    EXPECT_TRUE(boxes.empty());
    TMainToolbarLayout* toolbar = form.TitlebarLayout()->Toolbar();

    // Shapefile overlays: the sidebar shows the LAYERS list; a WGS84 file
    // added through its Add button and the same line in New Zealand grid
    // metres through the toolbar's Add Shapefile, each in a colour of its
    // own, picked in the colour dialog.
    {
        SCOPED_TRACE("overlays");
        const auto [wgsFile, nzgdFile] = WriteOverlayTwins(dir + "/overlays");
        // The place names off again, so that the lines show clear.
        QTest::mouseClick(form.TitlebarLayout()->PlaceNamesButton(), Qt::LeftButton);
        EXPECT_FALSE(c.ViewModel().ShowPlaceNames());
        Click(toolbar->Button("Show/hide Sidebar"));
        ASSERT_TRUE(form.Sidebar()->isVisible());
        TLayersSidebarLayout* layers = form.Sidebar()->LayersLayout();
        const QRgb wgsColour = qRgb(0xFF, 0x00, 0xFF), nzgdColour = qRgb(0x00, 0xFF, 0x00);
        struct TOverlay
        {
            QString File, Label, Hex, Projection;
            QRgb Colour;
            QString Shots[3];
        } overlays[] = {{wgsFile,
                         "Road in degrees",
                         "#FF00FF",
                         "WGS84",
                         wgsColour,
                         {"choose-wgs84-file", "add-wgs84-shape", "wgs84-overlay"}},
                        {nzgdFile,
                         "",
                         "#00FF00",
                         "NZGD2000",
                         nzgdColour,
                         {"choose-nzgd2000-file", "add-nzgd2000-shape", "both-overlays"}}};
        const TOverlay* adding = nullptr;
        dialogs.File = [&](QFileDialog& D) { return ChooseInFileDialog(D, adding->File, adding->Shots[0]); };
        dialogs.Colour = [&](trw::TColorChooserDialog& D) { return ChooseColour(D, adding->Hex); };
        dialogs.AddShape = [&](TAddShapeForm& D) {
            ShowAt(D, QPoint(300, 100));
            Click(D.SourceList()->BrowseButton());
            EXPECT_TRUE(D.BrowsePage()->isVisible());
            QTest::keyClicks(D.BrowsePage()->LabelEdit(), adding->Label);
            Click(D.BrowsePage()->BrowseButton());
            EXPECT_EQ(D.BrowsePage()->FileNameEdit()->text(), adding->File);
            EXPECT_TRUE(trvtest::PumpUntil([&] { return !D.BrowsePage()->PrjReading().Reading(); }));
            // The ".prj" beside the grid file chose its projection.
            EXPECT_EQ(D.BrowsePage()->ProjectionList()->currentText(), adding->Projection);
            QTest::mouseClick(D.BrowsePage()->ColorShape(), Qt::LeftButton);
            Shot(adding->Shots[1]);
            Click(D.Buttons()->RightButtons().at(0)); // OK
            return ResultOf(D);
        };
        TOpenedShpFileList& list = c.ViewModel().OpenedShapeFiles();
        // Where the overlays land on each panel's map on the screen.
        TPixelSet drawn[2][2];
        for (int k = 0; k < 2; ++k) {
            adding = &overlays[k];
            const QImage prior = Grab();
            for (TForecastPanelLayout* p : {&p0, &p1})
                ASSERT_TRUE(PixelsOf(prior, ScreenRect(p->Map()), adding->Colour).empty())
                    << "the colour must be new to the map";
            Click(k == 0 ? static_cast<QWidget*>(layers->AddButton()) : toolbar->Button("Add Shapefile"));
            ASSERT_EQ(list.Count(), k + 1);
            TOpenedShpFile* item = list.Item(k);
            EXPECT_EQ(item->Projection(), adding->Projection);
            EXPECT_EQ(item->ShpLabel(), adding->Label.isEmpty() ? QString("road_nztm") : adding->Label);
            for (TForecastPanelLayout* p : {&p0, &p1}) {
                ASSERT_NE(p->ShapeOverlay(item), nullptr);
                EXPECT_TRUE(trvtest::PumpUntil([&] { return !p->ShapeOverlay(item)->IsRendering(); }));
            }
            EXPECT_TRUE(trvtest::PumpUntil([&] {
                const QImage screen = Grab();
                return !PixelsOf(screen, ScreenRect(p0.Map()), adding->Colour).empty() &&
                       !PixelsOf(screen, ScreenRect(p1.Map()), adding->Colour).empty();
            }));
            const QImage shown = Shot(adding->Shots[2]);
            for (int i = 0; i < 2; ++i)
                drawn[k][i] = PixelsOf(shown, ScreenRect((i == 0 ? p0 : p1).Map()), adding->Colour);
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        // The grid file, drawn above its twin in degrees, covers the same
        // pixels to within one.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "left panel" : "right panel");
            EXPECT_GT(drawn[0][i].size(), 200u);
            EXPECT_TRUE(FarFrom(drawn[1][i], drawn[0][i]).empty());
            EXPECT_TRUE(FarFrom(drawn[0][i], drawn[1][i]).empty());
        }
        // Both are listed in LAYERS under their labels, with their colours
        // in the rows' swatches.
        ASSERT_EQ(layers->ItemData().size(), 2u);
        const QImage listed = Grab();
        for (int row = 0; row < 2; ++row) {
            const TOpenedShpFile* item = layers->ItemData()[row];
            const QRgb want = item == list.Item(0) ? wgsColour : nzgdColour;
            const QPoint swatch = TLayersSidebarLayout::ItemColorBoxRect()
                                      .translated(0, row * TLayersSidebarLayout::RowHeight)
                                      .center();
            EXPECT_EQ(listed.pixel(OnScreen(layers->LayerList(), swatch)) & 0xFFFFFF, want & 0xFFFFFF)
                << item->ShpLabel().toStdString();
        }
        // Hidden with its check box, the grid file leaves its twin in
        // degrees on the screen as it was drawn alone; shown again, it is
        // back on top.
        const int nzgdRow = layers->ItemData()[0] == list.Item(1) ? 0 : 1;
        const QPoint checkBox = TLayersSidebarLayout::ItemCheckBoxRect()
                                    .translated(0, nzgdRow * TLayersSidebarLayout::RowHeight)
                                    .center();
        QTest::mouseClick(layers->LayerList(), Qt::LeftButton, {}, checkBox);
        EXPECT_FALSE(list.Item(1)->Visible());
        EXPECT_TRUE(trvtest::PumpUntil([&] {
            const QImage screen = Grab();
            return PixelsOf(screen, ScreenRect(p0.Map()), nzgdColour).empty() &&
                   PixelsOf(screen, ScreenRect(p0.Map()), wgsColour) == drawn[0][0];
        }));
        QTest::mouseClick(layers->LayerList(), Qt::LeftButton, {}, checkBox);
        EXPECT_TRUE(list.Item(1)->Visible());
        EXPECT_TRUE(trvtest::PumpUntil(
            [&] { return PixelsOf(Grab(), ScreenRect(p0.Map()), nzgdColour) == drawn[1][0]; }));
        dialogs.File = nullptr;
        dialogs.Colour = nullptr;
        dialogs.AddShape = nullptr;
    }
    WalkDamagedPackageKeepsWhatWasOpen(form, dir, boxes);
    WalkPackagesKeepTheOverlays(form, dir, boxes);
    WalkGridOneCellShortIsRefused(form, dir, boxes);
    WalkDamagedClimatologyInTheStore(form, dir, boxes);

    // A report for the places: built on its worker while the window says
    // so, then the charts of the variable the panels show.
    {
        SCOPED_TRACE("report");
        int reports = 0;
        dialogs.Report = [&](TReportForm& D) {
            ++reports;
            ShowAt(D, QPoint(180, 70));
            TReportLayout* page = D.Report();
            EXPECT_TRUE(trvtest::PumpUntil([&] { return !page->IsLoading(); }));
            EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
            TReportModel* model = page->Model();
            EXPECT_NE(model, nullptr);
            if (!model)
                return ResultOf(D);
            const int var = int(model->Vars().indexOf("t2m"));
            EXPECT_GE(var, 0);
            if (var < 0)
                return ResultOf(D);
            Click(page->Options()->Buttons().at(size_t(var)));
            EXPECT_TRUE(trvtest::PumpUntil(
                [&] { return page->ForecastView()->isVisible() && page->HistoricalView()->isVisible(); }));
            const QImage screen = Shot("report");
            // The series list names the places.
            QStringList listed;
            for (int i = 0; i < page->Options()->SeriesList()->count(); ++i)
                listed << page->Options()->SeriesList()->item(i)->text();
            EXPECT_EQ(listed, QStringList({RoadPlaces[0].Name, RoadPlaces[1].Name}));
            // Each chart on the screen holds each place's colour.
            for (TReportChartView* view : {page->ForecastView(), page->HistoricalView()})
                for (const TRoadPlace& rp : RoadPlaces)
                    EXPECT_FALSE(PixelsOf(screen, ScreenRect(view), rp.Color).empty()) << rp.Name;
            // April's values at each place are the ones the panels' maps
            // hold there: the forecast on the left, the climatology on the right.
            for (TForecastPanelLayout* p : {&p0, &p1})
                ExpectReportValuesOnMap(page->ShownData(), *p);
            Click(D.DialogButtons()->RightButtons().at(0)); // Close
            return ResultOf(D);
        };
        Click(toolbar->Button("Report"));
        EXPECT_EQ(reports, 1);
        dialogs.Report = nullptr;
    }

    // A place of the user's own: typed into the place dialog from the
    // sidebar's Add button, pinned on both maps and listed with the value
    // of each map at it.
    {
        SCOPED_TRACE("add a place");
        TPlacesSidebarLayout* places = form.Sidebar()->PlacesLayout();
        QStringList listed;
        for (const TPlace* place : places->PlaceIndex())
            listed << place->Name();
        EXPECT_EQ(listed, QStringList({RoadPlaces[0].Name, RoadPlaces[1].Name}));
        // With the Add to Places tool a click on a map opens the place
        // dialog at the clicked point; this one the user cancels.
        {
            SCOPED_TRACE("add-place tool");
            Click(toolbar->ToolButton(mptAddPlace));
            EXPECT_EQ(c.MapTool(), mptAddPlace);
            gpn::TWorldViewport* view = p0.Map()->Viewport();
            const QPoint at =
                view->MapPointToPoint(gpn::TMapPoint(AddedPlace.Lon - 1.0, AddedPlace.Lat + 0.5)).ToPoint();
            const gpn::TMapPoint clicked = view->PointToMapPoint(gpn::TMapPoint(at.x(), at.y()));
            const gpn::TMapPoint nextPixel = view->PointToMapPoint(gpn::TMapPoint(at.x() + 1, at.y() + 1));
            const double pixel =
                std::max(std::abs(nextPixel.X - clicked.X), std::abs(nextPixel.Y - clicked.Y));
            int shown = 0;
            dialogs.Place = [&](TEditPlaceForm& D) {
                ++shown;
                ShowAt(D, QPoint(300, 120));
                EXPECT_NEAR(D.EditPlaceData()->Latitude(), clicked.Y, pixel);
                EXPECT_NEAR(D.EditPlaceData()->Longitude(), clicked.X, pixel);
                Shot("add-place-on-the-map");
                Click(D.Buttons()->RightButtons().at(1)); // Cancel
                return ResultOf(D);
            };
            QTest::mouseClick(p0.Map(), Qt::LeftButton, {}, at);
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(places->PlaceIndex().size(), 2u) << "nothing added on Cancel";
            Click(toolbar->ToolButton(mptSelect));
            EXPECT_EQ(c.MapTool(), mptSelect);
        }

        dialogs.Colour = [&](trw::TColorChooserDialog& D) {
            return ChooseColour(D, QColor(AddedPlace.Color).name(QColor::HexRgb).toUpper());
        };
        dialogs.Place = [&](TEditPlaceForm& D) {
            ShowAt(D, QPoint(300, 120));
            TEditPlaceLayout* data = D.EditPlaceData();
            const struct
            {
                QLineEdit* Edit;
                QString Text;
            } typed[] = {{data->NameEdit(), AddedPlace.Name},
                         {data->LatitudeEdit(), QString::number(AddedPlace.Lat)},
                         {data->LongitudeEdit(), QString::number(AddedPlace.Lon)}};
            for (const auto& t : typed) {
                Click(t.Edit);
                QTest::keyClick(t.Edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(t.Edit, t.Text);
            }
            QTest::mouseClick(data->ColorShape(), Qt::LeftButton);
            Shot("add-place");
            Click(D.Buttons()->RightButtons().at(0)); // OK
            return ResultOf(D);
        };
        Click(places->AddButton());
        dialogs.Place = nullptr;
        dialogs.Colour = nullptr;
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        ASSERT_EQ(places->PlaceIndex().size(), 3u);
        TPlace* added = places->PlaceIndex().back();
        EXPECT_EQ(added->Name(), AddedPlace.Name);
        EXPECT_EQ(added->CountryCode(), "NZ");
        EXPECT_EQ(added->Color() & 0xFFFFFF, AddedPlace.Color & 0xFFFFFF);
        const TPlaceStoredValues* values = places->PlaceValues(added);
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->Count(), 2) << "one value for each shown panel";
        EXPECT_TRUE(trvtest::PumpUntil([&] {
            const QImage screen = Grab();
            return PinShown(screen, p0, AddedPlace) && PinShown(screen, p1, AddedPlace);
        }));
        QListWidget* list = places->PlaceList();
        const QRect item = list->visualItemRect(list->item(2));
        const QRect entry(OnScreen(list->viewport(), item.topLeft()), item.size());
        const QImage shown = Shot("place-added");
        for (int i = 0; i < 2; ++i) {
            TForecastPanelLayout& p = i == 0 ? p0 : p1;
            SCOPED_TRACE(i == 0 ? "left panel" : "right panel");
            ExpectPinAt(shown, p, AddedPlace);
            const TPlaceStoredValue& v = values->Item(i);
            double value = 0;
            trv::TColor32 colour = 0;
            auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(p.LayerManager()->GetLayers().Items(0));
            ASSERT_TRUE(
                MapValueAt(layer, gpn::TMapPoint(AddedPlace.Lon, AddedPlace.Lat), mpkPlace, value, colour));
            EXPECT_DOUBLE_EQ(v.Value, value);
            EXPECT_EQ(v.MonthIndex, 4) << "April";
            EXPECT_EQ(v.SourceType, p.Model()->SelectedSource());
            // The value's swatch in the entry shows the map's colour there.
            EXPECT_FALSE(PixelsOf(shown, entry, colour).empty());
        }
    }

    // Copy and Export act on the map the user clicked last.
    {
        SCOPED_TRACE("copy and export");
        gpn::TGeoPaneControl* map = p0.Map();
        // What a window manager does when the user comes back to the main
        // window after the dialogs (Xvfb runs none).
        form.activateWindow();
        ASSERT_TRUE(trvtest::WaitForWindowActive(&form));
        Click(map);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return QApplication::focusWidget() == map; }));
        QApplication::clipboard()->clear();
        Click(toolbar->Button("Copy image"));
        const QImage screenMap = Grab().copy(ScreenRect(map));
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !QApplication::clipboard()->image().isNull(); }));
        const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(copied.size(), map->size());
        // The map's last row lies under its panel's frame; the rest is the
        // map as shown.
        const QRect visible = map->visibleRegion().boundingRect();
        EXPECT_GT(visible.height(), map->height() - 3);
        EXPECT_EQ(PixelsApart(copied, screenMap, visible), 0) << "the clipboard holds the map as shown";
        const QString exported = dir + "/export/april-map";
        QDir().mkpath(dir + "/export");
        int fileDialogs = 0;
        dialogs.File = [&](QFileDialog& D) {
            ++fileDialogs;
            EXPECT_EQ(D.acceptMode(), QFileDialog::AcceptSave);
            return ChooseInFileDialog(D, exported, "export-map");
        };
        Click(toolbar->Button("Export image"));
        dialogs.File = nullptr;
        EXPECT_EQ(fileDialogs, 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        const QImage png(exported + ".png");
        ASSERT_FALSE(png.isNull()) << "the name typed without an extension gets \".png\"";
        ASSERT_EQ(png.size(), map->size());
        EXPECT_EQ(PixelsApart(png.convertToFormat(QImage::Format_RGB32), screenMap, visible), 0);
    }

    ShowFourPanelsAfterOpening(form);
    SwitchForecastsWithOtherMonths(form, skvtest::SamplePackage("E3.201310"));
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    WalkValuesNameWhatTheMapsShow(form);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    ShowThreePanelsInTheDefaultWindow(form);

    // The proxy settings from the main menu show what is saved; Cancel
    // keeps it.
    {
        SCOPED_TRACE("proxy settings");
        {
            trv::TProxySettings saved;
            saved.SetEnabled(false);
            saved.SetServer("proxy.example");
            saved.SetPort(3128);
            saved.Save();
        }
        int proxyShown = 0;
        dialogs.Proxy = [&](trw::TProxyEditor& D) {
            ++proxyShown;
            ShowAt(D, QPoint(350, 150));
            EXPECT_FALSE(D.ProxyEnabledBox()->isChecked());
            EXPECT_EQ(D.ServerEdit()->text(), "proxy.example");
            EXPECT_EQ(D.PortEdit()->text(), "3128");
            Click(D.ProxyEnabledBox());
            EXPECT_TRUE(D.ServerEdit()->isEnabled());
            D.ServerEdit()->selectAll();
            QTest::keyClicks(D.ServerEdit(), "other.example");
            Shot("proxy-settings");
            Click(D.CancelButton());
            return ResultOf(D);
        };
        Click(form.TitlebarLayout()->MenuButton());
        TAppButton* item = form.TitlebarLayout()->MainMenu()->Button("Proxy settings");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return item->isVisible(); }));
        Shot("main-menu");
        Click(item);
        EXPECT_EQ(proxyShown, 1);
        dialogs.Proxy = nullptr;
        const trv::TProxySettings after;
        EXPECT_FALSE(after.Enabled());
        EXPECT_EQ(after.Server(), "proxy.example");
    }

    WalkClearCacheRestartsAgainstTheDemo(form, service, installFile);

    // The program started again finds a newer version at the service and
    // offers it; the slides are not shown twice.
    std::unique_ptr<TMainForm> second;
    {
        SCOPED_TRACE("update");
        EXPECT_FALSE(form.TitlebarLayout()->UpdateButton()->isVisible());
        service.SetConfig(QJsonObject{{"version", NewerVersion()}});
        service.ClearLog();
        first.reset();
        options.CheckForUpdate = true;
        second = std::make_unique<TMainForm>(options);
        TMainForm& again = *second;
        ASSERT_TRUE(again.Created());
        again.move(0, 0);
        again.resize(1240, 740);
        again.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&again));
        TAppButton* update = again.TitlebarLayout()->UpdateButton();
        EXPECT_TRUE(trvtest::PumpUntil([&] { return update->isVisible(); }));
        const QImage shown = Shot("update-offered");
        EXPECT_EQ(shown.pixel(OnScreen(update, QPoint(2, 2))) & 0xFFFFFF,
                  trw::VclToQColor(again.Controller()->Theme()->BlueText).rgb() & 0xFFFFFF);
        bool asked = false;
        for (const QJsonObject& r : service.Requests())
            asked = asked || r.value("path").toString().contains("getversion");
        EXPECT_TRUE(asked);
        EXPECT_FALSE(again.GettingStartedTimer().isActive());
        EXPECT_EQ(slidesShown, 1);
    }

    // Back in the forecast (from the download cache this time), the user's
    // places are pinned on both maps again.
    if (second) {
        SCOPED_TRACE("places after the restart");
        TMainForm& again = *second;
        again.Controller()->SetOpenDialogRunner(openDialogRunner);
        Click(again.TitlebarLayout()->Toolbar()->Button("Open"));
        ASSERT_EQ(again.ForecastHost()->NumPanels(), 2);
        EXPECT_EQ(again.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
        for (TForecastPanelLayout* p : again.ForecastHost()->Panels())
            ExpectCaptionFits(*p->Titlebar()->Toolbar()->SelMonthButton());
        EXPECT_EQ(again.Controller()->ViewModel().MyPlacesDb().GetForCountryCode("NZ").size(),
                  std::size(RoadPlaces) + 1);
        Click(again.TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar"));
        QStringList listed;
        for (const TPlace* place : again.Sidebar()->PlacesLayout()->PlaceIndex())
            listed << place->Name();
        EXPECT_EQ(listed, QStringList({RoadPlaces[0].Name, RoadPlaces[1].Name, AddedPlace.Name}));
        const QImage shown = Shot("places-after-restart");
        for (TForecastPanelLayout* p : again.ForecastHost()->Panels()) {
            for (const TRoadPlace& rp : RoadPlaces)
                ExpectPinAt(shown, *p, rp);
            ExpectPinAt(shown, *p, AddedPlace);
        }
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    TAppConfig::SetInstallSettingsFileName(QString());
}

// A global forecast at a tenth of a degree, from -180, in the real window:
// a checkerboard of 30-degree squares, drawn square as the values lie. At
// the middle of every square the map shows, the screen has the colour of
// the value shown there, and the two kinds of square differ.
TEST(Road, AGlobalForecastAtATenthOfADegreeIsDrawnWhereItsValuesLie)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/global";
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    std::vector<double> lats, lons;
    for (int i = 0; i <= 1800; ++i)
        lats.push_back(-90 + i * 0.1);
    for (int j = 0; j < 3600; ++j)
        lons.push_back(-180 + j * 0.1);
    const auto square = [](double Lon, double Lat) {
        return (int(std::floor((Lon + 180) / 30)) + int(std::floor((Lat + 90) / 30))) % 2;
    };
    std::vector<int32_t> hundredths;
    hundredths.reserve(lats.size() * lons.size());
    for (const double lat : lats)
        for (const double lon : lons)
            hundredths.push_back(square(lon, lat) != 0 ? 25000 : 500);
    const QString file = dir + "/NZ_E2.201311.skpkg";
    skvtest::WriteGridPackage(file, lats, lons, hundredths);

    skvtest::FillStore(dir + "/store");
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    form.Controller()->OpenPackage(file, psOffline);
    ASSERT_GE(form.ForecastHost()->NumPanels(), 1);
    ASSERT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
    Shot("global-tenth-of-a-degree-opened");
    // The whole world on the first map, as the user zooms out to it.
    TForecastPanelLayout& panel = *form.ForecastHost()->Panels().front();
    ASSERT_TRUE(panel.Map()->WorldSystem());
    panel.Map()->Viewport()->ZoomTo(panel.Map()->WorldSystem()->Area());
    panel.Map()->update();
    const QImage screen = Shot("global-tenth-of-a-degree-world");

    auto* layer = dynamic_cast<gpn::TIdrisiMapLayer*>(panel.LayerManager()->GetLayers().Items(0));
    ASSERT_NE(layer, nullptr);
    const QRect map(QPoint(0, 0), panel.Map()->size());
    QRgb seen[2] = {0, 0};
    int middles = 0;
    for (double lat = -75; lat < 90; lat += 30)
        for (double lon = -165; lon < 180; lon += 30) {
            const QPoint local = panel.Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(lon, lat)).ToPoint();
            // Clear of the legend and the map's edges.
            if (!map.adjusted(40, 40, -40, -120).contains(local))
                continue;
            SCOPED_TRACE(::testing::Message() << "the square around " << lon << ", " << lat);
            float value = 0;
            ASSERT_TRUE(gpn::ImageCellValueAt(*layer->Image(), lon, lat, value));
            const QRgb expected = layer->ColorCalc()->GetColor(value);
            const QRgb shown = screen.pixel(OnScreen(panel.Map(), local));
            EXPECT_NEAR(qRed(shown), qRed(expected), 3);
            EXPECT_NEAR(qGreen(shown), qGreen(expected), 3);
            EXPECT_NEAR(qBlue(shown), qBlue(expected), 3);
            seen[square(lon, lat)] = shown;
            ++middles;
        }
    EXPECT_GE(middles, 12) << "the map shows most of the world";
    EXPECT_NE(seen[0] & 0xFFFFFF, seen[1] & 0xFFFFFF) << "the two kinds of square in their own colours";
}

// Places typed on either side of 180 degrees, some of them twice: once west
// (negative) and once east (past 180) of it.
const TRoadPlace DatelinePlaces[] = {
    {"Chatham W", -43.95, -176.56, qRgb(0xD0, 0x10, 0x70)},
    {"Chatham E", -43.95, 183.44, qRgb(0x10, 0x90, 0x70)},
    {"Nuku'alofa", -21.14, -175.20, qRgb(0xA0, 0x50, 0x00)},
    {"Suva", -18.14, 178.44, qRgb(0x30, 0x50, 0xC0)},
    {"Past 180", -20.0, 184.8, qRgb(0x70, 0x20, 0xA0)},
};

// A global half-degree forecast whose longitudes start at West, each cell
// holding its own value: its column (counted from 0 degrees east) in
// tenths, over a checkerboard of 30 degree squares.
struct TDatelineGrid
{
    double West;
    static int Column(double Lon)
    {
        const double east = std::fmod(std::fmod(Lon, 360.0) + 360.0, 360.0);
        return int(std::lround(east / 0.5)) % 720;
    }
    static int32_t Hundredths(double Lon, double Lat)
    {
        const int square = (int(std::floor((Lon + 360) / 30)) + int(std::floor((Lat + 90) / 30))) % 2;
        return (square != 0 ? 25000 : 500) + Column(Lon) * 10;
    }
    // The grid's value at a point, in its units: the blend of the four
    // cells whose centres surround it, in proportion to its distance from
    // them.
    static double At(double Lon, double Lat)
    {
        const double x0 = std::floor(Lon / 0.5) * 0.5, y0 = std::floor(Lat / 0.5) * 0.5;
        const double fx = (Lon - x0) / 0.5, fy = (Lat - y0) / 0.5;
        const auto v = [](double X, double Y) { return Hundredths(X, Y) / 100.0; };
        return (1 - fy) * ((1 - fx) * v(x0, y0) + fx * v(x0 + 0.5, y0)) +
               fy * ((1 - fx) * v(x0, y0 + 0.5) + fx * v(x0 + 0.5, y0 + 0.5));
    }
    void Write(const QString& File) const
    {
        std::vector<double> lats, lons;
        for (int i = 0; i <= 360; ++i)
            lats.push_back(-90 + i * 0.5);
        for (int j = 0; j < 720; ++j)
            lons.push_back(West + j * 0.5);
        std::vector<int32_t> hundredths;
        for (const double lat : lats)
            for (const double lon : lons)
                hundredths.push_back(Hundredths(lon, lat));
        skvtest::WriteGridPackage(File, lats, lons, hundredths);
    }
};

// Opens a global grid starting at West with places on both sides of 180
// degrees: every place in the list holds, for each panel, the grid's value
// in the cell under it, so a place typed west of 180 and the same place typed
// east of it hold the same value; the pins are drawn where the places lie.
void ExpectPlacesAcrossTheDateline(double West, const QString& Name)
{
    SCOPED_TRACE(Name.toStdString());
    const QString dir = trvtest::UserHome() + "/" + Name;
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + "/NZ_E2.201311.skpkg";
    TDatelineGrid{West}.Write(file);

    skvtest::FillStore(dir + "/store");
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TAppController& c = *form.Controller();
    std::vector<TPlace*> added;
    for (const TRoadPlace& rp : DatelinePlaces)
        added.push_back(AddRoadPlace(c.ViewModel().MyPlacesDb(), rp));
    c.OpenPackage(file, psOffline);
    ASSERT_GE(form.ForecastHost()->NumPanels(), 1);
    // One panel, the forecast, with the places list beside it.
    Click(form.TitlebarLayout()->Toolbar()->Button("One Panel"));
    ASSERT_EQ(form.ForecastHost()->NumPanels(), 1);
    if (!form.Sidebar()->isVisible())
        Click(form.TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar"));
    ASSERT_TRUE(form.Sidebar()->isVisible());
    ASSERT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
    TForecastPanelLayout& panel = *form.ForecastHost()->Panels().front();
    ASSERT_TRUE(panel.Map()->WorldSystem());
    panel.Map()->Viewport()->ZoomTo(panel.Map()->WorldSystem()->Area());
    panel.Map()->update();
    Shot("places-" + Name + "-world");

    TPlacesSidebarLayout* places = form.Sidebar()->PlacesLayout();
    ASSERT_GE(places->PlaceIndex().size(), std::size(DatelinePlaces));
    std::map<QString, QStringList> shown;
    for (size_t k = 0; k < std::size(DatelinePlaces); ++k) {
        const TRoadPlace& rp = DatelinePlaces[k];
        SCOPED_TRACE(rp.Name);
        const auto& index = places->PlaceIndex();
        EXPECT_NE(std::find(index.begin(), index.end(), added[k]), index.end()) << "listed";
        const TPlaceStoredValues* values = places->PlaceValues(added[k]);
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->Count(), 1) << "a value under the place";
        const double expected = TDatelineGrid::At(rp.Lon, rp.Lat);
        for (const TPlaceStoredValue& v : values->Items()) {
            EXPECT_NEAR(v.Value, expected, 1e-3);
            shown[rp.Name] << PlaceValueText(v);
        }
    }
    EXPECT_EQ(shown["Chatham W"], shown["Chatham E"]);
    EXPECT_NE(shown["Suva"], shown["Past 180"]) << "places in other cells hold other values";

    // Close to 180 degrees on each side of it the grid reaches: each pin
    // where its place lies on the grid's turn of the world.
    const std::vector<double> easts =
        West < 0 ? std::vector<double>{180.0, -145.0} : std::vector<double>{200.0};
    for (const double east : easts) {
        SCOPED_TRACE(east);
        panel.Map()->Viewport()->ZoomTo(gpn::TMapArea(east - 35, -8, east, -52));
        panel.Map()->update();
        const QImage screen = Shot("places-" + Name + QString::asprintf("-to-%g", east));
        for (const TRoadPlace& rp : DatelinePlaces) {
            const double lon = rp.Lon < West ? rp.Lon + 360 : rp.Lon >= West + 360 ? rp.Lon - 360 : rp.Lon;
            // The two Chatham pins lie on each other; the later one shows.
            if (lon > east - 35 && lon < east && std::string(rp.Name) != "Chatham W") {
                TRoadPlace on = rp;
                on.Lon = lon;
                ExpectPinAt(screen, panel, on);
            }
        }
    }
    // Without Chatham E the Chatham W pin, typed west of 180, shows in its
    // place on the last view, which holds both Chatham pins' point.
    const double east = easts.back();
    TRoadPlace west = DatelinePlaces[0];
    west.Lon = west.Lon < West ? west.Lon + 360 : west.Lon;
    ASSERT_TRUE(west.Lon > east - 35 && west.Lon < east);
    ASSERT_TRUE(c.ViewModel().MyPlacesDb().Remove(added[1]));
    added.erase(added.begin() + 1);
    panel.Map()->update();
    ExpectPinAt(Shot("places-" + Name + "-chatham-w-alone"), panel, west);
    for (TPlace* place : added)
        c.ViewModel().MyPlacesDb().Remove(place);
}

TEST(Road, PlacesOnBothSidesOf180HoldTheValueOfTheGridUnderThem)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    ExpectPlacesAcrossTheDateline(0, "from-0");
    ExpectPlacesAcrossTheDateline(-180, "from-minus-180");
}

// The Chatham Islands and Pitt Island, coarse, in degrees east of 180 as
// the map shows them past the edge of its world.
const std::vector<QPointF> ChathamRings[] = {
    {{183.40, -43.73},
     {183.77, -43.76},
     {183.80, -43.95},
     {183.55, -44.10},
     {183.45, -44.25},
     {183.20, -44.10},
     {183.15, -43.85},
     {183.40, -43.73}},
    {{183.70, -44.22}, {183.82, -44.25}, {183.78, -44.33}, {183.65, -44.30}, {183.70, -44.22}},
};

// The pixels of Colour on the panel's map east of 180.5 degrees, in screen
// coordinates.
TPixelSet EastOf180(const QImage& Screen, TForecastPanelLayout& Panel, QRgb Colour)
{
    const QRect map = ScreenRect(Panel.Map());
    const int seam =
        OnScreen(Panel.Map(), Panel.Map()->Viewport()->MapPointToPoint({180.5, 0}).ToPoint()).x();
    const QRect east(QPoint(std::max(seam, map.left()), map.top()), map.bottomRight());
    TPixelSet out;
    for (const auto& [x, y] : PixelsOf(Screen, east, Colour))
        out.insert({x + east.left(), y + east.top()});
    return out;
}

// Where a place's pin image lies on the screen: its tip on the place's pixel.
QRect PinRectAt(TForecastPanelLayout& Panel, double Lon, double Lat)
{
    const QImage* mask = RegisteredImage("pin_mask");
    EXPECT_NE(mask, nullptr);
    const QSize size = mask ? mask->size() : QSize();
    const gpn::TMapPoint tip = Panel.Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Lon, Lat));
    const QPoint at = OnScreen(Panel.Map(), QPoint(trv::RoundToInt(double(tip.X) - size.width() / 2.0),
                                                   trv::RoundToInt(double(tip.Y) - size.height())));
    return QRect(at, size);
}

// The sample forecast of New Zealand panned east of 180 degrees: the
// Chatham Islands, a New Zealand grid shapefile, drawn over their own
// pixels; the pins of a place typed west and east of 180 on the same
// pixels; a place added by a click there pinned where the user clicked.
TEST(Road, TheChathamsAndTheirPinsEastOf180AreDrawnWhereTheMapShowsThem)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/chathams";
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    // Written in New Zealand grid metres through the project's own
    // conversion, as a ".prj" of NZTM says.
    trvtest::TTestShapeRecord islands;
    for (const std::vector<QPointF>& ring : ChathamRings)
        islands.push_back(trvtest::NZTMOf(ring));
    trvtest::WriteTestShapeFile(dir + "/chathams_nztm", trvtest::tstPolygon, {islands}, trvtest::NztmPrj);

    TWalkDialogs walk;
    std::vector<QString>& boxes = walk.Boxes;
    TDialogDrivers& dialogs = walk.Drivers;
    skvtest::FillStore(dir + "/store");
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TAppController& c = *form.Controller();
    TMainToolbarLayout* toolbar = form.TitlebarLayout()->Toolbar();
    c.OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
    ASSERT_GE(form.ForecastHost()->NumPanels(), 1);
    Click(toolbar->Button("One Panel"));
    ASSERT_EQ(form.ForecastHost()->NumPanels(), 1);
    if (!form.Sidebar()->isVisible())
        Click(toolbar->Button("Show/hide Sidebar"));
    ASSERT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
    TForecastPanelLayout& panel = *form.ForecastHost()->Panels().front();
    ASSERT_EQ(panel.Map()->WorldSystem(), gpn::TLatLonWorldSystemFactory::GetObject());

    const QRgb islandsColour = qRgb(0xFF, 0x00, 0xFF);
    TOpenedShpFile* overlay = c.ViewModel().OpenedShapeFiles().Open(
        dir + "/chathams_nztm.shp", "Chatham Islands", "NZGD2000", trv::ColorFromRGB(0xFF, 0x00, 0xFF));
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(panel.ShapeOverlay(overlay), nullptr);

    // New Zealand, then a drag with the Pan tool westwards until the middle
    // of the map lies a degree east of 180.
    gpn::TWorldViewport* view = panel.Map()->Viewport();
    ASSERT_TRUE(view->ZoomTo(gpn::TMapArea(168, -38, 180, -48)));
    Click(toolbar->ToolButton(mptPan));
    ASSERT_EQ(c.MapTool(), mptPan);
    const QPoint middle(panel.Map()->width() / 2, panel.Map()->height() / 2);
    const int by = int(std::lround(double((181 - view->GetCenter().X) * view->Scale())));
    ASSERT_LT(by, panel.Map()->width() - 40) << "the drag fits the map";
    const QPoint from(std::min(middle.x() + by / 2, panel.Map()->width() - 20), middle.y());
    const QPoint to = from - QPoint(by, 0);
    QTest::mousePress(panel.Map(), Qt::LeftButton, {}, from);
    for (int k = 1; k <= 8; ++k)
        QTest::mouseMove(panel.Map(), from - QPoint(by * k / 8, 0));
    QTest::mouseRelease(panel.Map(), Qt::LeftButton, {}, to);
    EXPECT_NEAR(double(view->GetCenter().X), 181, 0.1) << "the map panned east of 180";
    Click(toolbar->ToolButton(mptSelect));

    // The islands' outline, a hundredth of a degree at a time between their
    // vertices, has their colour at or beside its pixel on the screen, and
    // their colour lies nowhere else east of 180.
    const QImage screen = Shot("chathams-east-of-180-outline");
    const TPixelSet drawn = EastOf180(screen, panel, islandsColour);
    TPixelSet outline;
    int missing = 0, points = 0;
    for (const std::vector<QPointF>& ring : ChathamRings)
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const int steps = int(std::ceil(QLineF(ring[k], ring[k + 1]).length() / 0.01));
            for (int i = 0; i <= steps; ++i) {
                const QPointF p = ring[k] + (ring[k + 1] - ring[k]) * (double(i) / steps);
                const QPoint px =
                    OnScreen(panel.Map(), view->MapPointToPoint(gpn::TMapPoint(p.x(), p.y())).ToPoint());
                ++points;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        outline.insert({px.x() + dx, px.y() + dy});
                        near = near || drawn.count({px.x() + dx, px.y() + dy}) > 0;
                    }
                missing += near ? 0 : 1;
            }
        }
    int strays = 0;
    for (const auto& p : drawn)
        strays += outline.count(p) ? 0 : 1;
    EXPECT_GT(points, 100);
    EXPECT_EQ(missing, 0) << "points of the islands' outline without their colour, of " << points;
    EXPECT_EQ(strays, 0) << "pixels of the islands' colour away from their outline, of " << drawn.size();

    // A place typed west of 180, then the same place typed east of it: each
    // pin on the same pixels, the later over the earlier.
    const TRoadPlace west = DatelinePlaces[0], east = DatelinePlaces[1];
    const QRect pinRect = PinRectAt(panel, east.Lon, east.Lat);
    TPlace* westPlace = AddRoadPlace(c.ViewModel().MyPlacesDb(), west);
    const TPixelSet westPin = EastOf180(Shot("chathams-east-of-180-west-pin"), panel, west.Color);
    TPlace* eastPlace = AddRoadPlace(c.ViewModel().MyPlacesDb(), east);
    const QImage both = Shot("chathams-east-of-180-both-pins");
    const TPixelSet eastPin = EastOf180(both, panel, east.Color);
    EXPECT_FALSE(westPin.empty()) << "the pin of the place typed west of 180";
    EXPECT_EQ(westPin, eastPin) << "the two pins on the same pixels";
    EXPECT_TRUE(EastOf180(both, panel, west.Color).empty()) << "the later pin covers the earlier";
    for (const auto& [x, y] : eastPin)
        EXPECT_TRUE(pinRect.contains(x, y))
            << "a pin pixel at " << x << ", " << y << " off the pin at the place";

    // A place added by a click with the Add to Places tool on Pitt Island.
    const TRoadPlace clickedPlace = {"Pitt Island", -44.27, 183.72, qRgb(0xA0, 0x50, 0x00)};
    Click(toolbar->ToolButton(mptAddPlace));
    ASSERT_EQ(c.MapTool(), mptAddPlace);
    const QPoint at = view->MapPointToPoint(gpn::TMapPoint(clickedPlace.Lon, clickedPlace.Lat)).ToPoint();
    const gpn::TMapPoint clicked = view->PixelToMapPoint(at);
    dialogs.Colour = [&](trw::TColorChooserDialog& D) {
        return ChooseColour(D, QColor(clickedPlace.Color).name(QColor::HexRgb).toUpper());
    };
    int asked = 0;
    dialogs.Place = [&](TEditPlaceForm& D) {
        ++asked;
        ShowAt(D, QPoint(300, 120));
        TEditPlaceLayout* data = D.EditPlaceData();
        Click(data->NameEdit());
        QTest::keyClick(data->NameEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data->NameEdit(), clickedPlace.Name);
        QTest::mouseClick(data->ColorShape(), Qt::LeftButton);
        Click(D.Buttons()->RightButtons().at(0)); // OK
        return ResultOf(D);
    };
    QTest::mouseClick(panel.Map(), Qt::LeftButton, {}, at);
    dialogs.Place = nullptr;
    dialogs.Colour = nullptr;
    Click(toolbar->ToolButton(mptSelect));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    TPlacesSidebarLayout* places = form.Sidebar()->PlacesLayout();
    ASSERT_EQ(places->PlaceIndex().size(), 3u);
    TPlace* added = places->PlaceIndex().back();
    ASSERT_EQ(added->Name(), clickedPlace.Name);
    // Where the user clicked, to within a tenth of a pixel.
    const double tenth = 0.1 / double(view->Scale());
    EXPECT_NEAR(std::remainder(added->Longitude() - double(clicked.X), 360), 0, tenth);
    EXPECT_NEAR(added->Latitude(), double(clicked.Y), tenth);
    const QImage shown = Shot("chathams-east-of-180-clicked-place");
    const TPixelSet clickedPin = EastOf180(shown, panel, clickedPlace.Color);
    const QRect clickedRect = PinRectAt(panel, double(clicked.X), double(clicked.Y));
    EXPECT_FALSE(clickedPin.empty()) << "the pin of the place added by a click";
    for (const auto& [x, y] : clickedPin)
        EXPECT_TRUE(clickedRect.contains(x, y))
            << "a pin pixel at " << x << ", " << y << " off the clicked point";

    for (TPlace* place : {westPlace, eastPlace, added})
        c.ViewModel().MyPlacesDb().Remove(place);
    c.ViewModel().OpenedShapeFiles().Clear();
}

// Answers Yes in the file dialog's own question whether to replace a file
// that exists, as a user does, while it lives.
class TReplaceAnswered
{
public:
    TReplaceAnswered()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Yes) || !box->text().contains("already exists"))
                return;
            ++Asked;
            Click(box->button(QMessageBox::Yes));
        });
        FTimer.start();
    }
    int Asked = 0;

private:
    QTimer FTimer;
};

// Export image over last month's image on a nearly full disk and under a
// file-size limit: the box names the file and gives the system's reason,
// the earlier image stays byte for byte, and nothing is left beside it.
// With room again, the same export replaces it.
TEST(Road, AnExportRefusedOnAFullDiskKeepsTheEarlierImage)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/export-refused";
    QDir(dir).removeRecursively();
    const QString folder = dir + "/slides";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Last month's image: stripes nothing on the map has.
    const QString file = folder + "/march-map.png";
    QImage earlier(360, 240, QImage::Format_RGB32);
    for (int y = 0; y < earlier.height(); ++y)
        for (int x = 0; x < earlier.width(); ++x)
            earlier.setPixel(x, y, (x / 24 + y / 24) % 2 ? qRgb(0xF0, 0x90, 0x20) : qRgb(0x20, 0x30, 0x90));
    ASSERT_TRUE(earlier.save(file, "PNG"));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = read.readAll();
    read.close();

    skvtest::FillStore(dir + "/store");
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    form.Controller()->OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
    ASSERT_GE(form.ForecastHost()->NumPanels(), 1);
    ASSERT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
    gpn::TGeoPaneControl* map = form.ForecastHost()->Panels().front()->Map();
    form.activateWindow();
    ASSERT_TRUE(trvtest::WaitForWindowActive(&form));
    Click(map);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return QApplication::focusWidget() == map; }));

    // Less than the map's image takes: the disk refuses it part-way.
    static constexpr int Room = 4096;
    struct TCase
    {
        const char* Name;
        int Errno;
        // The disk refuses from the moment the user's Save is taken until
        // the box shows: screenshots are saved around it.
        std::function<std::shared_ptr<void>()> Refusing;
    };
    const TCase cases[] = {
        {"full-disk", ENOSPC, [&] { return std::make_shared<trvtest::TFullDisk>(folder, 4096); }},
        {"file-size-limit", EFBIG,
         [] {
             auto limit = std::make_shared<trvtest::TFileSizeLimit>(Room);
             EXPECT_TRUE(limit->Active());
             return limit;
         }},
        {"room-again", 0, [] { return std::shared_ptr<void>(); }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        std::shared_ptr<void> refusing;
        TDialogDrivers dialogs;
        dialogs.File = [&](QFileDialog& D) {
            const int r = ChooseInFileDialog(D, file, QStringLiteral("export-over-earlier-") + k.Name);
            refusing = k.Refusing();
            return r;
        };
        trv::TModalDialogRunnerScope runner([&](QDialog& D) { return dialogs.Run(D); });
        std::vector<QString> boxes;
        QImage kept;
        trv::TMsgBoxPresenterScope realBox([&](const trv::TMsgBoxRequest& R) {
            refusing.reset();
            boxes.push_back(R.Title + ": " + R.Text);
            QMessageBox box(QMessageBox::Critical, R.Title, R.Text, QMessageBox::Ok, R.Owner);
            box.setTextFormat(Qt::PlainText);
            // What the file holds now, shown beside the box.
            QLabel onDisk;
            onDisk.setWindowTitle("march-map.png");
            kept = QImage(file);
            onDisk.setPixmap(QPixmap::fromImage(kept));
            onDisk.move(820, 60);
            onDisk.show();
            QTimer::singleShot(0, &box, [&] {
                EXPECT_TRUE(trvtest::WaitForWindowExposed(&box));
                EXPECT_TRUE(trvtest::WaitForWindowExposed(&onDisk));
                const QImage shown = Shot(QStringLiteral("export-refused-") + k.Name);
                // The earlier image on the screen, and the box over the window.
                EXPECT_EQ(shown.pixel(OnScreen(&onDisk, QPoint(12, 12))), qRgb(0x20, 0x30, 0x90));
                EXPECT_EQ(shown.pixel(OnScreen(&onDisk, QPoint(36, 12))), qRgb(0xF0, 0x90, 0x20));
                EXPECT_TRUE(ScreenRect(&form).intersects(ScreenRect(&box)));
                QTest::keyClick(box.focusWidget() ? box.focusWidget() : static_cast<QWidget*>(&box),
                                Qt::Key_Return);
            });
            return box.exec() == QMessageBox::Ok ? uint32_t(trv::IDOK) : 0u;
        });
        TReplaceAnswered replace;
        Click(form.TitlebarLayout()->Toolbar()->Button("Export image"));
        refusing.reset();
        EXPECT_EQ(replace.Asked, 1) << "the dialog asks before a file is replaced";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"march-map.png"}));
        QFile now(file);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray bytes = now.readAll();
        if (k.Errno != 0) {
            EXPECT_EQ(boxes,
                      std::vector<QString>({QStringLiteral("Error: Cannot write file \"%1\". %2")
                                                .arg(file, QString::fromLocal8Bit(std::strerror(k.Errno)))}));
            EXPECT_TRUE(bytes == earlierBytes)
                << bytes.size() << " bytes in place of " << earlierBytes.size();
            EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), earlier);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
            const QImage png = QImage::fromData(bytes, "PNG");
            EXPECT_EQ(png.size(), map->size()) << "the map replaced the earlier image";
            EXPECT_GT(bytes.size(), Room) << "the refused images had no room";
        }
    }
}

// Newer base data on the service, on a disk that refuses them part-way: the
// program's box over the Open dialog says why and that the earlier base
// data stay in use, and the forecast opens with the earlier data's normals,
// boundaries and place names, the store byte for byte as it was.
TEST(Road, ABaseDataUpdateRefusedOnAFullDiskOpensWithTheEarlierData)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/base-data-refused";
    QDir(dir).removeRecursively();
    const QString storeDir = dir + "/store";
    skvtest::FillStore(storeDir);
    const auto storedFiles = [&] {
        std::map<QString, QByteArray> out;
        QDirIterator it(storeDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            out[f.fileName()] = f.readAll();
        }
        return out;
    };
    const auto before = storedFiles();
    sktest::FakeService service(false);
    ASSERT_TRUE(service.Running());
    const QString update = dir + "/NZ-4.zip";
    trvtest::WriteZip(update,
                      {{"shp/Notes.txt", QByteArray(3000, 's')},
                       {"Info.xml", "<basePkg><code>NZ</code><version>4</version><date>20140101</date>"
                                    "</basePkg>"}});
    service.SetConfig(
        QJsonObject{{"basedata", QJsonObject{{"NZ", QJsonObject{{"version", 4}, {"file", update}}}}}});

    TMainForm form(skvtest::TestFormOptions(storeDir));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TAppController& c = *form.Controller();
    QStringList told;
    trv::TMsgBoxPresenterScope realBox([&](const trv::TMsgBoxRequest& R) {
        told << R.Title + ": " + R.Text;
        QMessageBox box(QMessageBox::Critical, R.Title, R.Text, QMessageBox::Ok, R.Owner);
        box.setTextFormat(Qt::PlainText);
        QTimer::singleShot(0, &box, [&box] {
            EXPECT_TRUE(trvtest::WaitForWindowExposed(&box));
            const QImage screen = Shot("base-data-update-refused-box");
            const QRect area = ScreenRect(&box);
            const QImage drawn = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_LT(PixelsApart(drawn, screen.copy(area), drawn.rect()), area.width() * area.height() / 100)
                << "the box is not on the screen";
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : static_cast<QWidget*>(&box),
                            Qt::Key_Return);
        });
        return box.exec() == QMessageBox::Ok ? uint32_t(trv::IDOK) : 0u;
    });
    c.SetOpenDialogRunner([&](TAppController& C) {
        TOpenForm dialog(C.MainWindow(), &C, RoadOpenOptions(service, dir));
        ShowAndTypeSignIn(dialog, "demo");
        QTest::keyClick(dialog.LoginLayout()->PasswordEdit(), Qt::Key_Return);
        EXPECT_TRUE(trvtest::PumpUntil([&] { return dialog.ForecastBrowserLayout()->isVisible(); }));
        PickNewestForecast(*dialog.ForecastBrowserLayout());
        // Room for half of the first member.
        trvtest::TFullDisk disk(storeDir, 1500);
        QTest::mouseClick(dialog.ForecastBrowserLayout()->OpenButton(), Qt::LeftButton);
        return OpenResultOf(dialog);
    });
    Click(form.TitlebarLayout()->Toolbar()->Button("Open"));
    c.SetOpenDialogRunner(nullptr);
    EXPECT_EQ(told,
              QStringList({QStringLiteral("Base data: The base data of New Zealand could not be updated; the "
                                          "earlier base data on this computer stay in use. Cannot write file "
                                          "\"%1/.NZ.update/shp/Notes.txt\". No space left on device")
                               .arg(storeDir)}));
    EXPECT_TRUE(storedFiles() == before) << "the stored base data changed";
    const TPackageSource* source = c.GetPackageSource();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->BasePkg(), nullptr);
    EXPECT_EQ(source->BasePkg()->Info().Version, 3);
    EXPECT_NE(source->Historical(), nullptr) << "the normals of the earlier base data";
    EXPECT_EQ(form.windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    const auto& panels = form.ForecastHost()->Panels();
    ASSERT_TRUE(skvtest::WaitForPanelImages(std::vector<TForecastPanelLayout*>(
        panels.begin(), panels.begin() + form.ForecastHost()->NumPanels())));
    Shot("base-data-update-refused-forecast-opens");
}

} // namespace

// Exit after a place the disk refused: the program's own box comes over the
// window before it goes, names what was not saved and why, and offers to
// try again or to close without saving. Tried again while the disk still
// refuses, it asks again; tried once the disk takes the file, the places are
// saved and the window goes.
// A proxy password saved while the per-user key is readable by others (a
// plain copy of the profile left it mode 0644): the program's box over the
// dialog says the key was set aside and a new one made, and the password is
// saved with the new key.
TEST(Road, AProxyPasswordSavedOverAKeyOthersCanReadGetsANewKey)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/proxy-key";
    QDir(dir).removeRecursively();
    skvtest::FillStore(dir + "/store");
    const QString key = trv::TUserDataProtection::KeyFileName();
    const QString aside = QFileInfo(key).absolutePath() + "/user-backup.key";
    QFile::remove(key);
    QFile::remove(aside);
    {
        trv::TProxySettings saved;
        saved.SetEnabled(true);
        saved.SetServer("proxy.example");
        saved.SetPort(3128);
        saved.SetUsername("me");
        saved.SetPassword("old pw");
        saved.Save();
    }
    ASSERT_TRUE(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    QStringList told;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        told << R.Title + ": " + R.Text;
        QTimer::singleShot(0, [&] {
            auto* box = dynamic_cast<trv::TMessageBoxForm*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(trvtest::WaitForWindowExposed(box));
            const QImage screen = Shot("proxy-password-key-0644");
            const QRect area = ScreenRect(box);
            const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_LT(PixelsApart(drawn, screen.copy(area), drawn.rect()), area.width() * area.height() / 100)
                << "the box is not on the screen";
            Click(box->Buttons()->button(QDialogButtonBox::Ok));
        });
        return trv::TMsgBox::DefaultPresenter(R);
    });
    TDialogDrivers dialogs;
    int shown = 0;
    dialogs.Proxy = [&](trw::TProxyEditor& D) {
        ++shown;
        ShowAt(D, QPoint(350, 150));
        // The key still opens what it protected.
        EXPECT_EQ(D.PasswordEdit()->text(), "old pw");
        D.PasswordEdit()->selectAll();
        QTest::keyClicks(D.PasswordEdit(), "new pw");
        Click(D.OKButton());
        return ResultOf(D);
    };
    trv::TModalDialogRunnerScope runner([&](QDialog& D) { return dialogs.Run(D); });
    Click(form.TitlebarLayout()->MenuButton());
    TAppButton* item = form.TitlebarLayout()->MainMenu()->Button("Proxy settings");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return item->isVisible(); }));
    Click(item);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(told,
              QStringList(QStringLiteral("Proxy: The per-user key \"%1\" could not be used (readable by "
                                         "others, mode 0644). It is kept as \"%2\", and a new key is made.")
                              .arg(key, aside)));
    EXPECT_EQ(trv::TProxySettings().Password(), "new pw");
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(QFile::exists(aside));
    QFile::remove(trv::TProxySettings().FileName());
    QFile::remove(aside);
}

TEST(Road, ExitAfterAFailedPlacesSaveAsksBeforeTheWindowGoes)
{
    ASSERT_NE(QGuiApplication::platformName(), "offscreen") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString dir = trvtest::UserHome() + "/exit-unsaved";
    QDir(dir).removeRecursively();
    skvtest::FillStore(dir + "/store");
    QFile::remove(TAppConfig::GetPlacesFileName());
    TMainForm form(skvtest::TestFormOptions(dir + "/store"));
    ShowForm(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TMyPlacesDatabase& db = form.Controller()->ViewModel().MyPlacesDb();
    AddRoadPlace(db, RoadPlaces[0]);
    const QImage before = Shot("before-exit-unsaved");

    QStringList told;
    std::vector<QStringList> captions;
    std::optional<trvtest::TFileSizeLimit> full;
    int boxes = 0;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        told << R.Title + ": " + R.Text;
        if (R.Captions.empty())
            return uint32_t(trv::IDOK);
        const int n = ++boxes;
        QTimer::singleShot(0, [&, n] {
            auto* box = dynamic_cast<trv::TMessageBoxForm*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(trvtest::WaitForWindowExposed(box));
            QStringList shown;
            for (QAbstractButton* b : box->Buttons()->buttons())
                shown << b->text();
            captions.push_back(shown);
            // The screenshot is written with the disk taking files again;
            // the second try finds it so.
            full.reset();
            const QImage screen = Shot(n == 1 ? "exit-after-failed-places-save" : "exit-asked-again");
            // The screen shows the box as it paints itself, over the window.
            const QRect area = ScreenRect(box);
            const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_LT(PixelsApart(drawn, screen.copy(area), drawn.rect()), area.width() * area.height() / 100)
                << "the box is not on the screen";
            EXPECT_GT(PixelsApart(before, screen, area), area.width()) << "the window shows where the box is";
            if (n == 1)
                full.emplace(0);
            Click(box->Buttons()->button(QDialogButtonBox::Yes));
        });
        return trv::TMsgBox::DefaultPresenter(R);
    });
    full.emplace(0);
    ASSERT_TRUE(full->Active());
    AddRoadPlace(db, AddedPlace);
    trvtest::DeliverPostedEvents();
    ASSERT_EQ(told, QStringList({"My Places: Your places could not be saved."}));

    Click(form.TitlebarLayout()->MenuButton());
    TAppButton* exitItem = form.TitlebarLayout()->MainMenu()->Button("Exit");
    ASSERT_NE(exitItem, nullptr);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return exitItem->isVisible(); }));
    Click(exitItem);
    full.reset();
    EXPECT_EQ(boxes, 2);
    const QString asked = TUserSession::UnsavedOnClosingText({"Your places could not be saved."});
    EXPECT_EQ(told.mid(1), QStringList({"Skyrandel Viewer: " + asked, "Skyrandel Viewer: " + asked}));
    for (const QStringList& shown : captions) {
        EXPECT_TRUE(shown.contains("Try Again") && shown.contains("Close Without Saving"))
            << shown.join(", ").toStdString();
    }
    EXPECT_FALSE(form.isVisible()) << "the window goes once the places are saved";
    TMyPlacesDatabase saved;
    saved.LoadFromFile(TAppConfig::GetPlacesFileName());
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Item(1)->Name(), QString(AddedPlace.Name));
    QFile::remove(TAppConfig::GetPlacesFileName());
}
