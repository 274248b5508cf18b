#include "skvMainForm.h"
#include "skvUserSession.h"

#include "FileModeScope.h"
#include "FullDisk.h"
#include "ManualExecutor.h"
#include "ProgramHeap.h"
#include "TestProcess.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "TestTools.h"
#include "gpnColorClassCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnSelectionMapLayer.h"
#include "gpnShapeFileLayer.h"
#include "gpnTextBoxObject.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkWorld.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvBasePkgLocalStore.h"
#include "skvDialogLayouts.h"
#include "skvDropDown.h"
#include "skvForecastHost.h"
#include "skvForecastMonthDropLayout.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvForecastVariableDropLayout.h"
#include "skvGradneits.h"
#include "skvInfoPopupForm.h"
#include "skvInstanceLock.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapFooter.h"
#include "skvMapUtils.h"
#include "skvOpenForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "skvPlaceNamePinsItem.h"
#include "skvPlacesSidebarLayout.h"
#include "skvSidebarLayout.h"
#include "skvSkyrandelPackage.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvTestLockFile.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trvDesktopOpener.h"
#include "trvExternalResources.h"
#include "trvFileIO.h"
#include "trvGradient.h"
#include "trvMessageBox.h"
#include "trvMonthsType.h"
#include "trvOpenUrl.h"
#include "trvProxy.h"
#include "trvProxyEditor.h"
#include "trvUserDataProtection.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace skv;

namespace {

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        StoreDir = trvtest::UserHome() + "/mainform/" + info->name();
        skvtest::FillStore(StoreDir);
        TMainForm::TOptions o;
        o.BasePkgStoreDir = StoreDir;
        o.Params = QStringList();
        o.CheckForUpdate = false;
        // The slides would take a modal dialog a test is waiting for.
        o.ShowGettingStarted = false;
        Form = std::make_unique<TMainForm>(o);
        ASSERT_TRUE(Form->Created());
        Form->show();
    }

    TAppController& C() { return *Form->Controller(); }
    TForecastHost& Host() { return *Form->ForecastHost(); }
    TForecastPanelLayout& Panel(int I) { return *Host().Panels().at(size_t(I)); }

    void Open(const QString& File)
    {
        C().OpenPackage(File, psOffline);
        QCoreApplication::processEvents();
    }

    gpn::TIdrisiMapLayer* Raster(int I)
    {
        auto& layers = Panel(I).LayerManager()->GetLayers();
        return layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    }

    QImage MapImage(int I) { return trvtest::Grab(*Panel(I).Map()); }

    // Writes a user file that the next start reads.
    static void WriteUserFile(const QString& File, const QByteArray& Bytes)
    {
        trv::MakeFolder(QFileInfo(File).absolutePath());
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }

    // Starts a window as the program does and shows it; its start's boxes go
    // to the presenter in scope.
    void StartShown()
    {
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
        ASSERT_TRUE(Form->Created());
        Form->show();
        QCoreApplication::processEvents();
    }

    // Opens the main menu and clicks its item Caption, as the user does.
    void ClickMenuItem(const QString& Caption)
    {
        TAppButton* menu = Form->TitlebarLayout()->MenuButton();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        TAppButton* item = Form->TitlebarLayout()->MainMenu()->Button(Caption);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return item->isVisible(); }));
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    }

    // A message-box presenter that adds each box to Boxes as "<title>: <text>"
    // and answers OK.
    static trv::TMsgBoxPresenter CollectBoxes(QStringList& Boxes)
    {
        return [&Boxes](const trv::TMsgBoxRequest& R) {
            Boxes << R.Title + ": " + R.Text;
            return uint32_t(trv::IDOK);
        };
    }

    // The colour the panel's map shows at a place, and the colour the
    // layer's calculator gives the value there.
    void ExpectColourAt(int I, double Lon, double Lat)
    {
        gpn::TIdrisiMapLayer* layer = Raster(I);
        ASSERT_NE(layer, nullptr);
        const float value = layer->Image()->ReadXY(float(Lon), float(Lat));
        ASSERT_GT(value, -9990.0f);
        const QRgb expected = layer->ColorCalc()->GetColor(value);
        const QPoint px = Panel(I).Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Lon, Lat)).ToPoint();
        const QImage img = MapImage(I);
        ASSERT_TRUE(img.rect().contains(px));
        const QRgb shown = img.pixel(px);
        EXPECT_NEAR(qRed(shown), qRed(expected), 2);
        EXPECT_NEAR(qGreen(shown), qGreen(expected), 2);
        EXPECT_NEAR(qBlue(shown), qBlue(expected), 2);
    }

    // A shapefile overlay of a line across New Zealand in red, from Dir.
    TOpenedShpFile* OpenRedLine(const QString& Dir)
    {
        QDir().mkpath(Dir);
        trvtest::WriteTestShapeFile(Dir + "/line", trvtest::tstPolyLine,
                                    {{{{172.0, -43.0}, {176.0, -39.0}}}});
        return C().ViewModel().OpenedShapeFiles().Open(Dir + "/line.shp", "Line", "WGS84",
                                                       trv::TColor(0x0000FF)); // red, 0x00BBGGRR
    }

    // Whether panel I's map shows pure red (the overlay of OpenRedLine).
    bool DrawsRed(int I)
    {
        const QImage img = MapImage(I);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    return true;
        return false;
    }

    QString StoreDir;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(MainFormTest, StartUpRegistersTheImagesAndLoadsTheVariableTypes)
{
    ASSERT_EQ(TMainForm::Images().size(), 43u);
    auto& res = trv::TExternalResources::Instance();
    for (const auto& e : TMainForm::Images()) {
        SCOPED_TRACE(e.Name);
        ASSERT_TRUE(res.HasResource(e.Name));
        EXPECT_FALSE(res.GetObject(e.Name)->isNull());
    }
    for (const char* var : {"precip", "t2m", "tmax"})
        EXPECT_NE(sk::TSkVarTypes::Instance().GetVarType(var), nullptr) << var;
    EXPECT_EQ(Form->windowTitle(), "Skyrandel Viewer");
    EXPECT_EQ(Host().NumPanels(), 0);
}

TEST_F(MainFormTest, AForecastWithClimatologyShowsTwoColouredPanels)
{
    Open(skvtest::SamplePackage("E2.201311"));
    EXPECT_EQ(Form->windowTitle(), "Skyrandel Viewer - E2.201311 - New Zealand");
    EXPECT_EQ(Form->TitlebarLayout()->CountryTitleLabel()->text(), "New Zealand");
    EXPECT_EQ(Form->TitlebarLayout()->ForecastIDLabel()->text(), "E2.201311");
    EXPECT_FALSE(Form->TitlebarLayout()->OpenLinkLabel()->isVisibleTo(Form.get()));
    ASSERT_EQ(Host().NumPanels(), 2);
    EXPECT_EQ(Panel(0).Model()->SelectedSource(), ssForecast);
    EXPECT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Panel(i).Model()->VarName().isEmpty());
        ExpectColourAt(i, 175.8, -39.0); // inland on the North Island
        ExpectColourAt(i, 171.0, -43.5); // inland on the South Island
        // The sea is not coloured by the raster: its corner keeps the map's
        // background.
        const QImage img = MapImage(i);
        EXPECT_EQ(img.pixel(2, 2), MapImage(i).pixel(2, 2));
    }
    // The two panels stand side by side and share the host's width.
    EXPECT_EQ(Panel(0).width(), Host().width() / 2);
    EXPECT_EQ(Panel(1).x(), Host().width() / 2);
}

TEST_F(MainFormTest, OnlyClimatologyClearsTheForecastTitles)
{
    Open(skvtest::SamplePackage("E2.201311"));
    Open(skvtest::ClimatologyPackage());
    EXPECT_EQ(Form->windowTitle(), "Skyrandel Viewer - Historical - New Zealand");
    EXPECT_TRUE(Form->TitlebarLayout()->CountryTitleLabel()->text().isEmpty());
    C().SetPackageSource(nullptr);
    EXPECT_EQ(Form->windowTitle(), "Skyrandel Viewer");
}

TEST_F(MainFormTest, AnotherPackageKeepsThePanelCountAndClampsTheMonth)
{
    std::vector<bool> events;
    const auto token = C().ViewModel().OnPackageSourceChanged().Add(
        [&](TAppModel* M) { events.push_back(M->PackageSource() != nullptr); });
    Open(skvtest::SamplePackage("E2.201311"));
    C().SetNumPanels(3);
    Panel(0).Model()->SetVarName("precip");
    C().MoveToMonthIndex(11, Panel(0).Model());
    events.clear();
    Open(skvtest::SamplePackage("E1.201311")); // six months of precip
    EXPECT_EQ(events, std::vector<bool>({false, true}));
    EXPECT_EQ(Host().NumPanels(), 3);
    EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), 5);
    EXPECT_NE(Raster(0), nullptr);
    // The window outlives this test's event log.
    C().ViewModel().OnPackageSourceChanged().Remove(token);
}

// A hidden panel holds no image (a global map's is hundreds of megabytes):
// it draws its choice when it is shown and lets it go when it is hidden.
TEST_F(MainFormTest, OnlyTheShownPanelsHoldAnImage)
{
    Open(skvtest::SamplePackage("E2.201311"));
    ASSERT_EQ(Host().NumPanels(), 2);
    const auto rasterOf = [&](int I) {
        gpn::TMapLayerList& layers = Host().AllPanels().at(size_t(I))->LayerManager()->GetLayers();
        return layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    };
    for (const int shown : {2, 4, 1, 3}) {
        SCOPED_TRACE(shown);
        C().SetNumPanels(shown);
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rasterOf(i) != nullptr, i < shown) << "panel " << i;
        ExpectColourAt(shown - 1, 175.8, -39.0);
    }
}

// The user's overlays are theirs, not the package's: another package opened
// through the toolbar keeps them in the list and on every panel, those shown
// now and those shown later, drawn over the new forecast.
TEST_F(MainFormTest, AnotherPackageKeepsTheOverlaysOnEveryPanel)
{
    Open(skvtest::SamplePackage("E2.201311"));
    TOpenedShpFile* overlay = OpenRedLine(trvtest::UserHome() + "/kept-overlay");
    C().SetOpenDialogRunner([&](TAppController&) {
        return TAppController::TOpenResult{skvtest::SamplePackage("E1.201311"), psOffline};
    });
    QWidget* open = Form->TitlebarLayout()->Toolbar()->Button("Open");
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form->windowTitle().contains("E1.201311")) << Form->windowTitle().toStdString();

    ASSERT_EQ(C().ViewModel().OpenedShapeFiles().Count(), 1);
    EXPECT_EQ(C().ViewModel().OpenedShapeFiles().Item(0), overlay);
    C().SetNumPanels(4);
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        gpn::TShapeFileLayer* layer = Panel(i).ShapeOverlay(overlay);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Raster(i) != nullptr; }));
        EXPECT_GT(Panel(i).LayerManager()->GetLayers().IndexOf(layer), 0) << "above the raster";
        EXPECT_TRUE(trvtest::PumpUntil([&] { return DrawsRed(i); }));
    }
}

// Four panels on a forecast of December to November; then a forecast of
// November to April opens: every panel's month button names the month its
// map draws and the values at a place are read for, also where the index
// stayed and now stands for another month.
TEST_F(MainFormTest, AnotherPackageRenamesTheMonthsOfEveryPanel)
{
    Open(skvtest::SamplePackage("E2.201311"));
    QWidget* four = Form->TitlebarLayout()->Toolbar()->Button("Four Panels");
    QTest::mouseClick(four, Qt::LeftButton, {}, four->rect().center());
    ASSERT_EQ(Host().NumPanels(), 4);
    const struct
    {
        TForecastPackageType Source;
        int Index;
        int Before; // the month shown on the first forecast
        int After;  // and on the second
    } panels[] = {
        {ssForecast, 0, 12, 11}, {ssHistorical, 0, 1, 1}, {ssForecast, 5, 5, 4}, {ssForecast, 11, 11, 4}};
    for (int i = 0; i < 4; ++i) {
        TForecastPanelModel* m = Panel(i).Model();
        m->SetSelectedSource(panels[i].Source);
        m->SetVarName("precip");
        C().MoveToMonthIndex(panels[i].Index, m);
        EXPECT_EQ(skvtest::HeaderMonth(Panel(i)), panels[i].Before) << i;
    }
    Open(skvtest::SamplePackage("E3.201310"));
    ASSERT_EQ(Host().NumPanels(), 4);
    // A panel whose month moved into the new package's range draws it again.
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    const gpn::TMapPoint land(175.8, -39.0);
    const std::vector<TPanelValueAt> values = PanelValuesAt(C(), land, mpkPlace);
    ASSERT_EQ(values.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(skvtest::HeaderMonth(Panel(i)), panels[i].After);
        EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(i), panels[i].After));
        EXPECT_EQ(values[size_t(i)].Panel, Panel(i).Model());
        EXPECT_EQ(values[size_t(i)].Month, panels[i].After);
    }
}

// A variable with fewer months than the panel's index: the panel moves to
// the variable's last month, and its button, map and values say so.
TEST_F(MainFormTest, AVariableWithFewerMonthsMovesThePanelToItsLastMonth)
{
    Open(skvtest::SamplePackage("E2.201311"));
    TForecastPanelModel* m = Panel(0).Model();
    m->SetVarName("t2m"); // December to November; tmax follows: December to May
    C().MoveToMonthIndex(9, m);
    ASSERT_EQ(skvtest::HeaderMonth(Panel(0)), 9);
    QTest::mouseClick(Panel(0).Titlebar()->Toolbar()->SelVarNext(), Qt::LeftButton);
    ASSERT_EQ(m->VarName(), "tmax");
    EXPECT_EQ(m->SelectedMonthIndex(), 5);
    EXPECT_EQ(skvtest::HeaderMonth(Panel(0)), 5);
    // The map draws the new month on the render pool.
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), 5));
    const std::vector<TPanelValueAt> values = PanelValuesAt(C(), gpn::TMapPoint(175.8, -39.0), mpkPlace);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0].Panel, m);
    EXPECT_EQ(values[0].Month, 5);
}

