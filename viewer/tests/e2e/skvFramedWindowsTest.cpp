// The program's windows on small and scaled screens as a user meets them: a
// real X server of the screen's size with a window manager that frames every
// window (title bar, sides, foot). Each window, frame included, lies inside
// the screen when it first shows, its buttons whole; the main window's
// minimum leaves room for its frame, it maximises into the screen, and once
// the user moved it partly off the screen it comes back there from
// maximised. What is checked is the frame the X server holds, not what Qt
// believes. Shots of the whole screen go to build/framed-screenshots, one
// folder per screen.

#include "TestScreens.h"
#include "TestSupport.h"
#include "TestXServer.h"
#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvGettingStarted.h"
#include "skvMainForm.h"
#include "skvPlacesSidebarLayout.h"
#include "skvReportForm.h"
#include "skvSidebarLayout.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"
#include "trvMessageBoxForm.h"
#include "trwColorChooserDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace skv;
using trvtest::AskWindowManager;
using trvtest::XAtom;
using trvtest::XConnection;
using trvtest::XOuterWindow;
using trvtest::XServerGeometry;
using trvtest::XViewable;

namespace {

// How long a framed window may take to come inside the screen: far beyond
// the fraction of a second the window manager and the fit take on a loaded
// machine, yet short enough that a run where windows stay outside ends
// with their failures inside CTest's limit.
constexpr std::chrono::milliseconds SettleLimit = std::chrono::seconds(30);

std::string Text(const QRect& R)
{
    return QString::asprintf("%d,%d %dx%d", R.x(), R.y(), R.width(), R.height()).toStdString();
}

// Window's frame on the X server.
QRect ServerFrame(const QWidget& Window)
{
    return XServerGeometry(XOuterWindow(Window));
}

bool Framed(const QWidget& Window)
{
    return XOuterWindow(Window) != xcb_window_t(Window.winId());
}

QScreen& ScreenOf(const QWidget& Window)
{
    return Window.screen() ? *Window.screen() : *QGuiApplication::primaryScreen();
}

// The screen's available area in device pixels.
QRect DeviceArea(const QWidget& Window)
{
    const QScreen& screen = ScreenOf(Window);
    const QRect area = screen.availableGeometry();
    const double scale = screen.devicePixelRatio();
    const auto device = [scale](int V) { return int(std::nearbyint(V * scale)); };
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data;
    return QRect(device(area.x()), device(area.y()), device(area.width()), device(area.height()))
        .intersected(QRect(0, 0, root->width_in_pixels, root->height_in_pixels));
}

// The frame the window manager says it puts around Window
// (_NET_FRAME_EXTENTS), in device pixels; none before it says.
QMargins ServerFrameExtents(const QWidget& Window)
{
    xcb_connection_t* c = XConnection();
    const xcb_atom_t extents = XAtom("_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return QMargins();
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(Window.winId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QMargins frame;
    if (p && p->format == 32 && xcb_get_property_value_length(p) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p));
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    std::free(p);
    return frame;
}

// The window manager has answered the last move or resize: the frame on the
// server lies around the window as the window manager says, and Qt has the
// window where the server has it, to within rounding. (Qt's frame is not
// compared: the widget's copy of it can stay out of date.)
bool Settled(const QWidget& Window)
{
    const double scale = ScreenOf(Window).devicePixelRatio();
    const QRect qt = Window.geometry();
    const QRect server = XServerGeometry(xcb_window_t(Window.winId()));
    if (ServerFrame(Window) != server.marginsAdded(ServerFrameExtents(Window)))
        return false;
    const int slack = int(std::ceil(scale)) + 1;
    return std::abs(qt.left() * scale - server.left()) <= slack &&
           std::abs(qt.top() * scale - server.top()) <= slack &&
           std::abs((qt.right() + 1) * scale - (server.right() + 1)) <= slack &&
           std::abs((qt.bottom() + 1) * scale - (server.bottom() + 1)) <= slack;
}

// The room Window's frame takes on the server (its width and height beyond
// the window's), in the screen's logical pixels, rounded up.
QSize ServerFrameRoom(const QWidget& Window)
{
    const double scale = ScreenOf(Window).devicePixelRatio();
    const QSize extra = ServerFrame(Window).size() - XServerGeometry(xcb_window_t(Window.winId())).size();
    return QSize(int(std::ceil(extra.width() / scale)), int(std::ceil(extra.height() / scale)));
}

// Waits until the window manager framed Window and the frame settled inside
// the screen (or the limit passed), then checks the frame on the server.
void ExpectFramedInsideScreen(const QWidget& Window)
{
    const std::string name = Window.metaObject()->className();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Framed(Window); })) << name << " was never framed";
    trvtest::PumpUntil([&] { return Settled(Window) && DeviceArea(Window).contains(ServerFrame(Window)); },
                       SettleLimit);
    EXPECT_TRUE(DeviceArea(Window).contains(ServerFrame(Window)))
        << name << ": frame " << Text(ServerFrame(Window))
        << " (device pixels) outside the screen's available " << Text(DeviceArea(Window))
        << "; Qt has the window at " << Text(Window.geometry());
}

