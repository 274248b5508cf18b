#include "trvWindowUtils.h"

#include "TestScreens.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

using namespace trv;

namespace {

struct FitCase
{
    const char* Name;
    QRect Geometry;
    QSize Minimum;
    QMargins Frame;
    QRect Area;
    QRect ExpectedGeometry;
    QSize ExpectedMinimum;
};

class FitWindow : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitWindow, KeepsWhatFitsAndShrinksAndMovesOnlyWhatDoesNot)
{
    const FitCase& c = GetParam();
    const TWindowFit fit = FitWindowToArea(c.Geometry, c.Minimum, c.Frame, c.Area);
    EXPECT_EQ(fit.Geometry, c.ExpectedGeometry);
    EXPECT_EQ(fit.MinimumSize, c.ExpectedMinimum);
    EXPECT_TRUE(c.Area.contains(fit.Geometry.marginsAdded(c.Frame)));
}

// A title bar of 30 pixels and borders of 1; a taskbar of 40 at the bottom.
const QMargins TitledFrame(1, 30, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, FitWindow,
    ::testing::Values(FitCase{"Fits", QRect(100, 50, 849, 638), QSize(0, 0), TitledFrame,
                              QRect(0, 0, 1920, 1040), QRect(100, 50, 849, 638), QSize(0, 0)},
                      FitCase{"MinimumTallerThanTheWorkArea", QRect(90, 10, 1100, 700), QSize(1100, 700),
                              TitledFrame, QRect(0, 0, 1280, 680), QRect(90, 30, 1100, 649),
                              QSize(1100, 649)},
                      FitCase{"ScaledScreenSmallerBothWays", QRect(0, 0, 1100, 700), QSize(1100, 700),
                              QMargins(), QRect(0, 0, 1092, 614), QRect(0, 0, 1092, 614), QSize(1092, 614)},
                      FitCase{"OverTheRightAndBottomEdgesMovesBackOnlySoFar", QRect(1000, 600, 400, 300),
                              QSize(200, 100), TitledFrame, QRect(0, 0, 1280, 680), QRect(879, 379, 400, 300),
                              QSize(200, 100)},
                      FitCase{"SecondScreenWithATopTaskbar", QRect(0, 0, 849, 638), QSize(0, 0), TitledFrame,
                              QRect(1920, 40, 1366, 728), QRect(1921, 70, 849, 638), QSize(0, 0)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class SmallScreen : public ::testing::TestWithParam<trvtest::TScreenSetup>
{
};

// A window asking for more than the screen holds shows whole, shown again
// after the user enlarged it shows whole again, and maximises to the screen.
TEST_P(SmallScreen, AWindowFitsTheScreenItIsShownOn)
{
    if (trvtest::RanOnScreen(GetParam()))
        return;
    QDialog window;
    window.setWindowTitle("big");
    window.setMinimumSize(1100, 700);
    window.resize(1100, 700);
    FitToScreen(window);
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    trvtest::ExpectFitsScreen(window);
    // The minimum, too, fits with the frame: maximising and restoring work.
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(window.minimumWidth() + window.frameGeometry().width() - window.width(), area.width());
    EXPECT_LE(window.minimumHeight() + window.frameGeometry().height() - window.height(), area.height());

    window.hide();
    window.resize(2000, 2000);
    window.move(-50, -50);
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    trvtest::ExpectFitsScreen(window);

    window.showMaximized();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return window.isMaximized(); }));
    trvtest::ExpectFitsScreen(window);
}

// The ways a window leaves its place on the screen for a while, and what
// shows it is there (Gone) and back again (Back).
struct TAwayAndBack
{
    const char* Name;
    void (*Away)(QWidget&);
    bool (*Gone)(const QWidget&);
    bool (*Back)(const QWidget&);
};

const TAwayAndBack AwaysAndBacks[] = {
    {"full screen", [](QWidget& W) { W.showFullScreen(); },
     [](const QWidget& W) { return W.isFullScreen() && W.geometry() == W.screen()->geometry(); },
     [](const QWidget& W) { return !W.isFullScreen() && W.geometry() != W.screen()->geometry(); }},
    {"minimised", [](QWidget& W) { W.showMinimized(); }, [](const QWidget& W) { return W.isMinimized(); },
     [](const QWidget& W) { return !W.isMinimized() && W.isVisible(); }},
};

// A window put partly off the screen after it showed comes back from full
// screen or minimised where it was put: the fit is for the first frame after
// a show, not for what the window system gives back.
TEST_P(SmallScreen, AWindowComesBackWhereItWasPut)
{
    if (trvtest::RanOnScreen(GetParam()))
        return;
    QDialog window;
    window.setWindowTitle("put");
    window.resize(600, 400);
    FitToScreen(window);
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    for (const TAwayAndBack& way : AwaysAndBacks) {
        SCOPED_TRACE(way.Name);
        window.setGeometry(area.right() - 400, area.bottom() - 300, 500, 350);
        const QRect put = window.geometry();
        ASSERT_FALSE(area.contains(window.frameGeometry()));
        way.Away(window);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return way.Gone(window); }));
        window.showNormal();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return way.Back(window); }));
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(window.geometry(), put);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::ValuesIn(trvtest::SmallScreens));

} // namespace