// Panels shown after a package opened show the country zoomed to their own
// size (the first two keep the view they were given).
TEST_F(MainFormTest, PanelsShownLaterAreZoomedToTheCountry)
{
    Open(skvtest::SamplePackage("E2.201311"));
    ASSERT_EQ(Host().NumPanels(), 2);
    QWidget* four = Form->TitlebarLayout()->Toolbar()->Button("Four Panels");
    QTest::mouseClick(four, Qt::LeftButton, {}, four->rect().center());
    ASSERT_EQ(Host().NumPanels(), 4);
    QCoreApplication::processEvents();
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        gpn::TGeoPaneControl& map = *Panel(i).Map();
        ASSERT_NE(Raster(i), nullptr);
        const gpn::TMapArea extent = Raster(i)->LayerArea().Area;
        const gpn::TMapPoint a = map.Viewport()->MapPointToPoint(gpn::TMapPoint(extent.Left, extent.Top));
        const gpn::TMapPoint b = map.Viewport()->MapPointToPoint(gpn::TMapPoint(extent.Right, extent.Bottom));
        const QRectF shown = QRectF(QPointF(a.X, a.Y), QPointF(b.X, b.Y)).normalized();
        // Inside the map, filling it across or down.
        EXPECT_TRUE(QRectF(map.rect()).adjusted(-2, -2, 2, 2).contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_GE(std::max(shown.width() / map.width(), shown.height() / map.height()), 0.9);
    }
}

TEST_F(MainFormTest, HostLayoutAndPanelCount)
{
    // The map fills the panel inside its 1-pixel border below the title bar,
    // and no row of it lies under the border.
    const auto expectMapInsideBorder = [&](int I) {
        TForecastPanelLayout& panel = Panel(I);
        SCOPED_TRACE(I);
        const QRect content(1, 1, panel.width() - 2, panel.height() - 2);
        const QRect map(panel.Map()->mapTo(&panel, QPoint(0, 0)), panel.Map()->size());
        const QRect titlebar(panel.Titlebar()->mapTo(&panel, QPoint(0, 0)), panel.Titlebar()->size());
        EXPECT_TRUE(content.contains(map)) << map.bottom() << " " << content.bottom();
        EXPECT_EQ(map.bottom(), content.bottom());
        EXPECT_EQ(map.left(), content.left());
        EXPECT_EQ(map.right(), content.right());
        EXPECT_GT(map.top(), titlebar.bottom());
    };
    Host().resize(1000, 600);
    Host().SetNumPanels(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Panel(i).geometry(), QRect(i * 333, 0, 333, 600));
        expectMapInsideBorder(i);
    }
    Host().SetNumPanels(4);
    EXPECT_EQ(Panel(3).geometry(), QRect(500, 300, 500, 300));
    expectMapInsideBorder(3);
    EXPECT_TRUE(
        trvtest::ThrowsWithMessage<trv::EArgumentException>([&] { Host().SetNumPanels(5); }, "NumPanels"));
    EXPECT_EQ(Host().NumPanels(), 0);
}

// The smallest window, with and without the sidebar, at every panel count:
// each panel's four arrows and its two buttons lie inside its title bar,
// and the month button holds the whole name of every month beside the
// source's icon. Where room is short the variable's name gives.
TEST_F(MainFormTest, EveryPanelShowsItsArrowsAndItsWholeMonthInTheSmallestWindow)
{
    Open(skvtest::SamplePackage("E2.201311"));
    Form->resize(Form->minimumSize());
    ASSERT_EQ(Form->size(), Form->minimumSize());
    TMainToolbarLayout* toolbar = Form->TitlebarLayout()->Toolbar();
    const char* const counts[] = {"One Panel", "Two Panels", "Three Panels", "Four Panels"};
    int narrowed = 0;
    for (const bool sidebar : {false, true}) {
        if (Form->Sidebar()->isVisible() != sidebar) {
            QWidget* b = toolbar->Button("Show/hide Sidebar");
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        }
        ASSERT_EQ(Form->Sidebar()->isVisible(), sidebar);
        for (int n = 1; n <= 4; ++n) {
            QWidget* b = toolbar->Button(counts[n - 1]);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            ASSERT_EQ(Host().NumPanels(), n);
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(QStringLiteral("sidebar %1, %2 panels, panel %3")
                                 .arg(sidebar)
                                 .arg(n)
                                 .arg(i)
                                 .toStdString());
                TForecastTitlebarLayout* title = Panel(i).Titlebar();
                TForecastToolbarLayout* bar = title->Toolbar();
                ASSERT_EQ(title->width(), Panel(i).width() - 2);
                for (QWidget* w : std::initializer_list<QWidget*>{bar->SelVarBack(), bar->SelVariableButton(),
                                                                  bar->SelVarNext(), bar->MonthBack(),
                                                                  bar->SelMonthButton(), bar->MonthNext()}) {
                    const QRect r(w->mapTo(title, QPoint(0, 0)), w->size());
                    EXPECT_TRUE(w->isVisibleTo(title));
                    EXPECT_TRUE(title->rect().contains(r))
                        << w->toolTip().toStdString() << " at " << r.x() << "," << r.y() << " " << r.width()
                        << "x" << r.height() << " in a title bar " << title->width() << " wide";
                }
                TTextButtonGroupItem* month = bar->SelMonthButton();
                EXPECT_NE(skvtest::HeaderMonth(Panel(i)), 0) << month->Caption().toStdString();
                const QFontMetrics fm(month->font());
                int longest = 0;
                for (int m = 1; m <= 12; ++m)
                    longest = std::max(longest,
                                       fm.horizontalAdvance(trv::TMonthInfoTypes::GetIndexed(m)->FullName()));
                EXPECT_LT(month->Icon().width() + longest, month->width());
                EXPECT_EQ(month->DrawnCaption(), month->Caption());
                // The variable's name, cut short where its button gave, fits
                // the button.
                TTextButtonGroupItem* var = bar->SelVariableButton();
                const QString drawn = var->DrawnCaption();
                EXPECT_LT(QFontMetrics(var->font()).horizontalAdvance(drawn), var->width());
                EXPECT_TRUE(drawn == var->Caption() ||
                            (drawn.endsWith(QChar(0x2026)) && var->Caption().startsWith(drawn.chopped(1))))
                    << drawn.toStdString();
                if (var->width() < 180)
                    ++narrowed;
            }
        }
    }
    EXPECT_GT(narrowed, 0) << "some title bar had to shorten the variable's button";
}

TEST_F(MainFormTest, MonthButtonsStepThePanelsAndNavSyncMovesThemTogether)
{
    Open(skvtest::SamplePackage("E2.201311"));
    // The forecast of tmax: December to May; the climatology of t2m: January
    // to December.
    Panel(0).Model()->SetVarName("tmax");
    Panel(1).Model()->SetVarName("t2m");
    C().MoveToMonthIndex(3, Panel(0).Model()); // March
    C().MoveToMonthIndex(2, Panel(1).Model()); // March
    TForecastToolbarLayout* bar0 = Panel(0).Titlebar()->Toolbar();
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    const QImage before = MapImage(0);

    QTest::mouseClick(bar0->MonthNext(), Qt::LeftButton);
    EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), 4);
    EXPECT_EQ(Panel(1).Model()->SelectedMonthIndex(), 2) << "without NavSync the other panel stays";
    EXPECT_EQ(bar0->SelMonthButton()->Caption(), "April");
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    EXPECT_NE(MapImage(0), before);

    QTest::mouseClick(bar0->MonthBack(), Qt::LeftButton);
    C().SetNavSync(true);
    // Common months in ascending order 1, 2, 3, 4, 5, 12.
    const struct
    {
        int Count;
        int Forecast;
        int Historical;
    } steps[] = {{1, 4, 3}, {1, 5, 4}, {1, 0, 11}, {1, 1, 0}, {-1, 0, 11}};
    for (const auto& s : steps) {
        if (s.Count > 0)
            QTest::mouseClick(bar0->MonthNext(), Qt::LeftButton);
        else
            QTest::mouseClick(bar0->MonthBack(), Qt::LeftButton);
        EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), s.Forecast);
        EXPECT_EQ(Panel(1).Model()->SelectedMonthIndex(), s.Historical);
    }
}

// A month still being drawn on the render pool: the values leave its panel
// out rather than name the new month with the old month's cells, and a copy
// or the values window draws it at once.
TEST_F(MainFormTest, WhatReadsAMapWhileItsMonthIsDrawnGetsThatMonth)
{
    Open(skvtest::SamplePackage("E2.201311"));
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    const gpn::TMapPoint land(175.8, -39.0);
    ASSERT_EQ(PanelValuesAt(C(), land, mpkPlace).size(), 2u);

    // The drawing arrives only through the event loop, which is not run.
    C().MoveMonthBy(1, Panel(0).Model());
    ASSERT_TRUE(Panel(0).IsDrawingImage());
    std::vector<TPanelValueAt> values = PanelValuesAt(C(), land, mpkPlace);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Panel, Panel(1).Model());
    FinishPanelImages(C());
    EXPECT_FALSE(Panel(0).IsDrawingImage());
    values = PanelValuesAt(C(), land, mpkPlace);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Month, skvtest::HeaderMonth(Panel(0)));
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), skvtest::HeaderMonth(Panel(0))));

    C().MoveMonthBy(1, Panel(0).Model());
    ASSERT_TRUE(Panel(0).IsDrawingImage());
    const QImage copy = TAppController::MapImageForCopy(*Panel(0).Map());
    EXPECT_FALSE(Panel(0).IsDrawingImage());
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), skvtest::HeaderMonth(Panel(0))));
    QCoreApplication::processEvents();
    EXPECT_EQ(copy, TAppController::MapImageForCopy(*Panel(0).Map()));
}

TEST_F(MainFormTest, MoveMonthByWrapsAround)
{
    Open(skvtest::SamplePackage("E2.201311"));
    TForecastPanelModel* m = Panel(0).Model();
    m->SetVarName("precip"); // twelve months
    const struct
    {
        int From;
        int Count;
        int To;
    } cases[] = {{11, 1, 0}, {0, -1, 11}, {4, 13, 5}, {4, 0, 4}, {-1, 1, -1}};
    for (const auto& c : cases) {
        m->SetSelectedMonthIndex(c.From);
        C().MoveMonthBy(c.Count, m);
        EXPECT_EQ(m->SelectedMonthIndex(), c.To) << c.From << " by " << c.Count;
    }
}

TEST_F(MainFormTest, VariableButtonsWrapAndTheToolbarNamesTheType)
{
    Open(skvtest::SamplePackage("E2.201311"));
    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    const QStringList vars = C().GetPackageSource()->Forecast()->Info()->Vars;
    ASSERT_GE(vars.size(), 2);
    Panel(0).Model()->SetVarName(vars.last());
    QTest::mouseClick(bar->SelVarNext(), Qt::LeftButton);
    EXPECT_EQ(Panel(0).Model()->VarName(), vars.first());
    EXPECT_EQ(bar->SelVariableButton()->Caption(),
              sk::TSkVarTypes::Instance().GetVarType(vars.first())->Name());
    QTest::mouseClick(bar->SelVarBack(), Qt::LeftButton);
    EXPECT_EQ(Panel(0).Model()->VarName(), vars.last());

    // A climatology panel steps through the climatology package's variables.
    const QStringList clmVars = C().GetPackageSource()->Historical()->Info()->Vars;
    const int t2m = int(clmVars.indexOf("t2m"));
    ASSERT_GE(t2m, 0);
    Panel(1).Model()->SetVarName("t2m");
    QTest::mouseClick(Panel(1).Titlebar()->Toolbar()->SelVarNext(), Qt::LeftButton);
    EXPECT_EQ(Panel(1).Model()->VarName(), clmVars[(t2m + 1) % clmVars.size()]);
}

TEST_F(MainFormTest, SpaceBarPansAndGivesBackTheToolOnRelease)
{
    Open(skvtest::SamplePackage("E2.201311"));
    C().SetMapTool(mptZoom);
    QWidget* target = Panel(0).Map();
    QTest::keyPress(target, Qt::Key_Space);
    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdPan);
    // Auto-repeat while held changes nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QCoreApplication::sendEvent(target, &repeat);
    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdPan);
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdZoomToSelection);
}