constexpr uint32_t FromTheUser = 2;

// The user drags Window's title bar and a corner until its frame lies at
// Frame (device pixels).
void UserMovesAndResizes(const QWidget& Window, const QRect& Frame)
{
    const QMargins extents = ServerFrameExtents(Window);
    // The window's own top left corner is placed; x, y, width and height are given.
    constexpr uint32_t Static = 10;
    constexpr uint32_t AllGiven = 0xF << 8;
    AskWindowManager(Window, "_NET_MOVERESIZE_WINDOW",
                     {Static | AllGiven | FromTheUser << 12, uint32_t(Frame.x() + extents.left()),
                      uint32_t(Frame.y() + extents.top()),
                      uint32_t(Frame.width() - extents.left() - extents.right()),
                      uint32_t(Frame.height() - extents.top() - extents.bottom())});
}

// The user double-clicks Window's title bar, or clicks its maximise button.
void UserSetsMaximised(const QWidget& Window, bool Maximised)
{
    AskWindowManager(Window, "_NET_WM_STATE",
                     {Maximised ? 1u : 0u, XAtom("_NET_WM_STATE_MAXIMIZED_VERT"),
                      XAtom("_NET_WM_STATE_MAXIMIZED_HORZ"), FromTheUser, 0});
}

// The whole screen as a user sees it, frames included.
void ScreenShot(const char* Name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    const QString dir = QStringLiteral(FORECASTDESK_FRAMED_SHOTS) +
                        QString::asprintf("/%dx%d-at-%s", size.width(), size.height(),
                                          qPrintable(QString::number(screen->devicePixelRatio())));
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png");
    // Painted now, over what a window closed or moved away left on the
    // screen: the grab reads the screen after what this connection drew.
    trvtest::DeliverPostedEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    EXPECT_TRUE(screen->grabWindow(0).save(file)) << file.toStdString();
}

// Shows a dialog of the main window as the program does, checks that it
// fits with its frame and that Buttons lie whole on the screen, and closes it.
void CheckDialog(QDialog& Dialog, const std::vector<QWidget*>& Buttons, const char* ShotName)
{
    Dialog.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Dialog));
    ExpectFramedInsideScreen(Dialog);
    for (QWidget* button : Buttons)
        trvtest::ExpectReachable(*button);
    ScreenShot(ShotName);
    // Gone from the screen, frame and all, before the next shot.
    const xcb_window_t outer = XOuterWindow(Dialog);
    Dialog.close();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_TRUE(trvtest::PumpUntil([&] { return !XViewable(outer); })) << "the frame stays on the screen";
}

