// The main window and the report window on screens smaller than the sizes
// they ask for: they fit the screen's available area and the controls a
// user needs (Menu, the maps with their legends, the Layers list, the
// places' Report, the report's Close) can be reached and clicked.

#include "TestScreens.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvDialogLayouts.h"
#include "skvDropDown.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainForm.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvOpenForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPlacesSidebarLayout.h"
#include "skvReportDisplayOptionsLayout.h"
#include "skvReportEnlargeForm.h"
#include "skvReportForm.h"
#include "skvReportLayout.h"
#include "skvSidebarLayout.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace skv;

namespace {

class SmallScreenTest : public ::testing::TestWithParam<trvtest::TScreenSetup>
{
protected:
    // The main window shown with the sample forecast open, its sidebar
    // shown, a shapefile overlay in the Layers list and a place of the
    // forecast's country.
    void OpenMainWindow()
    {
        NoBoxes.emplace([](const trv::TMsgBoxRequest&) { return uint32_t(trv::IDOK); });
        skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/small-screen-store", Form);
        if (HasFatalFailure())
            return;

        const QString dir = trvtest::UserHome() + "/small-screen-line";
        QDir().mkpath(dir);
        trvtest::WriteTestShapeFile(dir + "/line", trvtest::tstPolyLine,
                                    {{{{172.0, -43.0}, {176.0, -39.0}}}});
        Overlay = Form->Controller()->ViewModel().OpenedShapeFiles().Open(dir + "/line.shp", "Line", "WGS84",
                                                                          trv::TColor(0x0000FF));
        skvtest::AddSamplePlace(Form->Controller()->ViewModel().MyPlacesDb());
        QCoreApplication::processEvents();
    }

    // Boxes are answered OK while the window lives, its end included.
    std::optional<trv::TMsgBoxPresenterScope> NoBoxes;
    std::unique_ptr<TMainForm> Form;
    TOpenedShpFile* Overlay = nullptr;
};

TEST_P(SmallScreenTest, TheMainWindowFitsAndItsControlsCanBeClicked)
{
    if (trvtest::RanOnScreen(GetParam()))
        return;
    OpenMainWindow();
    if (HasFatalFailure())
        return;
    trvtest::ExpectFitsScreen(*Form);
    trvtest::SaveShot(*Form, "main-window");

    // Every shown map, and so the legend and the value under the cursor at
    // its foot, lies on the screen.
    for (int i = 0; i < Form->ForecastHost()->NumPanels(); ++i)
        trvtest::ExpectReachable(*Form->ForecastHost()->Panels().at(size_t(i))->Map());

    TLayersSidebarLayout* layers = Form->Sidebar()->LayersLayout();
    trvtest::ExpectReachable(*layers->LayerList());
    QTest::mouseClick(layers->LayerList(), Qt::LeftButton, {},
                      TLayersSidebarLayout::ItemCheckBoxRect().center());
    EXPECT_FALSE(Overlay->Visible()) << "the Layers list's check box takes the click";
    EXPECT_EQ(layers->SelectedRow(), 0);

    TMainTitlebarLayout* bar = Form->TitlebarLayout();
    trvtest::ExpectReachable(*bar->MenuButton());
    QTest::mouseClick(bar->MenuButton(), Qt::LeftButton, {}, bar->MenuButton()->rect().center());
    ASSERT_TRUE(trvtest::PumpUntil([&] { return bar->MainMenu()->isVisible(); }));
    bar->MenuDropDown()->Hide();

    Form->showMaximized();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Form->isMaximized(); }));
    trvtest::ExpectFitsScreen(*Form);
    trvtest::ExpectReachable(*bar->MenuButton());
}

// The places' Report opens the report window, which fits the screen and
// closes with its Close.
TEST_P(SmallScreenTest, TheReportWindowFitsAndClosesWithItsClose)
{
    if (trvtest::RanOnScreen(GetParam()))
        return;
    OpenMainWindow();
    if (HasFatalFailure())
        return;
    bool shown = false;
    trv::TModalDialogRunnerScope runner([&](QDialog& D) {
        auto* report = dynamic_cast<TReportForm*>(&D);
        if (!report)
            return int(QDialog::Rejected);
        shown = true;
        report->show();
        EXPECT_TRUE(trvtest::WaitForWindowExposed(report));
        EXPECT_TRUE(trvtest::PumpUntil([&] { return !report->ReportModelThread(); }));
        trvtest::ExpectFitsScreen(*report);
        // A variable picked: its charts share the room left.
        const std::vector<TListToggleButton*>& variables = report->Report()->Options()->Buttons();
        EXPECT_FALSE(variables.empty());
        if (!variables.empty()) {
            trvtest::ExpectReachable(*variables.front());
            QTest::mouseClick(variables.front(), Qt::LeftButton, {}, variables.front()->rect().center());
            EXPECT_TRUE(report->Report()->ForecastView()->isVisible());
        }
        trvtest::SaveShot(*report, "report-window");
        const std::vector<TAppButton*>& right = report->DialogButtons()->RightButtons();
        EXPECT_EQ(right.size(), 1u);
        if (right.empty())
            return int(QDialog::Rejected);
        TAppButton* close = right.front();
        trvtest::ExpectReachable(*close);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        EXPECT_FALSE(report->isVisible()) << "Close closes the report";
        return report->result();
    });
    TIconButtonGroupItem* reportButton = Form->Sidebar()->PlacesLayout()->ReportButton();
    trvtest::ExpectReachable(*reportButton);
    QTest::mouseClick(reportButton, Qt::LeftButton, {}, reportButton->rect().center());
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenTest, ::testing::ValuesIn(trvtest::SmallScreens));

// The Open dialog and the enlarged chart on a screen smaller than the sizes
// they ask for (637 x 536 and 690 x 502): they shrink to it, frame included.
TEST(SmallScreenDialogs, TheOpenDialogAndTheEnlargedChartFitAScreenSmallerThanThem)
{
    if (trvtest::RanOnScreen({640, 480, 1.0}))
        return;
    const QString dir = trvtest::UserHome() + "/small-screen-dialogs";
    skvtest::TTestController controller(dir + "/store");
    TOpenForm::TOptions o;
    o.ServiceBaseUrl = QStringLiteral("http://127.0.0.1:9");
    o.DownloadCacheDir = dir + "/cache";
    o.SavedLoginFileName = dir + "/sinfo.dat";
    TOpenForm open(nullptr, &controller, o);
    open.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&open));
    trvtest::ExpectFitsScreen(open);

    TReportEnlargeForm chart(nullptr, nullptr);
    chart.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&chart));
    trvtest::ExpectFitsScreen(chart);
}

} // namespace