// Space held over the map while the Report window takes the focus and let
// go there: back in the main window the select tool is in force again, and
// a plain left drag does not pan the map.
TEST_F(MainFormTest, SpaceLetGoInAnotherWindowEndsThePan)
{
    Open(skvtest::SamplePackage("E2.201311"));
    ASSERT_EQ(C().MapTool(), mptSelect);
    gpn::TGeoPaneControl* map = Panel(0).Map();
    Form->activateWindow();
    ASSERT_TRUE(trvtest::WaitForWindowActive(Form.get()));
    QTest::keyPress(map, Qt::Key_Space);
    ASSERT_EQ(C().GetGeoPaneMode(), gpn::mdPan);

    int shown = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& D) {
        ++shown;
        D.show();
        D.activateWindow();
        EXPECT_TRUE(trvtest::WaitForWindowActive(&D));
        QTest::keyRelease(&D, Qt::Key_Space);
        D.hide();
        return int(QDialog::Rejected);
    });
    QWidget* report = Form->TitlebarLayout()->Toolbar()->Button("Report");
    QTest::mouseClick(report, Qt::LeftButton, {}, report->rect().center());
    ASSERT_EQ(shown, 1);
    Form->activateWindow();
    ASSERT_TRUE(trvtest::WaitForWindowActive(Form.get()));

    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdNone);
    EXPECT_EQ(map->Mode(), gpn::mdNone);
    EXPECT_EQ(C().MapTool(), mptSelect);
    const gpn::TMapPoint land(175.8, -39.0);
    const QPoint before = map->Viewport()->MapPointToPoint(land).ToPoint();
    const QPoint from = map->rect().center();
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    QTest::mouseMove(map, from + QPoint(60, 40));
    QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(60, 40));
    EXPECT_EQ(map->Viewport()->MapPointToPoint(land).ToPoint(), before) << "the drag panned the map";

    // The space bar pans again once pressed in the main window.
    QTest::keyPress(map, Qt::Key_Space);
    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdPan);
    QTest::keyRelease(map, Qt::Key_Space);
    EXPECT_EQ(C().GetGeoPaneMode(), gpn::mdNone);
}

TEST_F(MainFormTest, MapToolsSetTheModesOfTheShownPanels)
{
    Open(skvtest::SamplePackage("E2.201311"));
    const struct
    {
        TMapTool Tool;
        gpn::TMapMode Mode;
    } cases[] = {
        {mptPan, gpn::mdPan},         {mptSelection, gpn::mdSelection}, {mptZoom, gpn::mdZoomToSelection},
        {mptAddPlace, gpn::mdCustom}, {mptInfo, gpn::mdCustom},         {mptSelect, gpn::mdNone}};
    int changes = 0;
    const trv::TEventSubscription MapToolChangedSub =
        C().ViewModel().OnMapToolChanged().Add([&](TAppModel*) { ++changes; });
    for (const auto& c : cases) {
        C().SetMapTool(c.Tool);
        for (TForecastPanelLayout* p : Host().Panels())
            EXPECT_EQ(p->Map()->Mode(), c.Mode);
    }
    EXPECT_EQ(changes, 6);
    // Panels that come into view take the tool in force.
    C().SetMapTool(mptPan);
    C().SetNumPanels(4);
    for (TForecastPanelLayout* p : Host().Panels())
        EXPECT_EQ(p->Map()->Mode(), gpn::mdPan);
    C().SetMapTool(mptAddPlace);
    C().SetMapTool(mptInfo);
    EXPECT_EQ(C().ViewModel().CustomMode(), csmInfo);
}

// A package that cannot be opened, picked through the toolbar's Open: the
// error is shown, and the forecast, its maps and the shapefile overlays the
// user had stay as they were.
TEST_F(MainFormTest, AFailedOpenKeepsWhatWasOpen)
{
    Open(skvtest::SamplePackage("E2.201311"));
    const QString dir = trvtest::UserHome() + "/failed-open";
    QDir().mkpath(dir);
    trvtest::WriteTestShapeFile(dir + "/line", trvtest::tstPolyLine, {{{{172.0, -43.0}, {176.0, -39.0}}}});
    TOpenedShpFile* overlay = OpenRedLine(dir);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Panel(i).ShapeOverlay(overlay), nullptr);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return DrawsRed(i); }));
    }

    QFile sample(skvtest::SamplePackage("E2.201311"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray whole = sample.readAll();
    // A package of New Zealand built here: "Info.xml" listing Vars, and
    // More members.
    const auto built = [](const QString& Vars, std::vector<sktest::ZipMember> More) {
        More.insert(More.begin(), {QStringLiteral("Info.xml"),
                                   QStringLiteral("<skpkg code=\"NZ\" name=\"New Zealand\" id=\"E2.201311\" "
                                                  "level=\"2\" pubdate=\"20131112\">%1</skpkg>")
                                       .arg(Vars)
                                       .toUtf8()});
        return More;
    };
    // precip on Lats by two longitudes, with Months months of Cell.
    const auto precip = [](const std::vector<double>& Lats, int Months, int32_t Cell = 100) {
        std::vector<sktest::ZipMember> m{
            {QStringLiteral("precip/lats.dat"), sktest::DoubleBytes(Lats)},
            {QStringLiteral("precip/lons.dat"), sktest::DoubleBytes({172, 173})}};
        for (int n = 1; n <= Months; ++n)
            m.push_back({QString::asprintf("precip/%.2d.dat", n),
                         sktest::IntBytes(std::vector<int32_t>(Lats.size() * 2, Cell))});
        return m;
    };
    // After the first two the zip and its description open, and a member a
    // panel would read later is damaged, or does not fit what the panel
    // makes of it, or is not there, or could not be drawn; the box names it
    // with "/".
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        const char* Member;
        skvtest::TMemberDamage Damage;
        std::vector<sktest::ZipMember> Built = {};
        const char* Says = nullptr; // beside the file, instead of "member <Member> "
    } damaged[] = {
        {"truncated", whole.left(whole.size() / 2), nullptr, skvtest::mdFlippedByte},
        {"not a zip archive", "garbage", nullptr, skvtest::mdFlippedByte},
        {"a grid with a CRC error", {}, "precip/03.dat", skvtest::mdFlippedByte},
        {"a grid cut short", {}, "tmax/02.dat", skvtest::mdCutShort},
        {"a grid that does not fit its coordinates", {}, "precip/05.dat", skvtest::mdTooFewCells},
        {"latitudes missing", {}, "t2m/lats.dat", skvtest::mdRemoved},
        {"a middle month missing", {}, "precip/03.dat", skvtest::mdRemoved},
        {"a month without one value", {}, "precip/04.dat", skvtest::mdNoValues},
        {"no variable listed", {}, "Info.xml", skvtest::mdFlippedByte, built(QString(), {})},
        {"thirteen months",
         {},
         "precip/13.dat",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var>"), precip({-41, -40}, 13))},
        {"a month all -9991.00",
         {},
         "precip/01.dat",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var>"), precip({-41, -40}, 2, -999100))},
        {"a variable that cannot be a folder",
         {},
         "Info.xml",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var><var>../precip</var>"), precip({-41, -40}, 2))},
        {"a description of 2 MiB",
         {},
         "Info.xml",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var><!--%1-->").arg(QString(2 * 1024 * 1024, QLatin1Char('x'))),
               precip({-41, -40}, 2))},
        {"latitudes one float step apart",
         {},
         "precip/lats.dat",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var>"),
               precip({-41, double(std::nextafter(-41.0f, 0.0f)), -39}, 2)),
         "(package members precip/lats.dat and precip/lons.dat) is too fine to be shown"},
        {"a global grid at 0.05 degrees",
         {},
         "precip/lats.dat",
         skvtest::mdFlippedByte,
         built(QStringLiteral("<var>precip</var>"),
               {{QStringLiteral("precip/lats.dat"), sktest::DoubleBytes({-89.975, -89.925, 89.975})},
                {QStringLiteral("precip/lons.dat"), sktest::DoubleBytes({-179.975, -179.925, 179.975})},
                {QStringLiteral("precip/01.dat"), sktest::IntBytes(std::vector<int32_t>(9, 100))}}),
         "is too fine to be shown: it would be drawn as 14401 by 7201 cells of 0.025 degrees, more than the "
         "33554432 cells a map can show. Grids of 0.1 degree or coarser can be shown."}};
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.Name);
        // What this row's open must keep: a row that wrongly changed it is
        // told in its own row, not in every row after it.
        const TPackageSource* source = C().GetPackageSource();
        const QString title = Form->windowTitle();
        const QImage shown[2] = {MapImage(0), MapImage(1)};
        const QString file = dir + "/" + d.Name + ".skpkg";
        if (!d.Built.empty()) {
            sktest::WriteZip(file, d.Built);
        } else if (d.Member) {
            skvtest::WriteDamagedCopy(skvtest::SamplePackage("E2.201311"), file, d.Member, d.Damage);
        } else {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ADD_FAILURE() << "cannot write " << file.toStdString() << ": "
                              << f.errorString().toStdString();
                continue;
            }
            f.write(d.Bytes);
        }
        C().SetOpenDialogRunner([&](TAppController&) {
            return TAppController::TOpenResult{file, psOffline};
        });
        boxes.clear();
        QWidget* open = Form->TitlebarLayout()->Toolbar()->Button("Open");
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QCoreApplication::processEvents();
        // Each row reports on its own: a failed check ends no more than what
        // needs it, and the rows after it still run.
        EXPECT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        if (!boxes.isEmpty()) {
            const QString& box = boxes.front();
            EXPECT_TRUE(box.startsWith("Error: ")) << box.toStdString();
            EXPECT_TRUE(box.contains(file)) << "the box names the file: " << box.toStdString();
            if (d.Member)
                EXPECT_TRUE(box.contains(d.Says ? QString::fromUtf8(d.Says)
                                                : QStringLiteral("member %1 ").arg(d.Member)))
                    << "the box names the member: " << box.toStdString();
        }
        EXPECT_EQ(C().GetPackageSource(), source);
        EXPECT_EQ(Form->windowTitle(), title);
        EXPECT_EQ(C().ViewModel().OpenedShapeFiles().Count(), 1);
        if (C().ViewModel().OpenedShapeFiles().Count() > 0)
            EXPECT_EQ(C().ViewModel().OpenedShapeFiles().Item(0), overlay);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(Raster(i), nullptr) << "panel " << i << " lost its map";
            EXPECT_NE(Panel(i).ShapeOverlay(overlay), nullptr);
            EXPECT_EQ(MapImage(i), shown[i]) << "panel " << i << " shows what it showed";
        }
    }
}

// A damaged climatology in the base-data store does not keep the forecast
// from opening: the normals' panel shows no map, and the user is told once,
// in the menu's words, without the store's path.
TEST_F(MainFormTest, ADamagedClimatologyLeavesTheForecastWithoutNormals)
{
    const QString clm = StoreDir + "/NZ/clm.skpkg";
    ASSERT_TRUE(QFile::exists(clm));
    skvtest::WriteDamagedCopy(skvtest::ClimatologyPackage(), clm, "t2m/03.dat", skvtest::mdFlippedByte);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    const QString file = skvtest::SamplePackage("E2.201311");
    C().SetOpenDialogRunner([&](TAppController&) { return TAppController::TOpenResult{file, psOffline}; });
    QWidget* open = Form->TitlebarLayout()->Toolbar()->Button("Open");
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !boxes.isEmpty(); }));
    QCoreApplication::processEvents();

    const TPackageSource* source = C().GetPackageSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ForecastFileName(), file);
    EXPECT_EQ(source->Historical(), nullptr);
    EXPECT_NE(Form->windowTitle(), "Skyrandel Viewer");
    ASSERT_EQ(Host().NumPanels(), 2);
    ASSERT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0), &Panel(1)}));
    EXPECT_NE(Raster(0), nullptr) << "the forecast shows";
    EXPECT_EQ(Raster(1), nullptr) << "no normals";
    EXPECT_FALSE(Panel(1).Footer()->Visible());

    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.front().contains("climatology of New Zealand")) << boxes.front().toStdString();
    EXPECT_TRUE(boxes.front().contains("Menu, Clear Cache")) << boxes.front().toStdString();
    EXPECT_FALSE(boxes.front().contains(StoreDir)) << boxes.front().toStdString();
    EXPECT_FALSE(boxes.front().contains("clm.skpkg")) << boxes.front().toStdString();

    // Stepping the normals' months tells nothing more.
    TForecastToolbarLayout* bar = Panel(1).Titlebar()->Toolbar();
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0), &Panel(1)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_EQ(Raster(1), nullptr);
}

// Opening a package when the country's base data are not on this computer
// (Menu, Clear Cache removed them): it opens without what they give, and the
// user is told once what is missing and what brings it, without a path of
// the program's store. Signing in alone brings nothing: the Open dialog
// downloads a country's base data when one of its forecasts is opened.
TEST_F(MainFormTest, WithoutTheBaseDataAPackageOpensAndSaysWhatIsMissing)
{
    const struct
    {
        const char* What;
        QString File;
        const char* Text;
    } cases[] = {
        {"a forecast", skvtest::SamplePackage("E2.201311"),
         "The base data of New Zealand are not on this computer, so the forecast opens without "
         "normals, boundaries and place names. Opening a forecast of New Zealand from the service's "
         "list downloads them."},
        {"a climatology", skvtest::ClimatologyPackage(),
         "The base data of New Zealand are not on this computer, so the climatology opens without "
         "boundaries and place names. Opening a forecast of New Zealand from the service's list "
         "downloads them."},
    };
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        skvtest::FillStore(StoreDir);
        Open(skvtest::SamplePackage("E1.201311"));
        ASSERT_NE(C().GetPackageSource()->BasePkg(), nullptr);
        sk::TBasePkgLocalStore(StoreDir).Clear();
        boxes.clear();
        C().SetOpenDialogRunner([&](TAppController&) {
            return TAppController::TOpenResult{c.File, psOffline};
        });
        QWidget* open = Form->TitlebarLayout()->Toolbar()->Button("Open");
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !boxes.isEmpty(); }));
        ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
        trvtest::DeliverPostedEvents();

        EXPECT_EQ(boxes, QStringList({"Base data: " + QString(c.Text)}));
        EXPECT_FALSE(boxes.join('|').contains(StoreDir));
        const TPackageSource* source = C().GetPackageSource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->DefaultPackage()->FileName(), c.File);
        EXPECT_EQ(source->BasePkg(), nullptr);
        EXPECT_EQ(C().ViewModel().PlaceNamesList().Count(), 0);
        EXPECT_EQ(Form->windowTitle().endsWith(" - New Zealand"), true) << Form->windowTitle().toStdString();
        ASSERT_GE(Host().NumPanels(), 1);
        EXPECT_NE(Raster(0), nullptr) << "the package shows";

        // Stepping the months tells nothing more.
        QTest::mouseClick(Panel(0).Titlebar()->Toolbar()->MonthNext(), Qt::LeftButton);
        ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    }
}