class FramedWindowsTest : public ::testing::TestWithParam<trvtest::TScreenSetup>
{
protected:
    // Shows the main window (Form) as a user meets it: a forecast open, the
    // sidebar out.
    void ShowMainForm()
    {
        ASSERT_NE(XConnection(), nullptr) << "not on an X server";
        skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/framed-store", Form);
    }

    trv::TMsgBoxPresenterScope NoBoxes{[](const trv::TMsgBoxRequest&) { return uint32_t(trv::IDOK); }};
    std::unique_ptr<TMainForm> Form;
};

TEST_P(FramedWindowsTest, EveryWindowLiesWithItsFrameOnTheScreen)
{
    if (trvtest::RanOnFramedScreen(GetParam()))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowMainForm());
    TMainForm& form = *Form;
    {
        SCOPED_TRACE("main window");
        ExpectFramedInsideScreen(form);
        // The maps, and so the legends and their labels at their foot.
        for (TForecastPanelLayout* panel : form.ForecastHost()->Panels())
            trvtest::ExpectReachable(*panel->Map());
        EXPECT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
        ScreenShot("main-window");
        // Room for the frame around the smallest size the window takes, so
        // that it can be made smaller than the screen and maximised.
        const QSize frame = ServerFrameRoom(form);
        const QSize area = ScreenOf(form).availableGeometry().size();
        EXPECT_TRUE(QSize(area - frame).expandedTo(form.minimumSize()) == area - frame)
            << "minimum " << form.minimumSize().width() << "x" << form.minimumSize().height()
            << " with a frame of " << frame.width() << "x" << frame.height() << " on a screen of "
            << area.width() << "x" << area.height();
    }

    // The places' Report opens the report window.
    skvtest::AddSamplePlace(form.Controller()->ViewModel().MyPlacesDb());
    QCoreApplication::processEvents();
    bool reportShown = false;
    {
        SCOPED_TRACE("report window");
        trv::TModalDialogRunnerScope runner([&](QDialog& D) {
            auto* report = dynamic_cast<TReportForm*>(&D);
            if (!report)
                return int(QDialog::Rejected);
            reportShown = true;
            EXPECT_TRUE(trvtest::PumpUntil([&] { return !report->ReportModelThread(); }));
            const std::vector<TAppButton*>& right = report->DialogButtons()->RightButtons();
            CheckDialog(*report, {right.begin(), right.end()}, "report-window");
            return int(QDialog::Rejected);
        });
        TIconButtonGroupItem* reportButton = form.Sidebar()->PlacesLayout()->ReportButton();
        QTest::mouseClick(reportButton, Qt::LeftButton, {}, reportButton->rect().center());
        EXPECT_TRUE(reportShown);
    }
    {
        SCOPED_TRACE("colour chooser");
        trw::TColorChooserDialog chooser(trvtest::UserHome() + "/framed-colours.xml",
                                         trw::TColorChooserDialogOptions{trw::cdoOpacity}, &form);
        CheckDialog(chooser, {chooser.OKButton(), chooser.CancelButton()}, "colour-chooser");
    }
    {
        SCOPED_TRACE("getting started");
        TGettingStartedForm slides(&form, form.Controller());
        CheckDialog(slides, {slides.CloseButton()}, "getting-started");
    }
    {
        SCOPED_TRACE("message box");
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QString::asprintf("Line %d of a long message", i);
        trv::TMessageBoxForm box(
            {lines.join('\n'), "A long message", trv::MB_OK | trv::MB_ICONWARNING, &form});
        const QList<QAbstractButton*> buttons = box.Buttons()->buttons();
        CheckDialog(box, {buttons.begin(), buttons.end()}, "message-box");
    }
    {
        SCOPED_TRACE("main window maximised");
        form.showMaximized();
        ASSERT_TRUE(trvtest::PumpUntil([&] { return form.isMaximized(); }));
        trvtest::PumpUntil(
            [&] { return Settled(form) && ServerFrame(form).size() == DeviceArea(form).size(); },
            SettleLimit);
        EXPECT_EQ(ServerFrame(form), DeviceArea(form))
            << "maximised, the frame fills the screen's available area";
        EXPECT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
        ScreenShot("main-window-maximised");
    }
}