TEST_F(MainFormTest, VariablePickerChoosesVariablesAndDataLayers)
{
    Open(skvtest::SamplePackage("E2.201311"));
    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    QTest::mouseClick(bar->SelVariableButton(), Qt::LeftButton);
    auto* drop = dynamic_cast<TForecastVariableDropLayout*>(bar->VariableDropDown()->GetCurrentContent());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>([&] { drop->SetVars({"x"}); },
                                                                   "DropDown already setup"));
    ASSERT_EQ(drop->LayerButtons().size(), 1u);
    EXPECT_EQ(drop->LayerButtons()[0]->Caption(), "elevation");
    QTest::mouseClick(drop->LayerButtons()[0], Qt::LeftButton);
    EXPECT_EQ(Panel(0).Model()->SelectedSource(), ssDataLayer);
    EXPECT_EQ(bar->SelVariableButton()->Caption(), "elevation");
    EXPECT_EQ(bar->SelMonthButton()->Caption(), "Data layer");
    ASSERT_NE(Raster(0), nullptr);
    ExpectColourAt(0, 175.8, -39.0);
    QCoreApplication::processEvents(); // the picker that hid goes

    // A variable brings the panel back to the forecast, month kept.
    const int month = Panel(0).Model()->SelectedMonthIndex();
    QTest::mouseClick(bar->SelVariableButton(), Qt::LeftButton);
    drop = dynamic_cast<TForecastVariableDropLayout*>(bar->VariableDropDown()->GetCurrentContent());
    ASSERT_NE(drop, nullptr);
    const QStringList vars = C().GetPackageSource()->GetVars();
    const int t2m = int(vars.indexOf("t2m"));
    ASSERT_GE(t2m, 0);
    QTest::mouseClick(drop->Buttons()[size_t(t2m)], Qt::LeftButton);
    EXPECT_EQ(Panel(0).Model()->SelectedSource(), ssForecast);
    EXPECT_EQ(Panel(0).Model()->VarName(), "t2m");
    EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), month);
}

TEST_F(MainFormTest, MonthPickerListsForecastAndClimatologyMonths)
{
    for (bool withClimatology : {true, false}) {
        SCOPED_TRACE(withClimatology);
        skvtest::FillStore(StoreDir, withClimatology);
        Open(skvtest::SamplePackage("E1.201311")); // six forecast months from December
        Panel(0).Model()->SetVarName("precip");
        TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
        QTest::mouseClick(bar->SelMonthButton(), Qt::LeftButton);
        auto* drop = dynamic_cast<TForecastMonthDropLayout*>(bar->MonthDropDown()->GetCurrentContent());
        ASSERT_NE(drop, nullptr);
        ASSERT_EQ(drop->ForecastButtons().size(), 6u);
        EXPECT_EQ(drop->ForecastButtons()[0]->Caption(), "December");
        EXPECT_EQ(drop->ForecastButtons()[1]->x(), drop->ForecastButtons()[0]->x() + 110);
        EXPECT_EQ(drop->HistoricalButtons().size(), withClimatology ? 12u : 0u);
        if (withClimatology) {
            QTest::mouseClick(drop->HistoricalButtons()[6], Qt::LeftButton);
            EXPECT_EQ(Panel(0).Model()->SelectedSource(), ssHistorical);
            EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), 6);
            EXPECT_EQ(bar->SelMonthButton()->Caption(), "July");
        } else {
            QTest::mouseClick(drop->ForecastButtons()[2], Qt::LeftButton);
            EXPECT_EQ(Panel(0).Model()->SelectedMonthIndex(), 2);
            EXPECT_EQ(bar->SelMonthButton()->Caption(), "February");
        }
        QCoreApplication::processEvents();
        C().SetPackageSource(nullptr);
    }
}

TEST_F(MainFormTest, PanelsColourWithTheShippedClassLegends)
{
    Open(skvtest::SamplePackage("E2.201311"));
    ASSERT_EQ(Host().NumPanels(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Panel(i).Model()->SetVarName("precip");
        QCoreApplication::processEvents();
        gpn::TIdrisiMapLayer* layer = Raster(i);
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<gpn::IColorClassCalculator>(layer->ColorCalc()), nullptr);
        // The rainfall legend: 100 to 150 mm is green, the sea uncoloured.
        EXPECT_EQ(layer->ColorCalc()->GetColor(120.0f), qRgb(0x64, 0xB4, 0x50));
        EXPECT_EQ(layer->ColorCalc()->GetColor(-9999.0f), 0u);
        ExpectColourAt(i, 171.0, -43.5);
    }
}

// A legend the package holds is read once, as the package opens, never at a
// draw (a large one made every draw of a panel take seconds): the rainfall
// panel colours with it at every step through its months, and the package
// reads no legend meanwhile.
TEST_F(MainFormTest, APackageLegendIsReadAtOpenNotAtEveryDraw)
{
    const QString dir = trvtest::UserHome() + "/legend-asset";
    QDir().mkpath(dir);
    const QString file = dir + "/E2.201311.skpkg";
    const QRgb magenta = qRgb(255, 0, 255);
    skvtest::WritePackageWithAssets(skvtest::SamplePackage("E2.201311"), file,
                                    {{"precip.xml", skvtest::OneClassLegend(magenta)}});
    Open(file);
    ASSERT_GE(Host().NumPanels(), 1);
    Panel(0).Model()->SetVarName("precip");
    Panel(0).Model()->NotifyUpdated();
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    QStringList reads;
    C().GetPackageSource()->Forecast()->SetOnMemberRead([&](const QString& Member) { reads << Member; });
    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
        ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
        gpn::TIdrisiMapLayer* layer = Raster(0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->ColorCalc()->GetColor(50.0f), magenta);
        ExpectColourAt(0, 171.0, -43.5);
    }
    EXPECT_FALSE(reads.isEmpty()) << "the months were read";
    EXPECT_FALSE(reads.contains("assets/precip.xml")) << reads.join(", ").toStdString();
}

// A package legend that cannot colour (a gradient of one stop) is not
// used: the user hears once, at the open, which legend of which package and
// why, and the panel colours with the program's own legend at every step,
// never failing a draw.
TEST_F(MainFormTest, APackageLegendThatCannotColourIsToldOnceAndTheOwnLegendShows)
{
    const QString dir = trvtest::UserHome() + "/legend-one-stop";
    QDir().mkpath(dir);
    const QString file = dir + "/E2.201311.skpkg";
    skvtest::WritePackageWithAssets(
        skvtest::SamplePackage("E2.201311"), file,
        {{"precip.xml", "<colorCalc colorCalcType=\"GradientColorCalculator\"><defaultColor>#00000000"
                        "</defaultColor><gradient>(0.5:#FF0000FF)</gradient><minVal>0</minVal>"
                        "<maxVal>50</maxVal></colorCalc>"}});
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    Open(file);
    ASSERT_GE(Host().NumPanels(), 1);
    EXPECT_EQ(boxes, QStringList(
                         {"Legend: The legend of precip in the package \"E2.201311.skpkg\" cannot be used, "
                          "so the program's own legend is shown. Two or more color stops are required to get "
                          "gradient color\nThe maps and values are shown all the same. To see the package's "
                          "own colours, ask whoever made the package for one whose legends can be read."}));
    boxes.clear();
    Panel(0).Model()->SetVarName("precip");
    Panel(0).Model()->NotifyUpdated();
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        gpn::TIdrisiMapLayer* layer = Raster(0);
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<gpn::IColorClassCalculator>(layer->ColorCalc()), nullptr);
        EXPECT_EQ(layer->ColorCalc()->GetColor(120.0f), qRgb(0x64, 0xB4, 0x50));
        ExpectColourAt(0, 171.0, -43.5);
        QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
        ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("; ").toStdString();
}