// The ways a window is maximised and restored.
struct TMaximising
{
    const char* Name;
    void (*Maximise)(QWidget&);
    void (*Restore)(QWidget&);
};

const TMaximising Maximisings[] = {
    {"through the title bar", [](QWidget& W) { UserSetsMaximised(W, true); },
     [](QWidget& W) { UserSetsMaximised(W, false); }},
    {"by the program", [](QWidget& W) { W.showMaximized(); }, [](QWidget& W) { W.showNormal(); }},
};

// The main window the user moved partly off the screen (and made smaller,
// where its minimum lets it) comes back from maximised where the user left
// it, each time, whether the user or the program maximises and restores it.
TEST_P(FramedWindowsTest, AWindowRestoredFromMaximisedIsWhereTheUserLeftIt)
{
    if (trvtest::RanOnFramedScreen(GetParam()))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowMainForm());
    TMainForm& form = *Form;
    ExpectFramedInsideScreen(form);

    // Halfway down to its smallest, a quarter of it off the screen's right
    // and bottom edges.
    const QRect area = DeviceArea(form);
    const QRect shown = ServerFrame(form);
    const double scale = ScreenOf(form).devicePixelRatio();
    const QSize smallest =
        QSize(int(std::ceil(form.minimumWidth() * scale)), int(std::ceil(form.minimumHeight() * scale))) +
        (shown.size() - XServerGeometry(xcb_window_t(form.winId())).size());
    const QSize size = (shown.size() + smallest.expandedTo(shown.size() / 2)) / 2;
    const QRect put(
        QPoint(area.right() + 1 - size.width() * 3 / 4, area.bottom() + 1 - size.height() * 3 / 4), size);
    UserMovesAndResizes(form, put);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Settled(form) && ServerFrame(form) != shown; }, SettleLimit))
        << "the window manager left the frame at " << Text(ServerFrame(form)) << ", asked for " << Text(put);
    // Where the window manager let the user leave it (it may keep a little
    // more of it on the screen).
    const QRect left = ServerFrame(form);
    ASSERT_FALSE(area.contains(left)) << Text(left) << " lies inside " << Text(area);

    for (const TMaximising& way : Maximisings) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string("maximised and restored ") + way.Name + ", round " +
                         std::to_string(round));
            way.Maximise(form);
            ASSERT_TRUE(trvtest::PumpUntil(
                [&] { return form.isMaximized() && Settled(form) && ServerFrame(form) == area; },
                SettleLimit))
                << "maximised, the frame is at " << Text(ServerFrame(form)) << ", not over " << Text(area);
            way.Restore(form);
            ASSERT_TRUE(trvtest::PumpUntil(
                [&] { return !form.isMaximized() && Settled(form) && ServerFrame(form) == left; },
                SettleLimit))
                << "restored to " << Text(ServerFrame(form)) << ", not where the user left it: " << Text(left)
                << "; Qt has the window at " << Text(form.geometry());
            // What the restore set off has run, and the window manager
            // answered whatever the window asked of it since.
            trvtest::DeliverPostedEvents();
            ASSERT_TRUE(trvtest::PumpUntil([&] { return Settled(form); }, SettleLimit));
            ASSERT_EQ(ServerFrame(form), left) << "moved after the restore";
        }
    }
    EXPECT_TRUE(skvtest::WaitForPanelImages(form.ForecastHost()->Panels()));
    ScreenShot("main-window-restored");
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Settled(form); }, SettleLimit));
    EXPECT_EQ(ServerFrame(form), left) << "moved after the last restore";
}

INSTANTIATE_TEST_SUITE_P(Screens, FramedWindowsTest, ::testing::ValuesIn(trvtest::FramedScreens));

} // namespace