// A package's legend colours its variable though no variable type lists it
// (sst here). Refused, the box says what the map shows instead: for a
// variable the program has no legend of, the default colours.
TEST_F(MainFormTest, APackageLegendColoursAVariableWithoutAType)
{
    const QString plain = trvtest::UserHome() + "/unknown-variable-plain.skpkg";
    skvtest::WriteUnknownVariablePackage(plain);
    const struct
    {
        const char* File;
        const char* Stops;
        bool Used;
        const char* Box;
    } cases[] = {
        {"sst-legend.skpkg", "(0:#00FF00FF),(1:#000000FF)", true, nullptr},
        {"sst-legend-refused.skpkg", "(0.5:#FF0000FF)", false,
         "Legend: The legend of sst in the package \"sst-legend-refused.skpkg\" cannot be used, so the "
         "default colours are shown. Two or more color stops are required to get gradient color\nThe maps "
         "and values are shown all the same. To see the package's own colours, ask whoever made the package "
         "for one whose legends can be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = trvtest::UserHome() + "/" + c.File;
        skvtest::WritePackageWithAssets(
            plain, file,
            {{"sst.xml",
              QByteArray("<colorCalc colorCalcType=\"GradientColorCalculator\"><defaultColor>#00000000"
                         "</defaultColor><gradient>") +
                  c.Stops + "</gradient><minVal>0</minVal><maxVal>150</maxVal></colorCalc>"}});
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
        Open(file);
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(boxes, c.Box ? QStringList(c.Box) : QStringList());
        Panel(0).Model()->SetVarName("sst");
        Panel(0).Model()->NotifyUpdated();
        ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
        gpn::TIdrisiMapLayer* layer = Raster(0);
        ASSERT_NE(layer, nullptr);
        const gpn::IBaseColorCalculatorPtr calc = layer->ColorCalc();
        if (c.Used) {
            // Green at the legend's 0, black at its 150.
            EXPECT_EQ(calc->GetColor(0.0f) | 0xFF000000u, qRgb(0, 255, 0));
            EXPECT_EQ(calc->GetColor(150.0f) | 0xFF000000u, qRgb(0, 0, 0));
        } else {
            // Red to blue over the month's range.
            const idl::TImageHeader& h = *layer->Image()->Header();
            EXPECT_EQ(calc->GetColor(h.MinValue) | 0xFF000000u, qRgb(255, 0, 0));
            EXPECT_EQ(calc->GetColor(h.MaxValue) | 0xFF000000u, qRgb(0, 0, 255));
        }
        ExpectColourAt(0, 175.8, -39.0);
        ExpectColourAt(0, 171.0, -43.5);
    }
}

TEST_F(MainFormTest, BuiltInGradientsStretchOverTheImageRange)
{
    const auto& types = sk::TSkVarTypes::Instance();
    const struct
    {
        const sk::TSkVarType* Type;
        QRgb AtMin, AtMax;
    } cases[] = {
        {types.GetVarType("t2m"), qRgb(131, 32, 242), qRgb(160, 35, 35)},
        {types.GetVarType("precip"), qRgb(128, 98, 24), qRgb(59, 144, 193)},
        {nullptr, qRgb(255, 0, 0), qRgb(0, 0, 255)},
    };
    // A gradients folder without files: the built-in gradients apply.
    TGradientsDb noFiles(trvtest::UserHome() + "/no-gradients");
    for (const auto& c : cases) {
        auto calc = TForecastPanelLayout::DefaultColorCalc(c.Type ? c.Type->ID() : "unknown", c.Type, 10, 20,
                                                           noFiles);
        EXPECT_EQ(calc->GetColor(10) | 0xFF000000u, c.AtMin);
        EXPECT_EQ(calc->GetColor(20) | 0xFF000000u, c.AtMax);
    }
}

// A package variable that no variable type lists ("sst" beside precip): a
// panel switched to it draws it red to green to blue over the month's
// range, names it and its month, and steps its months.
TEST_F(MainFormTest, AVariableWithoutATypeIsDrawnAndStepsItsMonths)
{
    ASSERT_EQ(sk::TSkVarTypes::Instance().GetVarType("sst"), nullptr);
    const QString file = trvtest::UserHome() + "/unknown-variable.skpkg";
    skvtest::WriteUnknownVariablePackage(file);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text;
        return uint32_t(trv::IDOK);
    });
    Open(file);
    ASSERT_NE(C().GetPackageSource(), nullptr);
    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    ASSERT_EQ(Panel(0).Model()->VarName(), "precip");
    QTest::mouseClick(bar->SelVarNext(), Qt::LeftButton);
    ASSERT_EQ(Panel(0).Model()->VarName(), "sst");
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    EXPECT_EQ(bar->SelVariableButton()->Caption(), "sst");
    const int first = skvtest::HeaderMonth(Panel(0));
    EXPECT_EQ(first, 12) << bar->SelMonthButton()->Caption().toStdString();
    ASSERT_NE(Raster(0), nullptr) << "no map";
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), first));
    EXPECT_TRUE(Panel(0).Footer()->Visible()) << "no legend";
    EXPECT_EQ(Panel(0).Footer()->MapTitle()->Text(), "sst");
    // Red at the month's lowest value, blue at its highest.
    const idl::TImageHeader& h = *Raster(0)->Image()->Header();
    ASSERT_LT(h.MinValue, h.MaxValue);
    EXPECT_EQ(Raster(0)->ColorCalc()->GetColor(h.MinValue) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(Raster(0)->ColorCalc()->GetColor(h.MaxValue) | 0xFF000000u, qRgb(0, 0, 255));
    ExpectColourAt(0, 175.8, -39.0);
    ExpectColourAt(0, 171.0, -43.5);

    const QImage before = MapImage(0);
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
    EXPECT_EQ(skvtest::HeaderMonth(Panel(0)), 1) << bar->SelMonthButton()->Caption().toStdString();
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), 1));
    EXPECT_NE(MapImage(0), before) << "the month's map is drawn";
    ExpectColourAt(0, 175.8, -39.0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

// Beside a forecast of "sst", which the climatology lacks, the normals
// panel's picker offers only what the normals hold (the forecast panel's
// offers both); what it offers shows a map, and its variable arrows step on.
TEST_F(MainFormTest, ANormalsPanelOffersOnlyWhatTheNormalsHold)
{
    const QString file = trvtest::UserHome() + "/normals-unknown-variable.skpkg";
    skvtest::WriteUnknownVariablePackage(file);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    Open(file);
    ASSERT_EQ(Host().NumPanels(), 2);
    ASSERT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    const sk::TSkVarType* precip = sk::TSkVarTypes::Instance().GetVarType("precip");
    ASSERT_NE(precip, nullptr);
    auto offered = [&](int I) {
        TForecastToolbarLayout* bar = Panel(I).Titlebar()->Toolbar();
        QTest::mouseClick(bar->SelVariableButton(), Qt::LeftButton);
        auto* drop = dynamic_cast<TForecastVariableDropLayout*>(bar->VariableDropDown()->GetCurrentContent());
        QStringList captions;
        if (drop)
            for (const TAppButton* b : drop->Buttons())
                captions << b->Caption();
        return std::make_pair(drop, captions);
    };
    EXPECT_EQ(offered(0).second, QStringList({precip->Name(), "sst"}));
    Panel(0).Titlebar()->Toolbar()->VariableDropDown()->Hide();
    QCoreApplication::processEvents();

    TForecastToolbarLayout* bar = Panel(1).Titlebar()->Toolbar();
    const auto [drop, captions] = offered(1);
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(captions, QStringList({precip->Name()}));
    QTest::mouseClick(drop->Buttons()[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    auto expectMap = [&] {
        ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
        EXPECT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
        EXPECT_NE(Raster(1), nullptr) << "no map";
        EXPECT_NE(bar->SelMonthButton()->Caption(), "Select month");
        EXPECT_TRUE(Panel(1).Footer()->Visible()) << "no legend";
    };
    expectMap();
    EXPECT_EQ(Panel(1).Model()->VarName(), "precip");
    for (TIconButtonGroupItem* arrow : {bar->SelVarNext(), bar->SelVarBack()}) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        expectMap();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(MainFormTest, CopyTakesTheSelectionOrTheWholeMap)
{
    Open(skvtest::SamplePackage("E2.201311"));
    gpn::TGeoPaneControl& map = *Panel(0).Map();
    gpn::TSelectionMapLayer* sel = map.SpecialSelectionLayer();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(TAppController::MapImageForCopy(map).size(), map.size());
    const gpn::TMapPoint a = map.Viewport()->PointToMapPoint(gpn::TMapPoint(10, 20));
    const gpn::TMapPoint b = map.Viewport()->PointToMapPoint(gpn::TMapPoint(110, 70));
    sel->SetTopLeft(a);
    sel->SetBottomRight(b);
    sel->SetEnabled(true);
    EXPECT_EQ(TAppController::MapImageForCopy(map).size(), QSize(100, 50));
    sel->SetBottomRight(map.Viewport()->PointToMapPoint(gpn::TMapPoint(10, 70))); // no width
    EXPECT_EQ(TAppController::MapImageForCopy(map).size(), map.size());
}

// The cursor's crosshair and a selection's frame mark the screen only: the
// image copied and exported holds the map beneath them.
TEST_F(MainFormTest, CopyLeavesTheCrosshairAndTheSelectionFrameOut)
{
    Open(skvtest::SamplePackage("E2.201311"));
    gpn::TGeoPaneControl& map = *Panel(0).Map();
    QTest::mouseMove(&map, QPoint(60, 60));
    ASSERT_TRUE(map.ShowCrosshair());
    const QImage atFirst = TAppController::MapImageForCopy(map);
    QTest::mouseMove(&map, QPoint(200, 150));
    const QImage atSecond = TAppController::MapImageForCopy(map);
    const QRect around(190, 140, 21, 21);
    EXPECT_NE(trvtest::Grab(map).copy(around).convertToFormat(QImage::Format_RGB32),
              atSecond.copy(around).convertToFormat(QImage::Format_RGB32))
        << "the screen shows the crosshair where the copy does not";
    EXPECT_EQ(atFirst, atSecond) << "no crosshair in either copy";
    EXPECT_TRUE(map.ShowCrosshair()) << "the screen keeps it";

    C().SetMapTool(mptSelection);
    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseMove(&map, QPoint(140, 90));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(140, 90));
    ASSERT_TRUE(map.SpecialSelectionLayer()->Enabled());
    const QImage part = TAppController::MapImageForCopy(map);
    ASSERT_EQ(part.size(), QSize(100, 60));
    EXPECT_EQ(part, atSecond.copy(40, 30, 100, 60)) << "no dotted frame along the part's edges";
    EXPECT_TRUE(map.SpecialSelectionLayer()->Enabled()) << "the selection stays for the next copy";
}

// Copy image and Export image take the map the user last worked with,
// though the places list or a values window has the focus now; once that map
// is no longer shown they say what to do and leave the clipboard alone.
TEST_F(MainFormTest, CopyAndExportTakeTheMapLastWorkedWith)
{
    QTest::mouseClick(Form->TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar"), Qt::LeftButton);
    Open(skvtest::SamplePackage("E2.201311"));
    TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
    db.Clear(); // the saved places of an earlier run
    auto place = std::make_unique<TPlace>(&db);
    place->SetName("Farm");
    place->SetCountryCode("NZ");
    place->SetLatitude(-41.0);
    place->SetLongitude(175.0);
    db.Add(std::move(place));
    QListWidget* places = Form->Sidebar()->PlacesLayout()->PlaceList();
    ASSERT_EQ(places->count(), 1);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    const QString file = trvtest::UserHome() + "/last-map.png";
    int fileDialogs = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        ++fileDialogs;
        dynamic_cast<QFileDialog&>(Dialog).selectFile(file);
        return int(QDialog::Accepted);
    });
    const auto clickButton = [&](const char* Hint) {
        QWidget* button = Form->TitlebarLayout()->Toolbar()->Button(Hint);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    const auto clickMap = [&](int I) {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
    };
    const auto clickPlace = [&] {
        QTest::mouseClick(places->viewport(), Qt::LeftButton, {},
                          places->visualItemRect(places->item(0)).center());
        ASSERT_EQ(dynamic_cast<gpn::TGeoPaneControl*>(QApplication::focusWidget()), nullptr);
    };
    const auto rgb = [](const QImage& I) { return I.convertToFormat(QImage::Format_RGB32); };
    const auto imageOf = [&](int I) { return rgb(TAppController::MapImageForCopy(*Panel(I).Map())); };
    ASSERT_NE(imageOf(0), imageOf(1)) << "the panels must tell apart";
    const auto expectCopyAndExportOf = [&](int I) {
        QFile::remove(file);
        QApplication::clipboard()->clear();
        clickButton("Copy image");
        EXPECT_TRUE(rgb(QApplication::clipboard()->image()) == imageOf(I))
            << "the clipboard holds another image";
        clickButton("Export image");
        EXPECT_TRUE(rgb(QImage(file)) == imageOf(I)) << "the file holds another image";
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    };

    {
        SCOPED_TRACE("a place clicked after the map");
        clickMap(1);
        clickPlace();
        expectCopyAndExportOf(1);
    }
    {
        SCOPED_TRACE("a values window in front");
        C().SetMapTool(mptInfo);
        clickMap(0);
        C().SetMapTool(mptSelect);
        QWidget* values = nullptr;
        for (QObject* child : Form->children())
            if (auto* w = dynamic_cast<TInfoPopupForm*>(child))
                values = w;
        ASSERT_NE(values, nullptr);
        values->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(values));
        expectCopyAndExportOf(0);
        values->close();
    }
    {
        SCOPED_TRACE("the map worked with is hidden");
        clickMap(1);
        clickPlace();
        C().SetNumPanels(1);
        ASSERT_FALSE(Host().AllPanels().at(1)->Map()->isVisible());
        const int dialogsBefore = fileDialogs;
        QImage held(3, 3, QImage::Format_RGB32);
        held.fill(Qt::blue);
        QApplication::clipboard()->setImage(held);
        clickButton("Copy image");
        clickButton("Export image");
        EXPECT_EQ(boxes,
                  QStringList({"Copy image: Click the map you want to copy, then choose Copy image again.",
                               "Export image: Click the map you want to export, then choose Export image "
                               "again."}));
        EXPECT_TRUE(rgb(QApplication::clipboard()->image()) == held) << "the clipboard changed";
        EXPECT_EQ(fileDialogs, dialogsBefore);
    }
}

TEST_F(MainFormTest, ClearSwitchEmptiesTheCachesOnce)
{
    Form.reset();
    sk::TBasePkgLocalStore store(StoreDir);
    ASSERT_TRUE(store.HasData("NZ"));
    TAppConfig::SetClearCacheOnStartup(true);
    TAppConfig::SaveConfig();
    TMainForm::TOptions o;
    o.BasePkgStoreDir = StoreDir;
    o.Params = QStringList();
    o.CheckForUpdate = false;
    Form = std::make_unique<TMainForm>(o);
    EXPECT_FALSE(store.HasData("NZ"));
    TAppConfig::LoadConfig();
    EXPECT_FALSE(TAppConfig::ClearCacheOnStartup());

    skvtest::FillStore(StoreDir);
    // One copy runs at a time: each start follows the end of the one before.
    Form.reset();
    Form = std::make_unique<TMainForm>(o);
    EXPECT_TRUE(store.HasData("NZ")) << "not cleared again";
    o.Params = QStringList({"-CLEAR"});
    Form.reset();
    Form = std::make_unique<TMainForm>(o);
    EXPECT_FALSE(store.HasData("NZ")) << "the switch in any case";
}

// Menu, Forecast info on a computer without a web browser: the user is told,
// with the page's address.
TEST_F(MainFormTest, ForecastInfoWithoutABrowserSaysWhichPageDidNotOpen)
{
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + "|" + R.Text;
        return uint32_t(trv::IDOK);
    });
    QList<QUrl> handed;
    trv::TDesktopUrlOpenerScope noBrowser([&](const QUrl& Url) {
        handed << Url;
        return false;
    });
    TMainTitlebarLayout* bar = Form->TitlebarLayout();
    QTest::mouseClick(bar->MenuButton(), Qt::LeftButton, {}, bar->MenuButton()->rect().center());
    ASSERT_TRUE(bar->MenuDropDown()->IsVisible());
    QWidget* item = bar->MainMenu()->Button("Forecast info");
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    const QString page = TAppConfig::InstallSettings().WebLink("AnomaliesHelp");
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(handed, QList<QUrl>({QUrl(page)}));
    EXPECT_EQ(boxes, QStringList({"Web page|No web browser could be started to show this page:\n" + page}));
}

// Menu, Forecast info where the desktop's opener starts but fails (xdg-open
// without a browser set up; here a stand-in that exits 3): the box comes
// once the opener has answered.
TEST_F(MainFormTest, ForecastInfoWhereTheOpenerFailsSaysWhichPageDidNotOpen)
{
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + "|" + R.Text;
        return uint32_t(trv::IDOK);
    });
    const QString dir = trvtest::UserHome() + "/mainform-opener";
    trvtest::WriteScript(dir, "xdg-open", "exit 3");
    trv::TDesktopOpener opener;
    opener.SetSearchPath({dir});
    opener.SetWait(std::chrono::hours(1));
    trv::TDesktopUrlOpenerScope desktop(opener);
    TMainTitlebarLayout* bar = Form->TitlebarLayout();
    QTest::mouseClick(bar->MenuButton(), Qt::LeftButton, {}, bar->MenuButton()->rect().center());
    ASSERT_TRUE(bar->MenuDropDown()->IsVisible());
    QWidget* item = bar->MainMenu()->Button("Forecast info");
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !boxes.isEmpty(); }));
    const QString page = TAppConfig::InstallSettings().WebLink("AnomaliesHelp");
    EXPECT_EQ(boxes, QStringList({"Web page|No web browser could be started to show this page:\n" + page}));
}

TEST_F(MainFormTest, PlaceNamesLieAboveTheRasterAndShowOnRequest)
{
    Open(skvtest::SamplePackage("E2.201311"));
    size_t expected = 0;
    for (const auto& item : C().ViewModel().PlaceNamesList().Items())
        expected += item->Pins().Pins().size();
    ASSERT_GT(expected, 0u) << "the sample base data has towns and peaks";
    for (int i = 0; i < 2; ++i) {
        auto& layers = Panel(i).LayerManager()->GetLayers();
        ASSERT_EQ(layers.Count(), 3);
        EXPECT_NE(dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)), nullptr);
        EXPECT_EQ(layers.Items(2)->LayerName(), "My Places");
        auto* names = dynamic_cast<gpn::TPinMapLayer*>(layers.Items(1));
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->LayerName(), "Place Names");
        EXPECT_EQ(names->Pins().size(), expected);
        EXPECT_FALSE(names->IsVisible());
    }
    const QImage without = MapImage(0);
    QTest::mouseClick(Form->TitlebarLayout()->PlaceNamesButton(), Qt::LeftButton);
    EXPECT_TRUE(C().ViewModel().ShowPlaceNames());
    EXPECT_TRUE(Panel(1).LayerManager()->GetLayers().Items(1)->IsVisible());
    EXPECT_NE(MapImage(0), without) << "the names are drawn";
    // A month step replaces the raster and keeps the names on top.
    C().MoveMonthBy(1, Panel(0).Model());
    EXPECT_EQ(Panel(0).LayerManager()->GetLayers().Items(1)->LayerName(), "Place Names");
    EXPECT_EQ(Panel(0).LayerManager()->GetLayers().Count(), 3);
}

} // namespace

// Start-up reads the saved places; a file that does not read leaves the list
// empty and the window still opens.
TEST_F(MainFormTest, StartUpLoadsTheSavedPlacesAndSurvivesABrokenFile)
{
    const QString file = TAppConfig::GetPlacesFileName();
    TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
    db.Clear(); // the saved places of an earlier test
    auto place = std::make_unique<TPlace>(&db);
    place->SetName(QStringLiteral("Nelson"));
    place->SetLatitude(-41.27);
    place->SetLongitude(173.28);
    place->SetCountryCode(QStringLiteral("NZ"));
    db.Add(std::move(place));
    C().ViewModel().SavePlacesDb();
    ASSERT_TRUE(QFile::exists(file));

    TMainForm::TOptions o = skvtest::TestFormOptions(StoreDir);
    Form.reset();
    Form = std::make_unique<TMainForm>(o);
    ASSERT_TRUE(Form->Created());
    ASSERT_EQ(C().ViewModel().MyPlacesDb().Count(), 1);
    EXPECT_EQ(C().ViewModel().MyPlacesDb().Item(0)->Name(), QStringLiteral("Nelson"));

    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<MyPlaces><Place");
    }
    Form.reset();
    Form = std::make_unique<TMainForm>(o);
    EXPECT_TRUE(Form->Created());
    EXPECT_EQ(C().ViewModel().MyPlacesDb().Count(), 0);
    Form.reset();
    QFile::remove(file);
}

// Whatever a file read at start raises (a document the XML step refuses, a
// failed allocation, an error of no known kind), the window opens, the file
// stays as it was, and one box at start names it, says why and names the copy
// the first save keeps; that save says nothing more.
TEST_F(MainFormTest, AFileNotReadAtStartIsToldOnceAndKeptAsItIs)
{
    const QString placesFile = TAppConfig::GetPlacesFileName();
    const QString settingsFile = TAppConfig::GetConfigFileName();
    const struct
    {
        const char* Name;
        QString File;
        QString What;
        QByteArray Sound;
    } files[] = {
        {"places", placesFile, "places",
         R"(<placesDb><place name="Nelson" lat="-41.27" lon="173.28" countryCode="NZ" color="0" group=""/></placesDb>)"},
        {"settings", settingsFile, "settings",
         "<config><shownGettingStarted>true</shownGettingStarted></config>"},
    };
    const QByteArray refused = R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e "x">]><r>&e;</r>)";
    const struct
    {
        const char* Name;
        bool Refused;
        std::function<void()> Raise;
        QString Why; // empty: the XML step's words
    } faults[] = {
        {"a document the XML step refuses", true, {}, {}},
        {"an allocation that fails", false, [] { throw std::bad_alloc(); },
         "reading it needs more memory than there is"},
        {"an error of no known kind", false, [] { throw 42; }, "an unknown error"},
    };
    const auto contents = [](const QString& File) {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    for (const auto& file : files)
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(file.Name) + ", " + fault.Name);
            Form.reset();
            const QString backup = file.File.chopped(4) + QStringLiteral("-backup.xml");
            for (const QString& f : {placesFile, settingsFile, backup})
                QFile::remove(f);
            const QByteArray bytes = fault.Refused ? refused : file.Sound;
            WriteUserFile(file.File, bytes);
            QStringList boxes;
            trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
            TMainForm::TOptions o = skvtest::TestFormOptions(StoreDir);
            o.WhileReadingUserFile = [&](const QString& Name) {
                if (Name == file.File && fault.Raise)
                    fault.Raise();
            };
            Form = std::make_unique<TMainForm>(o);
            ASSERT_TRUE(Form->Created());
            Form->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(contents(file.File), bytes);
            ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
            // Named once, though the reader's own words name it too.
            EXPECT_EQ(boxes[0].count(file.File), 1) << boxes[0].toStdString();
            if (fault.Why.isEmpty())
                EXPECT_TRUE(
                    boxes[0].startsWith(QStringLiteral("Skyrandel Viewer: Your %1 could not all be read "
                                                       "from \"%2\" (")
                                            .arg(file.What, file.File)))
                    << boxes[0].toStdString();
            else
                EXPECT_EQ(boxes[0],
                          QStringLiteral("Skyrandel Viewer: Your %1 could not all be read from \"%2\" "
                                         "(%3). The file is left as it is, and a copy of it is kept "
                                         "as \"%4\" before it is next saved.")
                              .arg(file.What, file.File, fault.Why, backup));
            // Shown once: another show of the window says nothing more.
            Form->hide();
            Form->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.size(), 1);
            EXPECT_EQ(contents(file.File), bytes);
            // Nor does the save that keeps the copy the box named.
            if (file.File == placesFile) {
                TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
                auto place = std::make_unique<TPlace>(&db);
                place->SetName(QStringLiteral("Saved"));
                place->SetCountryCode(QStringLiteral("NZ"));
                db.Add(std::move(place));
            } else
                TAppConfig::SaveConfig();
            EXPECT_EQ(contents(backup), bytes);
            EXPECT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
            Form.reset();
        }
    for (const QString& f : {placesFile, settingsFile, placesFile.chopped(4) + QStringLiteral("-backup.xml"),
                             settingsFile.chopped(4) + QStringLiteral("-backup.xml")})
        QFile::remove(f);
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// A places file of 25,000 places without attributes starts as any other:
// its one box says how many were skipped and names the first few, where it
// listed them all (a label Qt lays out whole took seconds to show).
TEST_F(MainFormTest, ManyRefusedPlacesAreToldInOneShortBoxAtStart)
{
    const QString placesFile = TAppConfig::GetPlacesFileName();
    const QString backup = placesFile.chopped(4) + QStringLiteral("-backup.xml");
    Form.reset();
    QFile::remove(backup);
    WriteUserFile(placesFile, "<placesDb>" + QByteArray("<place/>").repeated(25000) + "</placesDb>");
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    StartShown();
    EXPECT_EQ(
        boxes,
        QStringList(QStringLiteral(
                        "Skyrandel Viewer: Your places could not all be read from \"%1\" (25000 places were "
                        "skipped; the first 3: place 1: Invalid Place Node; place 2: Invalid Place Node; "
                        "place 3: Invalid Place Node). The file is left as it is, and a copy of it is kept "
                        "as \"%2\" before it is next saved.")
                        .arg(placesFile, backup)));
    Form.reset();
    QFile::remove(placesFile);
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// The start's box comes before the Getting Started slides of a first start:
// the slides' timer waits while the box is up (a modal box runs events, so
// the slides would otherwise open over it) and runs once it is answered.
TEST_F(MainFormTest, TheSlidesOfAFirstStartWaitForTheStartBox)
{
    Form.reset();
    const QString settingsFile = TAppConfig::GetConfigFileName();
    WriteUserFile(settingsFile, "<notTheSettings/>");
    std::vector<bool> slidesWaitingDuringBox;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest&) {
        slidesWaitingDuringBox.push_back(Form->GettingStartedTimer().isActive());
        return uint32_t(trv::IDOK);
    });
    TMainForm::TOptions o = skvtest::TestFormOptions(StoreDir);
    o.ShowGettingStarted = true;
    Form = std::make_unique<TMainForm>(o);
    ASSERT_TRUE(Form->Created());
    EXPECT_TRUE(Form->GettingStartedTimer().isActive());
    Form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(slidesWaitingDuringBox.size(), 1u);
    EXPECT_FALSE(slidesWaitingDuringBox[0]) << "the slides' timer ran while the box was up";
    EXPECT_TRUE(Form->GettingStartedTimer().isActive());
    Form.reset();
    QFile::remove(settingsFile);
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// A per-user folder that cannot be written: the window opens and says once
// what will be saved. A read-only folder holds no lock file: told with the
// system's reason, the places and settings wait for it. A folder only its
// owner may enter keeps its mode, read-only as it is; one that cannot be
// made (its parent read-only, or a full disk) leaves the base data to a
// temporary folder for the run, and nothing is saved until it can be made;
// the words say why it cannot. Either way the copy takes the lock by itself
// once it can, before any save.
TEST_F(MainFormTest, AFolderThatCannotBeWrittenStartsAndSaysWhatWillBeSaved)
{
    const QString dir = TAppConfig::GetPrivateDir();
    const QString parent = QFileInfo(dir).absolutePath();
    const QString aside = dir + ".aside";
    const QFile::Permissions ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions ownerRead = QFile::ReadOwner | QFile::ExeOwner;
    const QString unsaved = QStringLiteral("Skyrandel Viewer: Your folder \"%1\" cannot be written (%2). "
                                           "Skyrandel Viewer runs, but downloaded data is kept only until it "
                                           "closes, and your places and settings are not saved while the "
                                           "folder cannot be written.");
    const QString cannotMake = QStringLiteral("Cannot create the folder \"%1\". %2");
    enum THow
    {
        FolderReadOnly,
        ParentReadOnly,
        DiskFull, // of the parent, the folder not there yet
    };
    const struct
    {
        const char* Name;
        THow How;
        QString Told;
        // A setting changed meanwhile is in the file once the folder takes it.
        bool ChangesASetting;
    } cases[] = {
        {"the folder read-only", FolderReadOnly,
         "Skyrandel Viewer: " + TUserSession::LockNotMadeText(dir + "/Skyrandel Viewer.lock",
                                                              QString::fromLocal8Bit(std::strerror(EACCES))),
         false},
        {"a folder that cannot be made", ParentReadOnly,
         unsaved.arg(dir, cannotMake.arg(dir, QString::fromLocal8Bit(std::strerror(EACCES)))), false},
        {"a setting changed while the folder cannot be made", ParentReadOnly,
         unsaved.arg(dir, cannotMake.arg(dir, QString::fromLocal8Bit(std::strerror(EACCES)))), true},
        {"a folder that cannot be made on a full disk", DiskFull,
         unsaved.arg(dir, cannotMake.arg(dir, QString::fromLocal8Bit(std::strerror(ENOSPC)))), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form.reset();
        ASSERT_TRUE(QDir().mkpath(dir));
        // Only a save of this run can put a setting there.
        QFile::remove(dir + "/config.xml");
        const bool made = c.How != FolderReadOnly;
        if (made)
            ASSERT_TRUE(QDir().rename(dir, aside));
        const QString locked = c.How == FolderReadOnly ? dir : parent;
        if (c.How != DiskFull)
            ASSERT_TRUE(QFile::setPermissions(locked, ownerRead));
        std::optional<trvtest::TFullDisk> full;
        if (c.How == DiskFull)
            full.emplace(parent, 0);
        const auto restore = qScopeGuard([&] {
            full.reset();
            QFile::setPermissions(locked, ownerAll);
            if (made)
                QDir().rename(aside, dir);
        });
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
        TMainForm::TOptions o = skvtest::TestFormOptions(made ? QString() : StoreDir);
        o.RetryInterval = std::chrono::milliseconds(10);
        // The modes bind until the folder is made writable below, so the
        // retries before that find it as the start did, whenever they run.
        std::optional<trvtest::TFileModeScope> modesBind(std::in_place);
        ASSERT_TRUE(modesBind->Active()) << modesBind->Error().toStdString();
        Form = std::make_unique<TMainForm>(o);
        ASSERT_TRUE(Form->Created());
        Form->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_EQ(boxes[0], c.Told);
        EXPECT_FALSE(QFileInfo::exists(dir) && made);
        if (c.How != DiskFull)
            EXPECT_EQ(QFile::permissions(locked) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                      ownerRead);
        if (c.ChangesASetting) {
            // As closing the Getting Started slides does.
            TAppConfig::SetShownGettingStarted(true);
            EXPECT_EQ(Form->Session().SaveSettings(), QString()) << "told at the start";
            EXPECT_TRUE(TAppConfig::ConfigUnsaved());
        }
        // Once the folder can be made, the copy takes the lock by itself, so
        // a second copy started then is refused.
        ASSERT_TRUE(Form->Session().RetryTimer().isActive());
        EXPECT_FALSE(Form->Session().InstanceLock()->IsLocked());
        full.reset();
        ASSERT_TRUE(QFile::setPermissions(locked, ownerAll));
        if (made)
            ASSERT_TRUE(QDir().rename(aside, dir));
        modesBind.reset();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Form->Session().InstanceLock()->IsLocked(); }));
        EXPECT_FALSE(Form->Session().RetryTimer().isActive());
        if (c.ChangesASetting) {
            // Saved by the retry that took the lock: the file says so.
            EXPECT_FALSE(TAppConfig::ConfigUnsaved());
            TAppConfig::SetShownGettingStarted(false);
            TAppConfig::LoadConfig();
            EXPECT_TRUE(TAppConfig::ShownGettingStarted());
            QFile::remove(TAppConfig::GetConfigFileName());
            TAppConfig::LoadConfig();
        }
        Form.reset();
    }
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// Only the download cache's or the base data's own folder cannot be made (a
// file of its name in the per-user folder): the start says what is not kept
// and that the places and settings are saved, and they are. A per-user folder
// that cannot be made itself (a read-only file system) keeps its own words,
// and then they are not saved.
TEST_F(MainFormTest, AStoreFolderThatCannotBeMadeSaysWhatIsNotKept)
{
    const QString dir = TAppConfig::GetPrivateDir();
    const QString settingsFile = TAppConfig::GetConfigFileName();
    const QString placesFile = TAppConfig::GetPlacesFileName();
    const QString notADir = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    const struct
    {
        const char* Name;
        // The file put where a folder should be; none for the per-user
        // folder out of reach.
        QString InTheWay;
        QString Told;
        bool Saved;
    } cases[] = {
        {"the download cache", dir + "/DownloadCache",
         QStringLiteral("Skyrandel Viewer cannot keep downloaded forecasts in your folder (Cannot create the "
                        "folder \"%1/DownloadCache\". %2). It runs, but a forecast you download is kept only "
                        "until it closes and is downloaded again the next time. Your places and settings are "
                        "saved as usual.")
             .arg(dir, notADir),
         true},
        {"the base data", dir + "/BasePkgLocalStore",
         QStringLiteral(
             "Skyrandel Viewer cannot keep base data (normals, boundaries and place names) in your "
             "folder (Cannot create the folder \"%1/BasePkgLocalStore\". %2). It runs, but the base "
             "data it fetches are kept only until it closes and are fetched again the next time. "
             "Your places and settings are saved as usual.")
             .arg(dir, notADir),
         true},
        {"the per-user folder", QString(),
         QStringLiteral(
             "Your folder \"%1\" cannot be written (Cannot create the folder \"%1\". %2). Skyrandel "
             "Viewer runs, but downloaded data is kept only until it closes, and your places and "
             "settings are not saved while the folder cannot be written.")
             .arg(dir, QString::fromLocal8Bit(std::strerror(EACCES))),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form.reset();
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        std::optional<skvtest::TUserFolderOutOfReach> outOfReach;
        if (c.InTheWay.isEmpty()) {
            outOfReach.emplace();
            ASSERT_TRUE(outOfReach->Error().isEmpty()) << outOfReach->Error().toStdString();
        } else {
            WriteUserFile(c.InTheWay, "not a folder");
        }
        const auto restore = qScopeGuard([&] {
            Form.reset();
            outOfReach.reset();
            QDir(dir).removeRecursively();
            TAppConfig::LoadConfig();
        });
        std::vector<trv::TMsgBoxRequest> boxes;
        trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
            boxes.push_back(R);
            return uint32_t(trv::IDOK);
        });
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(QString()));
        ASSERT_TRUE(Form->Created());
        Form->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Title, QStringLiteral("Skyrandel Viewer"));
        EXPECT_EQ(boxes[0].Text, c.Told);
        // What the words say of the places and settings holds.
        TAppConfig::SetShownGettingStarted(true);
        Form->Session().SaveSettings();
        EXPECT_EQ(TAppConfig::ConfigUnsaved(), !c.Saved);
        EXPECT_EQ(QFileInfo(settingsFile).isFile(), c.Saved);
        skvtest::AddSamplePlace(C().ViewModel().MyPlacesDb());
        EXPECT_EQ(C().ViewModel().PlacesUnsaved(), !c.Saved);
        EXPECT_EQ(QFileInfo(placesFile).isFile(), c.Saved);
        trvtest::DeliverPostedEvents();
    }
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// A per-user folder that is there, with places and base data, but cannot be
// entered or read: the start says so once, with the system's reason, and
// says nothing of what follows from it (no lock file, no places, a forecast
// that opens without base data that may well be there). Its places file is
// left as it was.
TEST_F(MainFormTest, AFolderThatCannotBeReadIsToldOnceWithTheSystemsReason)
{
    Form.reset();
    const QString dir = TAppConfig::GetPrivateDir();
    const QString parent = QFileInfo(dir).absolutePath();
    const QString placesFile = dir + "/MyPlaces.xml";
    const QFile::Permissions ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QByteArray places =
        R"(<placesDb><place name="Nelson" lat="-41.27" lon="173.28" countryCode="NZ" color="0" group=""/>)"
        "</placesDb>";
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteUserFile(placesFile, places);
    skvtest::FillStore(dir + "/BasePkgLocalStore");
    const auto removeFixture = qScopeGuard([&] {
        QFile::remove(placesFile);
        QDir(dir + "/BasePkgLocalStore").removeRecursively();
    });
    const struct
    {
        const char* Name;
        bool Parent; // else the folder itself
    } cases[] = {
        {"the folder cannot be entered", false},
        {"its parent cannot be searched", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString locked = c.Parent ? parent : dir;
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
        const auto restore = qScopeGuard([&] {
            Form.reset();
            QFile::setPermissions(locked, ownerAll);
        });
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
        {
            const trvtest::TFileModeScope modesBind;
            ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
            Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(QString()));
        }
        ASSERT_TRUE(Form->Created());
        Form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes, QStringList({QStringLiteral("Skyrandel Viewer: Your folder \"%1\" cannot be read "
                                                     "(Permission denied). Skyrandel Viewer runs without the "
                                                     "places, settings and downloaded data it holds, and "
                                                     "nothing you change will be saved.")
                                          .arg(dir)}));
        EXPECT_EQ(C().ViewModel().MyPlacesDb().Count(), 0);

        boxes.clear();
        Open(skvtest::SamplePackage("E2.201311"));
        ASSERT_TRUE(skvtest::WaitForPanelImages(Host().Panels()));
        trvtest::DeliverPostedEvents();
        EXPECT_NE(Raster(0), nullptr);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    }
    QFile kept(placesFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), places);
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// A per-user folder the program did not make (mode 0755) whose mode cannot
// be changed, as on a read-only file system: the places and settings it
// holds are read all the same and the places list shows them; the start's
// one box says in the system's words why nothing will be saved there, and a
// change of the places is not written into it.
TEST_F(MainFormTest, AFolderThatCannotBeRestrictedStillGivesItsPlacesAndSettings)
{
    Form.reset();
    const QString dir = TAppConfig::GetPrivateDir();
    const QString placesFile = dir + "/MyPlaces.xml";
    const QString settingsFile = TAppConfig::GetConfigFileName();
    const QByteArray places =
        R"(<placesDb><place name="Nelson" lat="-41.27" lon="173.28" countryCode="NZ" color="0" group=""/>)"
        "</placesDb>";
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteUserFile(placesFile, places);
    WriteUserFile(settingsFile, "<config><shownGettingStarted>true</shownGettingStarted></config>");
    TAppConfig::SetShownGettingStarted(false);
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther));
    {
        const auto restore = qScopeGuard([&] {
            Form.reset();
            QFile::remove(placesFile);
            QFile::remove(settingsFile);
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QStringList refused;
        const TAppConfig::TFolderModeScope readOnly([&](const QString& Dir) {
            refused << Dir;
            return QStringLiteral("Read-only file system");
        });
        std::vector<trv::TMsgBoxRequest> boxes;
        trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
            boxes.push_back(R);
            return uint32_t(trv::IDOK);
        });
        StartShown();
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_EQ(refused.front(), dir);
        const QString refusedWhy =
            QStringLiteral("Cannot restrict the folder \"%1\" to its owner: Read-only file system").arg(dir);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QStringLiteral("Your folder \"%1\" cannot be written (%2). Skyrandel Viewer "
                                                "runs, but downloaded data is kept only until it closes, and "
                                                "your places and settings are not saved while the folder "
                                                "cannot be written.")
                                     .arg(dir, refusedWhy));
        EXPECT_TRUE(TAppConfig::ShownGettingStarted()) << "the settings were not read";
        Open(skvtest::SamplePackage("E2.201311"));
        const TPlacesSidebarLayout& list = *Form->Sidebar()->PlacesLayout();
        ASSERT_EQ(list.PlaceList()->count(), 1);
        ASSERT_EQ(list.PlaceIndex().size(), 1u);
        EXPECT_EQ(list.PlaceIndex()[0]->Name(), "Nelson");

        boxes.clear();
        skvtest::AddSamplePlace(C().ViewModel().MyPlacesDb());
        QFile kept(placesFile);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), places);
        trvtest::DeliverPostedEvents();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, "Your places could not be saved.");
        EXPECT_EQ(boxes[0].Detail, refusedWhy);
    }
    Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
}

// The per-user folder out of reach (a read-only file system), and the start
// Clear Cache asked for: the box says the caches could not be cleared, and
// the toolbar's Open still opens its dialog, whose Browse opens a package of
// this computer.
TEST_F(MainFormTest, AFolderOutOfReachStillOpensAPackageAndSaysTheCachesWereNotCleared)
{
    Form.reset();
    const skvtest::TUserFolderOutOfReach outOfReach;
    ASSERT_TRUE(outOfReach.Error().isEmpty()) << outOfReach.Error().toStdString();
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    TMainForm::TOptions o = skvtest::TestFormOptions(QString());
    o.Params = QStringList{"-clear"};
    Form = std::make_unique<TMainForm>(o);
    ASSERT_TRUE(Form->Created());
    Form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    const QString notCleared =
        QStringLiteral(
            "Skyrandel Viewer could not clear the download caches: Cannot create the folder \"%1\". "
            "Permission denied")
            .arg(outOfReach.Folder());
    EXPECT_TRUE(boxes[0].endsWith("\n\n" + notCleared)) << boxes[0].toStdString();
    boxes.clear();

    const QString picked = skvtest::SamplePackage("E1.201311");
    int openDialogs = 0, fileDialogs = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        if (auto* files = dynamic_cast<QFileDialog*>(&Dialog)) {
            ++fileDialogs;
            files->selectFile(picked);
            return int(QDialog::Accepted);
        }
        auto* open = dynamic_cast<TOpenForm*>(&Dialog);
        if (!open) {
            ADD_FAILURE() << "an unexpected dialog " << Dialog.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        ++openDialogs;
        open->show();
        QWidget* browse = open->DialogButtons()->LeftButtons().front();
        QTest::mouseClick(browse, Qt::LeftButton, {}, browse->rect().center());
        EXPECT_TRUE(trvtest::PumpUntil([&] { return open->result() != 0 || !boxes.empty(); }));
        open->hide();
        return open->result();
    });
    QWidget* openButton = Form->TitlebarLayout()->Toolbar()->Button("Open");
    QTest::mouseClick(openButton, Qt::LeftButton, {}, openButton->rect().center());
    EXPECT_TRUE(boxes.empty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(openDialogs, 1);
    EXPECT_EQ(fileDialogs, 1);
    ASSERT_NE(C().ViewModel().PackageSource(), nullptr);
    EXPECT_EQ(C().ViewModel().PackageSource()->ForecastFileName(), picked);
    EXPECT_NE(Raster(0), nullptr);
}

// A second copy started on the same per-user folders while the first runs
// is refused in words: each would write its own places over the other's.
// A restart (Clear Cache starts the program with "-delay") waits for the
// copy it replaces to end and then runs, with the places that copy saved.
TEST_F(MainFormTest, ASecondCopyIsRefusedAndARestartWaitsForTheFirst)
{
    std::vector<trv::TMsgBoxRequest> boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes.push_back(R);
        return uint32_t(trv::IDOK);
    });
    TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
    const auto addPlace = [](TMyPlacesDatabase& Db, const QString& Name) {
        auto place = std::make_unique<TPlace>(&Db);
        place->SetName(Name);
        place->SetCountryCode(QStringLiteral("NZ"));
        Db.Add(std::move(place));
    };
    addPlace(db, QStringLiteral("First"));

    TMainForm::TOptions o = skvtest::TestFormOptions(StoreDir);
    {
        TMainForm second(o);
        EXPECT_FALSE(second.Created());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Title, QStringLiteral("Skyrandel Viewer"));
        EXPECT_EQ(boxes[0].Text, QStringLiteral("Skyrandel Viewer is already running.\n\n"
                                                "Please use the window that is open: a second copy "
                                                "would write over its places and settings."));
    }
    // The first copy's places stay its own, and saved.
    addPlace(db, QStringLiteral("Second"));
    {
        TMyPlacesDatabase saved;
        saved.LoadFromFile(TAppConfig::GetPlacesFileName());
        ASSERT_EQ(saved.Count(), 2);
        EXPECT_EQ(saved.Item(1)->Name(), QStringLiteral("Second"));
    }

    // The restart finds the first copy still running and waits; the first
    // ends while it waits.
    o.Params = QStringList({"-delay"});
    int waits = 0;
    o.WhileAnotherCopyRuns = [&] {
        ++waits;
        Form.reset();
    };
    std::unique_ptr<TMainForm> restarted = std::make_unique<TMainForm>(o);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().Text.toStdString();
    ASSERT_TRUE(restarted->Created());
    TMyPlacesDatabase& again = restarted->Controller()->ViewModel().MyPlacesDb();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Item(1)->Name(), QStringLiteral("Second"));
    again.Clear();
    Form = std::move(restarted);
}

// A lock file that names another computer while a copy still holds it (a
// shared home, that computer's copy running): the question comes, and
// whatever the answer this start ends only after saying why, and logs it.
// The window of this test holds the lock; its file is made to name another
// computer.
TEST_F(MainFormTest, ALockStillHeldOnAnotherComputerIsToldBeforeTheStartEnds)
{
    const QString lockFile = TAppConfig::GetPrivateDir() + QStringLiteral("/Skyrandel Viewer.lock");
    // Written in place: the window's lock on the file stays.
    ASSERT_TRUE(skvtest::NameAnotherComputer(lockFile, "old-laptop"));
    const QString question =
        QStringLiteral("Skyrandel Viewer: The lock file \"%1\" was left by a copy of Skyrandel Viewer on the "
                       "computer \"old-laptop\".\n\nIf no copy of the program is running there with your "
                       "files, this one can take the lock over. Start anyway?")
            .arg(lockFile);
    const QString stillRuns =
        QStringLiteral("Skyrandel Viewer: Skyrandel Viewer is still running on the computer \"old-laptop\" "
                       "with your files: it still holds the lock file \"%1\".\n\nPlease close it there, "
                       "then start Skyrandel Viewer here again. This copy ends now.")
            .arg(lockFile);
    const struct
    {
        const char* Name;
        uint32_t Answer;
        QStringList Boxes;
    } cases[] = {
        {"taken over", trv::IDYES, {question, stillRuns}},
        {"kept", trv::IDNO, {question}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
            boxes << R.Title + ": " + R.Text;
            return (R.Flags & 0x0F) == trv::MB_YESNO ? c.Answer : uint32_t(trv::IDOK);
        });
        const trvtest::TWarningCapture log;
        TMainForm second(skvtest::TestFormOptions(StoreDir));
        EXPECT_FALSE(second.Created());
        EXPECT_EQ(boxes, c.Boxes);
        EXPECT_TRUE(log.Text().contains(
            QStringLiteral(
                "Not started: another copy holds the lock file \"%1\" on the computer \"old-laptop\".")
                .arg(lockFile)))
            << log.Text().toStdString();
        TInstanceLock other;
        EXPECT_FALSE(other.TryLock()) << "the window still holds the lock";
    }
}

// What a removed overlay took goes back when it goes, though it is less than
// the heap keeps by itself: a shapefile of 9.7 MB drawn on both panels, then
// deleted in the LAYERS list. Its shapes are many blocks below what the
// program made after them; once they are freed, a trim finds nothing more to
// give back. The overlay's renders run through the test's own executor, so
// nothing but the entry and the panels' layers holds the shapes when it goes.
// Under the program's heap policy, in a process of its own.
TEST_F(MainFormTest, WhatARemovedOverlayTookGoesBackWhenItGoes)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    QWidget* sidebar = Form->TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar");
    QTest::mouseClick(sidebar, Qt::LeftButton);
    Open(skvtest::SamplePackage("E2.201311"));
    const QString dir = trvtest::UserHome() + "/removed-overlay";
    QDir().mkpath(dir);
    {
        // 1,000 lines of 600 points zigzagging across New Zealand.
        std::vector<trvtest::TTestShapeRecord> lines(1000);
        for (size_t l = 0; l < lines.size(); ++l) {
            trvtest::TTestShapePart part;
            for (int p = 0; p < 600; ++p)
                part.push_back({168.0 + 9.0 * p / 600, -46.0 + 0.01 * double(l) + (p % 2) * 0.05});
            lines[l] = {part};
        }
        trvtest::WriteTestShapeFile(dir + "/lines", trvtest::tstPolyLine, lines);
    }
    trv::ReleaseFreeMemory(); // what the test took to write the file
    ASSERT_GT(QFileInfo(dir + "/lines.shp").size(), 9'500'000);
    TOpenedShpFile* overlay = C().ViewModel().OpenedShapeFiles().Open(dir + "/lines.shp", "Lines", "WGS84",
                                                                      trv::TColor(0x0000FF)); // red
    const auto renders = std::make_shared<trvtest::TManualExecutor>();
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Panel(i).ShapeOverlay(overlay), nullptr);
        Panel(i).ShapeOverlay(overlay)->SetRenderExecutor(renders);
        MapImage(i); // the paint starts the overlay's render
    }
    EXPECT_EQ(renders->RunAll(), 2);
    trvtest::DeliverPostedEvents();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(DrawsRed(i)) << i;
    const std::weak_ptr<const trv::TShpFile> shapes = overlay->SharedShpFile();

    TLayersSidebarLayout& layers = *Form->Sidebar()->LayersLayout();
    QTest::mouseClick(layers.LayerList(), Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseClick(layers.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(C().ViewModel().OpenedShapeFiles().Count(), 0);
    EXPECT_TRUE(shapes.expired());
    const int64_t removed = trvtest::ResidentBytes();
    trv::ReleaseFreeMemory();
    EXPECT_LT(removed - trvtest::ResidentBytes(), int64_t(2) << 20);
}

// What an export took goes back when it ends, though it is less than the
// heap keeps by itself: here the save dialog, while open, draws through a
// bitmap of 12 MB. Once the image is written, a trim finds nothing more to
// give back. Under the program's heap policy, in a process of its own.
TEST_F(MainFormTest, WhatAnExportTookGoesBackWhenItEnds)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    Open(skvtest::SamplePackage("E2.201311"));
    const QString file = trvtest::UserHome() + "/export.png";
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        QImage drawing(2000, 1500, QImage::Format_ARGB32);
        drawing.fill(Qt::white);
        Dialog.render(&drawing);
        dynamic_cast<QFileDialog&>(Dialog).selectFile(file);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Panel(0).Map(), Qt::LeftButton); // the map to export
    C().ExportImage();
    EXPECT_FALSE(QImage(file).isNull());
    const int64_t exported = trvtest::ResidentBytes();
    trv::ReleaseFreeMemory();
    EXPECT_LT(exported - trvtest::ResidentBytes(), int64_t(2) << 20);
}

// Proxy settings the program does not read whole are told once, at start,
// beside the other files of the start; a web request's read of them and a
// second show of the window say nothing more. The file stays as it is until
// the Proxy settings dialog's OK, which first keeps it beside it.
TEST_F(MainFormTest, AProxyFileNotReadIsToldOnceAtStartAndKeptUntilTheDialogSavesIt)
{
    Form.reset();
    const QString file = trv::TProxySettings().FileName();
    ASSERT_FALSE(file.isEmpty());
    const QString backup = QFileInfo(file).absolutePath() + "/Proxy Settings-backup.xml";
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(file);
        QFile::remove(backup);
    });
    // A port typed by hand with a blank in it.
    const QByteArray bytes =
        "<?xml version=\"1.0\"?>\n<proxy-settings enabled=\"-1\"><server>corp.proxy</server>"
        "<port>80 80</port><username>me</username></proxy-settings>\n";
    const auto contents = [](const QString& File) {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    WriteUserFile(file, bytes);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
    StartShown();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith(
        QStringLiteral("Skyrandel Viewer: Your proxy settings could not all be read from \"%1\" (")
            .arg(file)))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("its port \"80 80\" is not a whole number")) << boxes[0].toStdString();

    trv::THttpProxyParams request;
    trv::TProxySettings::ApplyTo(request);
    EXPECT_EQ(request.ProxyServer, "corp.proxy") << "what was read before the fault is used";
    Form->hide();
    Form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_EQ(contents(file), bytes);
    EXPECT_FALSE(QFile::exists(backup));

    int shown = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        auto& editor = dynamic_cast<trw::TProxyEditor&>(Dialog);
        ++shown;
        editor.show();
        EXPECT_TRUE(editor.ProxyEnabledBox()->isChecked());
        EXPECT_EQ(editor.ServerEdit()->text(), "corp.proxy");
        editor.PortEdit()->clear();
        QTest::keyClicks(editor.PortEdit(), "8080");
        QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
        return editor.result();
    });
    ClickMenuItem("Proxy settings");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(contents(backup), bytes);
    EXPECT_EQ(boxes.size(), 1) << "the start told it; the save tells nothing more\n"
                               << boxes.join("\n").toStdString();
    const trv::TProxySettings saved;
    EXPECT_EQ(saved.UnreadText(), QString());
    EXPECT_EQ(saved.Port(), 8080);
    EXPECT_EQ(saved.Server(), "corp.proxy");
}

// A named pipe or a link at the per-user key's name, with the proxy on and a
// password saved: the window comes and the user is told to enter the
// password again, saying what is at the key's name. The proxy dialog's save
// then keeps that aside, says so, and makes a new key in the Keys folder;
// nothing is ever written through the link.
TEST_F(MainFormTest, ANamedPipeOrALinkAtTheKeysNameIsToldAtStartAndSetAsideAtASave)
{
    Form.reset();
    const QString file = trv::TProxySettings().FileName();
    const QString key = trv::TUserDataProtection::KeyFileName();
    const QString keys = QFileInfo(key).absolutePath();
    const QString aside = keys + "/user-backup.key";
    const QString elsewhere = trvtest::UserHome() + "/elsewhere";
    const QString goodKey = elsewhere + "/good.key";
    const QString nowhere = elsewhere + "/nowhere/user.key";
    const QByteArray goodBytes(32, 'g');
    const auto clear = [&] {
        QFile::remove(file);
        for (const QString& name : {key, aside})
            ::unlink(QFile::encodeName(name).constData());
        QDir(elsewhere).removeRecursively();
    };
    const auto cleanUp = qScopeGuard(clear);
    const auto linkTo = [&](const QString& Target) {
        ASSERT_EQ(::symlink(QFile::encodeName(Target).constData(), QFile::encodeName(key).constData()), 0);
    };
    const auto bytesOf = [](const QString& File) {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const struct
    {
        const char* What;
        std::function<void()> Put;
        QString Why;
        // What is at the key's name, or kept aside, is what was put there,
        // and whatever a link leads to is as it was.
        std::function<void(const QString& At)> Untouched;
    } cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0); },
         "a named pipe",
         [](const QString& At) {
             struct stat st
             {
             };
             ASSERT_EQ(::lstat(QFile::encodeName(At).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"a link to a good key",
         [&] {
             ASSERT_TRUE(QDir().mkpath(elsewhere));
             WriteUserFile(goodKey, goodBytes);
             ASSERT_TRUE(QFile::setPermissions(goodKey, QFile::ReadOwner | QFile::WriteOwner));
             linkTo(goodKey);
         },
         "a symbolic link",
         [&](const QString& At) {
             EXPECT_EQ(QFileInfo(At).symLinkTarget(), goodKey);
             EXPECT_EQ(bytesOf(goodKey), goodBytes);
             EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                       QStringList{"good.key"});
         }},
        {"a link to /dev/zero", [&] { linkTo("/dev/zero"); }, "a symbolic link",
         [](const QString& At) {
             EXPECT_EQ(QFileInfo(At).symLinkTarget(), "/dev/zero");
             EXPECT_TRUE(QFileInfo("/dev/zero").exists());
         }},
        {"a link to nowhere", [&] { linkTo(nowhere); }, "a symbolic link",
         [&](const QString& At) {
             EXPECT_EQ(QFileInfo(At).symLinkTarget(), nowhere);
             EXPECT_FALSE(QFileInfo::exists(QFileInfo(nowhere).absolutePath()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        clear();
        {
            trv::TProxySettings saved;
            saved.SetEnabled(true);
            saved.SetServer("corp.proxy");
            saved.SetPort(8080);
            saved.SetUsername("me");
            saved.SetPassword("pw");
            saved.Save();
        }
        ASSERT_TRUE(QFile::remove(key));
        c.Put();
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
        StartShown();
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(boxes,
                  QStringList{QStringLiteral("Skyrandel Viewer: Your saved proxy password must be entered "
                                             "again in the proxy settings: the per-user key \"%1\" "
                                             "cannot be used (%2).")
                                  .arg(key, c.Why)});
        c.Untouched(key);

        boxes.clear();
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            auto& editor = dynamic_cast<trw::TProxyEditor&>(Dialog);
            editor.show();
            QTest::keyClicks(editor.PasswordEdit(), "entered again");
            QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
            return editor.result();
        });
        ClickMenuItem("Proxy settings");
        EXPECT_EQ(boxes,
                  QStringList{QStringLiteral("Proxy: The per-user key \"%1\" could not be used (%2). It "
                                             "is kept as \"%3\", and a new key is made.")
                                  .arg(key, c.Why, aside)});
        c.Untouched(aside);
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(key).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_size, 32);
        EXPECT_EQ(trv::TProxySettings().Password(), "entered again");
        Form.reset();
    }
}

// A proxy password saved with a key that was set aside is told at start as
// to be entered again, while the proxy is used; never sent as it is stored.
TEST_F(MainFormTest, AProxyPasswordItsKeyNoLongerOpensIsToldAtStart)
{
    Form.reset();
    const QString file = trv::TProxySettings().FileName();
    const QString key = trv::TUserDataProtection::KeyFileName();
    const QString aside = QFileInfo(key).absolutePath() + "/user-backup.key";
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(file);
        QFile::remove(aside);
    });
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "proxy on" : "proxy off");
        {
            trv::TProxySettings saved;
            saved.SetEnabled(enabled);
            saved.SetServer("corp.proxy");
            saved.SetPort(8080);
            saved.SetUsername("me");
            saved.SetPassword("pw");
            saved.Save();
        }
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(key, aside));
        trv::TUserDataProtection::ProtectText("a new key"); // made in its place
        QStringList boxes;
        trv::TMsgBoxPresenterScope presenter(CollectBoxes(boxes));
        StartShown();
        if (enabled)
            EXPECT_EQ(boxes, QStringList{QStringLiteral(
                                             "Skyrandel Viewer: Your saved proxy password must be entered "
                                             "again in the proxy settings: it was protected with another "
                                             "per-user key than \"%1\" (one set aside, or another user's).")
                                             .arg(key)});
        else
            EXPECT_EQ(boxes, QStringList());
        trv::THttpProxyParams request;
        trv::TProxySettings::ApplyTo(request);
        EXPECT_EQ(request.ProxyPassword, QString());
        Form.reset();
    }
}
