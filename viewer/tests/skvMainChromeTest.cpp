/*
 * Drives the viewer's window chrome with synthetic clicks and checks what comes of them: a command
 * at the controller, an address at the link opener, a program start, a dialog, a stored setting or
 * a widget's place on screen. The menu, toolbar, title bar, About box and slides are built on
 * their own against a recording controller, with lambdas standing in for the browser, the program
 * starter, modal dialogs and message boxes. The last tests build the whole main window instead.
 * Settings go through static functions of TAppConfig and so are shared between tests, which is why
 * tests set the flags they depend on first and clear up what they saved.
 */
#include "skvMainMenuDropDownLayout.h"

#include "skvAppModel.h"
#include "skvDropDown.h"
#include "skvForecastHost.h"
#include "skvHResize.h"
#include "skvInstanceLock.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainForm.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvOpenDialogLayouts.h"
#include "skvSidebarLayout.h"
#include "skvUserSession.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "skvAboutForm.h"
#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvGettingStarted.h"
#include "skvTestController.h"
#include "skvTestFormOptions.h"
#include "skvWebLinks.h"
#include "trvMessageBox.h"
#include "trvProxyEditor.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace skv;

namespace {

// A controller whose main window is a plain widget, to see Exit close it;
// it records the commands that reach it.
class TWindowController : public skvtest::TTestController
{
public:
    using skvtest::TTestController::TTestController;
    QWidget* MainWindow() const override { return Window; }
    // The commands do nothing but add a word to Calls. The toolbar test looks at the last entry,
    // so a command passes there when it was the latest to arrive.
    void CopyImage() override { Calls << "copy"; }
    void ExportImage() override { Calls << "export"; }
    void AddShapeFile() override { Calls << "add shapefile"; }
    void CreateReport() override { Calls << "report"; }
    void SetNumPanels(int Count) override { Calls << QStringLiteral("panels %1").arg(Count); }
    // IsOn is written, not read: the caller gets the new state back through it, and the toolbar
    // test expects the button's selected look to follow that answer.
    void ToggleSidebar(bool& IsOn) override
    {
        SidebarOn = !SidebarOn;
        IsOn = SidebarOn;
        Calls << "sidebar";
    }
    // Not owned, and null until the fixture's SetUp points it at its own widget; MainWindow()
    // returns null before that.
    QWidget* Window = nullptr;
    QStringList Calls;
    bool SidebarOn = false;
};

// Installation settings with known pages; the forecast help page is not a
// web address, the others are.
class ChromeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT inside a helper ends that helper alone. The wrapper is what stops SetUp when
        // the settings file cannot be written.
        ASSERT_NO_FATAL_FAILURE(WriteInstallSettings("Notice line"));
        // Shown before any command runs, because the Exit and restart tests take a hidden window
        // as the sign that the command closed it.
        Window.show();
        Controller.Window = &Window;
    }
    // The settings with the maker's notice Notice.
    static void WriteInstallSettings(const QByteArray& Notice)
    {
        const QString file = trvtest::UserHome() + QStringLiteral("/chrome-install.xml");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Notice goes into the XML as it is, without escaping, so a notice with < or & in it would
        // break the file.
        out.write("<install><serviceBaseUrl>http://127.0.0.1:8765</serviceBaseUrl>"
                  "<signInKey>000102030405060708090a0b0c0d0e0f</signInKey><links>"
                  "<link name=\"AnomaliesHelp\">https://help.example/anomalies</link>"
                  "<link name=\"Home\">https://home.example/</link>"
                  "<link name=\"MakerHome\">http://maker.example/</link>"
                  "<link name=\"Download\">https://dl.example/viewer</link>"
                  "<link name=\"PasswordReset\">file:///etc/passwd</link></links>"
                  "<makerName>Maker Ltd</makerName><makerNotice>" +
                  Notice + "</makerNotice></install>");
        // Closing flushes the buffered text, so the file is complete before its name is handed to
        // the settings.
        out.close();
        TAppConfig::SetInstallSettingsFileName(file);
    }
    // The file name is static state that outlives the fixture; without this, later tests would go
    // on with the pages written here.
    void TearDown() override { TAppConfig::SetInstallSettingsFileName(QString()); }

    // Sends the press to W itself, at its centre. A null W fails here, but the ASSERT returns from
    // this helper alone and the calling test runs on.
    static void Click(QWidget* W)
    {
        ASSERT_NE(W, nullptr);
        QTest::mouseClick(W, Qt::LeftButton, {}, W->rect().center());
    }

    TWindowController Controller{trvtest::UserHome() + "/chrome-store"};
    QWidget Window;
};

TEST_F(ChromeTest, MenuButtonsStackUnderEachOtherAndSizeTheMenu)
{
    TMainMenuDropDownLayout menu(nullptr, &Controller);
    const char* captions[] = {"Getting Started", "Forecast info", "About",
                              "Proxy settings",  "Clear Cache",   "Exit"};
    // An ASSERT, since the loop below indexes the buttons by the position of their captions.
    ASSERT_EQ(menu.Buttons().size(), std::size(captions));
    int y = 16;
    for (size_t i = 0; i < std::size(captions); ++i) {
        SCOPED_TRACE(captions[i]);
        TAppButton* b = menu.Buttons()[i];
        EXPECT_EQ(b->Caption(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(b->geometry(), QRect(16, y, 140, 23));
        // 23 pixels of button and a gap of 10 make a step of 33.
        y += 33;
    }
    // After six buttons y is 16 + 6 * 33 = 214, one gap too far. Taking off that 10 and adding the
    // lower margin of 16 gives a height of 220; the width is 172.
    EXPECT_EQ(menu.size(), QSize(16 + 140 + 16, y - 10 + 16));
}

TEST_F(ChromeTest, EveryMenuCommandReachesItsAction)
{
    TMainMenuDropDownLayout menu(nullptr, &Controller);
    menu.show();
    QStringList opened;
    menu.UrlOpener = [&](const QUrl& Url) {
        opened << Url.toString();
        return true;
    };
    QStringList started;
    menu.ProgramStarter = [&](const QString& Program, const QStringList& Arguments) {
        started << Program << Arguments;
        return true;
    };
    // Counts OnCommand, which is expected once for each click, whatever the command goes on to do.
    int commands = 0;
    menu.OnCommand = [&](void*) { ++commands; };
    QStringList dialogs;
    // While this scope lives, modal dialogs come to the lambda instead of waiting for a user. The
    // dynamic casts tell them apart, and an unexpected dialog shows up in the list as "other".
    trv::TModalDialogRunnerScope runner([&](QDialog& D) {
        if (dynamic_cast<TGettingStartedForm*>(&D))
            dialogs << "slides";
        else if (auto* about = dynamic_cast<TAboutForm*>(&D))
            dialogs << "about " + about->VersionLabel()->text();
        else if (dynamic_cast<trw::TProxyEditor*>(&D))
            dialogs << "proxy";
        else
            dialogs << "other";
        return int(QDialog::Rejected);
    });

    Click(menu.Button("Getting Started"));
    Click(menu.Button("About"));
    Click(menu.Button("Proxy settings"));
    // The version is spelled out here, while the About test takes it from FORECASTDESK_VERSION, so
    // a new version number has to be entered here as well.
    EXPECT_EQ(dialogs, QStringList({"slides", "about Version: 1.0.0.0", "proxy"}));

    Click(menu.Button("Forecast info"));
    EXPECT_EQ(opened, QStringList({"https://help.example/anomalies"}));

    // Exit comes last because it closes Window.
    Click(menu.Button("Exit"));
    EXPECT_FALSE(Window.isVisible());
    // Three dialogs, one web page and Exit make five. Clear Cache is left to the next test, so no
    // program start is expected either.
    EXPECT_EQ(commands, 5);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(ChromeTest, ClearCacheAsksThenRestartsWithArguments)
{
    // The flag is static and may be left from another test; it has to be off for the No answer
    // below to prove anything.
    TAppConfig::SetClearCacheOnStartup(false);
    TMainMenuDropDownLayout menu(nullptr, &Controller);
    TUserSession session({});
    menu.Session = &session;
    menu.show();
    QStringList started;
    menu.ProgramStarter = [&](const QString& Program, const QStringList& Arguments) {
        started << Program << Arguments;
        return true;
    };
    // The presenter reads answer by reference when a box comes up, so changing it later from No to
    // Yes needs no new presenter.
    uint32_t answer = trv::IDNO;
    trv::TMsgBoxRequest asked;
    trv::TMsgBoxPresenterScope box([&](const trv::TMsgBoxRequest& R) {
        asked = R;
        return answer;
    });

    Click(menu.Button("Clear Cache"));
    EXPECT_EQ(asked.Title, QStringLiteral("Clear cache?"));
    EXPECT_EQ(asked.Text, QStringLiteral("Would you like to clear download caches?\n\n"
                                         "If you proceed, Skyrandel Viewer will restart."));
    EXPECT_TRUE(started.isEmpty()) << "No leaves the program running";
    EXPECT_FALSE(TAppConfig::ClearCacheOnStartup());
    EXPECT_TRUE(Window.isVisible());

    // The program starts again with its own arguments (the demo's
    // installation settings among them) and the restart's switches once.
    answer = trv::IDYES;
    // In the third row -CLEAR is dropped in spite of its capitals and -delay is dropped from the
    // end. Both come back once in front, and the other arguments keep their order.
    const struct
    {
        QStringList Params;
        QStringList Arguments;
    } cases[] = {
        {{}, {"-clear", "-delay"}},
        {{"-install-settings", "/demo/install.xml"},
         {"-clear", "-delay", "-install-settings", "/demo/install.xml"}},
        {{"-CLEAR", "-install-settings", "/demo/install.xml", "-delay"},
         {"-clear", "-delay", "-install-settings", "/demo/install.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params.join(' ').toStdString());
        // Both the flag and the window are put back in every round, as the Yes of the round before
        // set the one and closed the other. Otherwise the checks after the click could pass on old
        // state.
        TAppConfig::SetClearCacheOnStartup(false);
        Window.show();
        menu.ProgramParams = c.Params;
        started.clear();
        Click(menu.Button("Clear Cache"));
        // The starter records the program's path first and its arguments after it, hence one
        // joined list.
        EXPECT_EQ(started, QStringList(QCoreApplication::applicationFilePath()) + c.Arguments);
        EXPECT_TRUE(TAppConfig::ClearCacheOnStartup());
        EXPECT_FALSE(Window.isVisible());
    }
    // The stored flag is what the next start reads.
    TAppConfig::SetClearCacheOnStartup(false);
    // The false above was set in memory and not saved, so reading true after the load shows that
    // the click itself wrote the flag to the file.
    TAppConfig::LoadConfig();
    EXPECT_TRUE(TAppConfig::ClearCacheOnStartup());

    // A restart that does not start leaves the program open and says so;
    // the caches are still cleared at the next start.
    TAppConfig::SetClearCacheOnStartup(false);
    Window.show();
    menu.ProgramStarter = [&](const QString& Program, const QStringList& Arguments) {
        started << Program << Arguments;
        return false;
    };
    started.clear();
    std::vector<trv::TMsgBoxRequest> boxes;
    // This scope is opened inside the one of box and takes over the boxes from here. The request
    // is stored before the size is looked at, so size 1 is the question, answered Yes, and the
    // second box is the failure message, answered OK.
    trv::TMsgBoxPresenterScope failedBox([&](const trv::TMsgBoxRequest& R) {
        boxes.push_back(R);
        return uint32_t(boxes.size() == 1 ? trv::IDYES : trv::IDOK);
    });
    Click(menu.Button("Clear Cache"));
    EXPECT_FALSE(started.isEmpty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Title, QStringLiteral("Clear cache"));
    EXPECT_EQ(boxes[1].Text, QStringLiteral("Skyrandel Viewer could not start itself again (%1).\n\n"
                                            "The download caches will be cleared the next time you start it.")
                                 .arg(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(Window.isVisible());
    TAppConfig::SetClearCacheOnStartup(false);
    TAppConfig::LoadConfig();
    EXPECT_TRUE(TAppConfig::ClearCacheOnStartup());
    // The click saved the flag as set. Clearing and saving it keeps that request out of the
    // settings file that later tests load.
    TAppConfig::SetClearCacheOnStartup(false);
    TAppConfig::SaveConfig();
}

TEST_F(ChromeTest, EveryToolbarButtonReachesItsAction)
{
    TMainToolbarLayout bar(nullptr, &Controller);
    QStringList titles;
    for (TButtonGroup* g : bar.Groups())
        titles << g->Title();
    EXPECT_EQ(titles, QStringList({"GENERAL", "TOOLS", "PANELS", "LAYERS"}));
    int opens = 0;
    // Takes the place of the open dialog: it counts the call and returns a default result, so no
    // forecast is opened by the click.
    Controller.SetOpenDialogRunner([&](TAppController&) {
        ++opens;
        return TAppController::TOpenResult();
    });
    TAppModel& model = Controller.ViewModel();
    // Both flags start off, so that one click on their buttons turns them on and the check before
    // the click finds them off.
    model.SetShowPins(false);
    model.SetShowPlaceNames(false);

    // Reached is called before and after the click and reads the live state through its
    // references. The order of the rows matters: Select is the tool a new toolbar shows, so its
    // row has to follow one that picked another tool.
    const struct
    {
        const char* Hint;
        std::function<bool()> Reached;
    } cases[] = {
        {"Open", [&] { return opens == 1; }},
        {"Copy image", [&] { return Controller.Calls.endsWith("copy"); }},
        {"Export image", [&] { return Controller.Calls.endsWith("export"); }},
        {"Navigation Sync", [&] { return Controller.NavSync(); }},
        {"Report", [&] { return Controller.Calls.endsWith("report"); }},
        {"Pan", [&] { return Controller.MapTool() == mptPan; }},
        {"Zoom", [&] { return Controller.MapTool() == mptZoom; }},
        {"Selection", [&] { return Controller.MapTool() == mptSelection; }},
        {"Info", [&] { return Controller.MapTool() == mptInfo; }},
        {"Add to Places", [&] { return Controller.MapTool() == mptAddPlace; }},
        {"Select", [&] { return Controller.MapTool() == mptSelect; }},
        {"Show/hide Sidebar", [&] { return Controller.SidebarOn; }},
        {"One Panel", [&] { return Controller.Calls.endsWith("panels 1"); }},
        {"Two Panels", [&] { return Controller.Calls.endsWith("panels 2"); }},
        {"Three Panels", [&] { return Controller.Calls.endsWith("panels 3"); }},
        {"Four Panels", [&] { return Controller.Calls.endsWith("panels 4"); }},
        {"Show/hide pins", [&] { return model.ShowPins(); }},
        {"Show/hide Place Names", [&] { return model.ShowPlaceNames(); }},
        {"Add Shapefile", [&] { return Controller.Calls.endsWith("add shapefile"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hint);
        TIconButtonGroupItem* b = bar.Button(c.Hint);
        ASSERT_NE(b, nullptr);
        // Without this check a row could pass on something an earlier row did.
        EXPECT_FALSE(c.Reached());
        Click(b);
        EXPECT_TRUE(c.Reached());
    }
    // The toggles show the state they changed.
    EXPECT_TRUE(bar.Button("Show/hide Sidebar")->IsSelected());
    EXPECT_TRUE(bar.Button("Navigation Sync")->IsSelected());
    EXPECT_TRUE(bar.Button("Show/hide pins")->IsSelected());
    EXPECT_TRUE(bar.Button("Show/hide Place Names")->IsSelected());
    // A second click has to turn the button off again, so the selected state follows the
    // controller's answer and is not merely set by a click.
    Click(bar.Button("Show/hide Sidebar"));
    EXPECT_FALSE(bar.Button("Show/hide Sidebar")->IsSelected());
}

TEST_F(ChromeTest, ToolButtonsFollowTheControllersTool)
{
    TMainToolbarLayout bar(nullptr, &Controller);
    // Lists every selected tool button, so comparing with a single name also proves that the other
    // five are off.
    const auto selected = [&] {
        QStringList out;
        for (const char* h : {"Select", "Pan", "Zoom", "Selection", "Info", "Add to Places"})
            if (bar.Button(h)->IsSelected())
                out << h;
        return out;
    };
    EXPECT_EQ(selected(), QStringList({"Select"}));
    Click(bar.Button("Pan"));
    EXPECT_EQ(selected(), QStringList({"Pan"}));
    // Set at the controller, not by a click: the buttons have to follow a change of tool that did
    // not start with them.
    Controller.SetMapTool(mptInfo);
    EXPECT_EQ(selected(), QStringList({"Info"}));
    // The model's flags changed elsewhere show on the LAYERS toggles.
    Controller.ViewModel().SetShowPins(true);
    EXPECT_TRUE(bar.Button("Show/hide pins")->IsSelected());
    Controller.ViewModel().SetShowPins(false);
    EXPECT_FALSE(bar.Button("Show/hide pins")->IsSelected());
}

TEST_F(ChromeTest, TitleBarShowsCursorUpdateAndMenu)
{
    Controller.ViewModel().SetIsUpdateAvailable(false);
    // The bar is a child of Window but lives on the stack. It is destroyed at the end of the test,
    // before the fixture's Window, and Qt then takes it off its parent's list, so it is not
    // deleted twice.
    TMainTitlebarLayout bar(&Window, &Controller);
    // The expected positions below are counted from a right edge at 1000.
    bar.resize(1000, 80);
    bar.show();
    QStringList opened;
    bar.UrlOpener = [&](const QUrl& Url) {
        opened << Url.toString();
        return true;
    };
    EXPECT_EQ(bar.height(), 80);
    EXPECT_EQ(bar.CursorInfoLabel()->text(), QStringLiteral("Latitude: (none)  Longitude: (none)"));
    // The point takes longitude first, while the label shows latitude first. Both are rounded to
    // two decimals: -41.2865 becomes -41.29 and 174.776 becomes 174.78.
    Controller.ViewModel().SetMapPt(gpn::TMapPoint(174.776, -41.2865));
    EXPECT_EQ(bar.CursorInfoLabel()->text(), QStringLiteral("Latitude: -41.29  Longitude: 174.78"));
    EXPECT_EQ(bar.CursorInfoLabel()->geometry().bottom(), bar.Toolbar()->geometry().bottom());

    // The menu button runs from 910 to 980, which leaves 20 pixels at the right. The update button
    // starts at 825 and is 80 wide, so it ends at 905, 5 pixels before the menu button.
    EXPECT_EQ(bar.MenuButton()->geometry(), QRect(1000 - 90, 20, 70, 23));
    EXPECT_EQ(bar.UpdateButton()->geometry(), QRect(1000 - 90 - 85, 20, 80, 23));
    EXPECT_FALSE(bar.UpdateButton()->isVisible());
    // The button has to follow the model's flag while the bar is already on screen, in both
    // directions.
    Controller.ViewModel().SetIsUpdateAvailable(true);
    EXPECT_TRUE(bar.UpdateButton()->isVisible());
    Click(bar.UpdateButton());
    EXPECT_EQ(opened, QStringList({"https://dl.example/viewer"}));
    Controller.ViewModel().SetIsUpdateAvailable(false);
    EXPECT_FALSE(bar.UpdateButton()->isVisible());

    Click(bar.MenuButton());
    EXPECT_TRUE(bar.MenuDropDown()->IsVisible());
    EXPECT_EQ(bar.MenuDropDown()->GetCurrentContent(), bar.MainMenu());
    bar.MenuDropDown()->Hide();
}

TEST_F(ChromeTest, OpenLinkOpensAForecastUntilOneIsOpen)
{
    TMainTitlebarLayout bar(&Window, &Controller);
    bar.resize(1000, 80);
    bar.show();
    int opens = 0;
    // Counting the calls is enough here: the link has to reach the same open dialog as the
    // toolbar's Open button.
    Controller.SetOpenDialogRunner([&](TAppController&) {
        ++opens;
        return TAppController::TOpenResult();
    });
    ASSERT_TRUE(bar.OpenLinkLabel()->isVisible());
    EXPECT_EQ(bar.OpenLinkLabel()->text(), QStringLiteral("No forecast is open, click here to get started"));
    Click(bar.OpenLinkLabel());
    EXPECT_EQ(opens, 1);
}

TEST(WebLinks, OnlyHttpAndHttpsAddressesGoToTheBrowser)
{
    const struct
    {
        const char* Address;
        bool Opens;
    } cases[] = {{"https://home.example/", true},
                 {"http://maker.example/page?x=1", true},
                 {"HTTPS://home.example/", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"mailto:someone@example.org", false},
                 {"https://", false},
                 {"", false},
                 {"/usr/bin/xterm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        int calls = 0;
        const bool opened = OpenWebAddress(QString::fromLatin1(c.Address), [&](const QUrl&) {
            ++calls;
            return true;
        });
        EXPECT_EQ(opened, c.Opens);
        // The result alone is not enough: for a refused address the opener must not have been
        // called, whatever OpenWebAddress returns.
        EXPECT_EQ(calls, c.Opens ? 1 : 0);
    }
}

TEST_F(ChromeTest, UnsafeOrMissingPagesOfTheInstallationAreNotOpened)
{
    int calls = 0;
    auto opener = [&](const QUrl&) {
        ++calls;
        return true;
    };
    // The fixture's settings do name a PasswordReset page, but with a file address; NoSuchPage is
    // not in them. Both have to end in false without a call of the opener.
    EXPECT_FALSE(OpenWebLink("PasswordReset", opener));
    EXPECT_FALSE(OpenWebLink("NoSuchPage", opener));
    EXPECT_EQ(calls, 0);
}

// "Forgot password" of the sign-in page keeps the rule of every web link:
// only an http(s) address with a host reaches the browser.
TEST_F(ChromeTest, ForgotPasswordOpensOnlyAWebAddress)
{
    const struct
    {
        const char* Address;
        bool Opens;
    } cases[] = {{"https://service.example/account/reset", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"https:///no-host", false}};
    const QString file = trvtest::UserHome() + QStringLiteral("/forgot-install.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("<install><serviceBaseUrl>http://127.0.0.1:8765</serviceBaseUrl>"
                             "<signInKey>000102030405060708090a0b0c0d0e0f</signInKey><links>"
                             "<link name=\"PasswordReset\">") +
                  c.Address + "</link></links></install>");
        out.close();
        // Set in every round, after the file has its new address and before the page is built. The
        // expected result depends on each page seeing the address of its own round.
        TAppConfig::SetInstallSettingsFileName(file);
        TOpenDialogLoginLayout page(nullptr, &Controller);
        page.resize(536, page.height());
        page.UpdateSize();
        page.show();
        QStringList opened;
        page.UrlOpener = [&](const QUrl& Url) {
            opened << Url.toString();
            return true;
        };
        QLabel* link = page.ForgotPasswordLink();
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // A refused address leaves the list empty, so the row also fails if the opener is called
        // with something else.
        EXPECT_EQ(opened, c.Opens ? QStringList({QString::fromLatin1(c.Address)}) : QStringList());
    }
}

TEST_F(ChromeTest, AboutShowsTheVersionAndOpensTheHomePages)
{
    TAboutForm about(nullptr, &Controller);
    QStringList opened;
    about.UrlOpener = [&](const QUrl& Url) {
        opened << Url.toString();
        return true;
    };
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    // The adjacent literals are joined when compiled, so the label has to show the program's
    // version with ".0" after it.
    EXPECT_EQ(about.VersionLabel()->text(), QStringLiteral("Version: " FORECASTDESK_VERSION ".0"));
    EXPECT_EQ(about.MakerLink()->text(), QStringLiteral("Maker Ltd"));
    Click(about.ServiceLink());
    Click(about.MakerLink());
    // The addresses come from the Home and MakerHome links of the fixture's settings, in the order
    // of the two clicks.
    EXPECT_EQ(opened, QStringList({"https://home.example/", "http://maker.example/"}));
    // Centred items, the Close button 40 pixels above the bottom.
    for (QWidget* w :
         std::initializer_list<QWidget*>{about.VersionLabel(), about.ServiceLink(), about.CloseButton()})
        EXPECT_LE(std::abs(w->geometry().center().x() - about.width() / 2), 1);
    // QRect::bottom() is the last row inside the rectangle, hence the - 1: in a box 300 high, a
    // button whose last row is 259 leaves 300 - 259 - 1 = 40 rows.
    EXPECT_EQ(about.height() - about.CloseButton()->geometry().bottom() - 1, 40);
    EXPECT_EQ(about.width(), 430);

    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible()) << "Escape closes the box";
}

// Every line of the About box shows whole: a notice wider than the box
// breaks into lines within it, each as wide as its text, and the Close button
// keeps 40 pixels below the last.
TEST_F(ChromeTest, AboutShowsEveryLineOfTheNoticeWhole)
{
    const char* notices[] = {
        "Notice line",
        "Skyrandel Viewer is made by Trevalonics for the Skyrandel service.",
        "Skyrandel Viewer is made by Trevalonics for the Skyrandel service. Forecasts are shown as the "
        "service delivers them, with the climatology of the country beside them.",
    };
    for (const char* notice : notices) {
        SCOPED_TRACE(notice);
        // Written before the form is built, so that the label gets this round's notice; the check
        // of its text below confirms it.
        ASSERT_NO_FATAL_FAILURE(WriteInstallSettings(notice));
        TAboutForm about(nullptr, &Controller);
        about.show();
        // The pixels are read further down, so the window has to be on screen first.
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&about));
        QLabel* label = about.NoticeLabel();
        ASSERT_EQ(label->text(), QLatin1String(notice));
        const QRect box = label->geometry();
        EXPECT_GE(box.left(), 0);
        EXPECT_LT(box.right(), about.width());
        EXPECT_LE(std::abs(box.center().x() - about.width() / 2), 1);
        // The lines the label's font makes of the text within its width.
        const QFontMetrics fm(label->font());
        // Measures how much room the wrapped text needs at the label's real width. A label that is
        // too low for its lines gives a rectangle taller than its contents, and the check below
        // fails.
        const QRect text = fm.boundingRect(label->contentsRect(),
                                           Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, label->text());
        EXPECT_TRUE(label->contentsRect().contains(text)) << "every line within the label";
        const bool oneLine = fm.horizontalAdvance(label->text()) <= about.width() - 20;
        // Compared both ways: a notice that fits in one line must not be broken, and a longer one
        // must be. At a box width of 430 the limit is 410 pixels.
        EXPECT_EQ(text.height() <= fm.lineSpacing() + 1, oneLine);
        EXPECT_EQ(about.height() - about.CloseButton()->geometry().bottom() - 1, 40);
        // The Close button moves with the notice: 40 pixels above it here, as well as the 40 below
        // it, so a longer notice has to make the box higher.
        EXPECT_EQ(about.CloseButton()->y() - box.bottom() - 1, 40);
        // Ink in the notice's rows, none at the box's edges.
        const QImage img = trvtest::Grab(about);
        // The left edge of the notice's first row is taken as the background colour. The loop
        // compares both edges of each row with it, so text that runs out of the box at a side
        // would be seen there.
        const QRgb background = img.pixel(0, box.top());
        int inked = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            EXPECT_EQ(img.pixel(0, y), background) << y;
            EXPECT_EQ(img.pixel(about.width() - 1, y), background) << y;
            for (int x = 0; x < about.width(); ++x)
                inked += img.pixel(x, y) != background;
        }
        EXPECT_GT(inked, 0);
    }
}

// Adds folders of one-colour slides to the fixture, so that a single pixel tells which slide is
// showing.
class SlidesTest : public ChromeTest
{
protected:
    // Writes gs1.png, gs2.png and so on for the given numbers and returns their folder. Slide n
    // has a red of n * 40: 40 for the first, 80 for the second. Numbers above 6 would pass 255,
    // and qRgb keeps just the low eight bits, so 7 would give 24. The default height leaves the
    // form something to scroll.
    QString WriteSlides(std::initializer_list<int> Numbers, int Height = 900)
    {
        const QString dir = trvtest::UserHome() + QStringLiteral("/slides-%1").arg(++FCount);
        QDir().mkpath(dir);
        for (int n : Numbers) {
            QImage img(600, Height, QImage::Format_ARGB32);
            img.fill(qRgb(n * 40, 0, 0));
            img.save(dir + QString::asprintf("/gs%d.png", n), "PNG");
        }
        return dir;
    }

private:
    // Counts the folders within one test; gtest builds a new fixture object for each test, so the
    // numbers start at 1 again.
    int FCount = 0;
};

TEST_F(SlidesTest, SlidesRunInNumberOrderUpToTheFirstGap)
{
    // Number 3 is missing, so the list has to end at gs2.png although gs4.png is in the folder.
    const QString dir = WriteSlides({1, 2, 4});
    TGettingStartedForm form(nullptr, &Controller, dir);
    form.show();
    ASSERT_EQ(form.Slides().size(), 2);
    EXPECT_TRUE(form.Slides()[1].endsWith("gs2.png"));
    EXPECT_EQ(form.View()->pixmap().toImage().pixel(5, 5), qRgb(40, 0, 0)) << "the first slide at once";

    // Each button is pressed once more than there are slides to go to: the second ">" stays on the
    // last slide and the second "<" on the first.
    const struct
    {
        const char* Button;
        int Index;
        QRgb Pixel;
    } steps[] = {{">", 1, qRgb(80, 0, 0)},
                 {">", 1, qRgb(80, 0, 0)},
                 {"<", 0, qRgb(40, 0, 0)},
                 {"<", 0, qRgb(40, 0, 0)}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.Button << " to " << s.Index);
        // Scrolled away from the top before each click, so that a return to 0 can be told from a
        // bar that was not touched.
        form.ScrollBox()->verticalScrollBar()->setValue(50);
        const int before = form.ImageIndex();
        Click(QString(s.Button) == ">" ? form.NextButton() : form.PrevButton());
        EXPECT_EQ(form.ImageIndex(), s.Index);
        EXPECT_EQ(form.View()->pixmap().toImage().pixel(5, 5), s.Pixel);
        // The first ">" goes from 0 to 1, so the bar has to be back at 0. The second finds the
        // index already at 1 and changes nothing, so the bar keeps its 50.
        EXPECT_EQ(form.ScrollBox()->verticalScrollBar()->value(), before == s.Index ? 50 : 0)
            << "a new slide starts at the top";
    }
}

TEST_F(SlidesTest, LayoutAroundTheScrollBox)
{
    TGettingStartedForm form(nullptr, &Controller, WriteSlides({1}));
    form.resize(700, 519);
    // At 700 by 519 the box is centred at (700 - 620) / 2 = 40 and ends at 474. The buttons beside
    // it start at 19 and 660, and the Close button at 484. The + 1 is there because right() and
    // bottom() are the last pixels inside.
    const QRect box = form.ScrollBox()->geometry();
    EXPECT_EQ(box.width(), 620);
    EXPECT_EQ(box.x(), 40);
    EXPECT_EQ(box.bottom() + 1, 519 - 45);
    EXPECT_EQ(form.PrevButton()->geometry().x(), box.x() - 21);
    EXPECT_EQ(form.NextButton()->geometry().x(), box.right() + 1);
    EXPECT_EQ(form.CloseButton()->geometry().y(), box.bottom() + 1 + 10);
}

TEST_F(SlidesTest, TheSlidesOpenInTheMiddleOfTheScreen)
{
    // The form has no owner to open over, so it takes the screen's middle.
    TGettingStartedForm form(nullptr, &Controller, WriteSlides({1}));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The sum of the horizontal and vertical distance may be 1, which leaves room for the rounding
    // of one odd size.
    EXPECT_LE((form.geometry().center() - work.center()).manhattanLength(), 1);
}

TEST_F(SlidesTest, NoSlidesMeansButtonsDoNothingAndABadSlideSaysWhich)
{
    // A folder that does not exist has to give an empty list, not an error, and the buttons must
    // then leave the index at 0.
    TGettingStartedForm empty(nullptr, &Controller, trvtest::UserHome() + "/no-slides-here");
    EXPECT_TRUE(empty.Slides().isEmpty());
    Click(empty.NextButton());
    Click(empty.PrevButton());
    EXPECT_EQ(empty.ImageIndex(), 0);

    const QString dir = WriteSlides({1});
    // The file has the right name but is no image. The form is still built, since the failure is
    // expected from the step to that slide.
    QFile bad(dir + "/gs2.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TGettingStartedForm form(nullptr, &Controller, dir);
    // Step is called directly rather than through a click, because Qt does not support exceptions
    // that pass through its event delivery.
    const QString message = trvtest::MessageOf<trv::Exception>([&] { form.Step(1); });
    EXPECT_TRUE(message.startsWith("Cannot read the slide \"" + dir + "/gs2.png\"")) << message.toStdString();
    // The failed step must leave the index on the slide that could be read.
    EXPECT_EQ(form.ImageIndex(), 0);
}

TEST_F(SlidesTest, TheProgramDrawsItsOwnSlides)
{
    const QStringList slides =
        TGettingStartedForm::ListSlides(TAppConfig::GetResourceFileName("getting-started"));
    // GTEST_FAIL returns from the test, so an empty folder gives this message alone.
    if (slides.isEmpty())
        GTEST_FAIL() << "no slides under the resource folder";
    EXPECT_GE(slides.size(), 3);
    // QImage decodes the file, so a slide that is present but damaged fails too.
    for (const QString& s : slides)
        EXPECT_FALSE(QImage(s).isNull()) << s.toStdString();
}

} // namespace

namespace {

TEST(FirstStart, SlidesShowOnceAndAreRememberedForLaterStarts)
{
    const QString store = trvtest::UserHome() + "/first-start-store";
    // Saved as well as set, so that neither memory nor the settings file says the slides were
    // shown before.
    TAppConfig::SetShownGettingStarted(false);
    TAppConfig::SaveConfig();
    int shown = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& D) {
        if (dynamic_cast<TGettingStartedForm*>(&D))
            ++shown;
        return int(QDialog::Rejected);
    });
    TMainForm::TOptions o = skvtest::TestFormOptions(store);
    o.ShowGettingStarted = true;
    {
        // This window has a block of its own, so that it is gone before the second one is built.
        TMainForm form(o);
        ASSERT_TRUE(form.Created());
        EXPECT_TRUE(form.GettingStartedTimer().isActive());
        // The slides come from a timer, so the event loop has to run before the runner can count
        // them.
        EXPECT_TRUE(trvtest::PumpUntil([&] { return shown == 1; }));
        EXPECT_FALSE(form.GettingStartedTimer().isActive());
    }
    // Cleared in memory and not saved: a true after loading has to come from the file.
    TAppConfig::SetShownGettingStarted(false);
    TAppConfig::LoadConfig();
    EXPECT_TRUE(TAppConfig::ShownGettingStarted()) << "saved for later starts";
    {
        // Built from the same options, which still ask for the slides. The stored flag is what
        // makes the difference this time.
        TMainForm form(o);
        // The timer is what shows the slides: not started, nothing comes.
        EXPECT_FALSE(form.GettingStartedTimer().isActive());
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(shown, 1);
    }
}

// Slides closed on a full disk: the settings file stays as it was, and the
// user is told why it could not be written.
TEST(FirstStart, SlidesClosedOnAFullDiskLeaveTheSettingsAndSaySo)
{
    const QString store = trvtest::UserHome() + "/first-start-full-store";
    const QString config = TAppConfig::GetConfigFileName();
    TAppConfig::SetShownGettingStarted(false);
    ASSERT_EQ(TAppConfig::SaveConfig(), QString());
    const auto read = [&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray old = read();
    // Optional, so that the limit can start in the middle of the run, when the slides come up, and
    // end at a chosen point. Set from the beginning, it would also hit the writes made while the
    // window is built.
    std::optional<trvtest::TFileSizeLimit> full;
    trv::TModalDialogRunnerScope runner([&](QDialog& D) {
        if (dynamic_cast<TGettingStartedForm*>(&D))
            full.emplace(0);
        return int(QDialog::Rejected);
    });
    QStringList boxes;
    trv::TMsgBoxPresenterScope box([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text + " / " + R.Detail;
        return uint32_t(trv::IDOK);
    });
    TMainForm::TOptions o = skvtest::TestFormOptions(store);
    o.ShowGettingStarted = true;
    {
        TMainForm form(o);
        ASSERT_TRUE(form.Created());
        EXPECT_TRUE(trvtest::PumpUntil([&] { return !boxes.isEmpty(); }));
        // Lifted as soon as the message has come, before the window is destroyed and before gtest
        // or later tests need to write.
        full.reset();
    }
    EXPECT_TRUE(read() == old) << read().toStdString();
    // The full disk is played by a limit on file size, so the system's reason is the one for EFBIG
    // and not the one for a disk without space.
    EXPECT_EQ(boxes, QStringList(QStringLiteral("Settings: Your settings could not be saved. / "
                                                "Cannot write file \"%1\". %2")
                                     .arg(config, QString::fromLocal8Bit(std::strerror(EFBIG)))));
    // Brings the settings in memory back in step with the file, which still has the flag off after
    // the failed save.
    TAppConfig::LoadConfig();
}

} // namespace

namespace {

// Clear Cache of a main window started with an installation settings file
// (the demo) starts the program again with that file. The copy it starts
// finds the per-user lock free; a start that fails leaves the window
// holding it again.
TEST(MainWindowMenu, ClearCacheRestartsWithTheWindowsArguments)
{
    // Keeps the slides from coming up over the window during this test.
    TAppConfig::SetShownGettingStarted(true);
    TMainForm::TOptions o = skvtest::TestFormOptions(trvtest::UserHome() + "/restart-store");
    o.Params = QStringList({"-install-settings", "/demo/install.xml"});
    TMainForm form(o);
    ASSERT_TRUE(form.Created());
    TMainMenuDropDownLayout* menu = form.TitlebarLayout()->MainMenu();
    // Goes the user's way: the drop-down has to be open before its button is pressed. The window
    // is shown each time, as a restart that succeeds closes it. The ASSERT leaves this lambda
    // alone, not the test.
    const auto clearCache = [&] {
        form.show();
        QTest::mouseClick(form.TitlebarLayout()->MenuButton(), Qt::LeftButton);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return menu->isVisible(); }));
        QTest::mouseClick(menu->Button("Clear Cache"), Qt::LeftButton);
    };
    // Asks by taking the lock. The probe is destroyed on return and lets go again, so asking does
    // not keep the lock from the window or the next copy.
    const auto lockIsFree = [] {
        TInstanceLock other;
        return other.TryLock();
    };
    ASSERT_FALSE(lockIsFree()) << "the window holds the lock";
    QStringList started;
    bool freeAtStart = false;
    bool starts = false;
    // The lock is tried from inside the start, the moment at which the new copy would look for it;
    // after the call it would be too late to tell.
    menu->ProgramStarter = [&](const QString&, const QStringList& Arguments) {
        started = Arguments;
        freeAtStart = lockIsFree();
        return starts;
    };
    trv::TMsgBoxPresenterScope yes([](const trv::TMsgBoxRequest&) { return uint32_t(trv::IDYES); });

    clearCache();
    EXPECT_TRUE(freeAtStart);
    EXPECT_TRUE(form.isVisible()) << "the start failed";
    EXPECT_FALSE(lockIsFree()) << "taken again";

    starts = true;
    // Cleared so that the second round cannot pass on the first one's result.
    freeAtStart = false;
    clearCache();
    EXPECT_EQ(started, QStringList({"-clear", "-delay", "-install-settings", "/demo/install.xml"}));
    EXPECT_TRUE(freeAtStart);
    EXPECT_FALSE(form.isVisible());
    // Both clicks asked for a clearing at the next start; saving the flag as off keeps that from
    // later tests.
    TAppConfig::SetClearCacheOnStartup(false);
    TAppConfig::SaveConfig();
}

TEST(MainWindowSidebar, ToggledFromTheToolbarAndResizedByTheSplitter)
{
    TAppConfig::SetShownGettingStarted(true);
    TMainForm form(skvtest::TestFormOptions(trvtest::UserHome() + "/sidebar-store"));
    ASSERT_TRUE(form.Created());
    form.resize(1200, 800);
    form.show();
    // The first row below the title bar, from which the sidebar, splitter and forecast area are
    // all measured.
    const int top = form.TitlebarLayout()->geometry().bottom() + 1;
    EXPECT_FALSE(form.Sidebar()->isVisible());
    EXPECT_FALSE(form.Splitter()->isVisible());
    EXPECT_EQ(form.ForecastHost()->geometry(), QRect(0, top, 1200, 800 - top));

    TIconButtonGroupItem* toggle = form.TitlebarLayout()->Toolbar()->Button("Show/hide Sidebar");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->IsSelected());
    ASSERT_TRUE(form.Sidebar()->isVisible());
    // The sidebar and the splitter are one pixel lower in height than the forecast area. Side by
    // side they take 0 to 200 and 200 to 204, and the forecast area has the rest.
    EXPECT_EQ(form.Sidebar()->geometry(), QRect(0, top, 200, 800 - 1 - top));
    EXPECT_EQ(form.Splitter()->geometry(), QRect(200, top, 4, 800 - 1 - top));
    EXPECT_EQ(form.ForecastHost()->geometry(), QRect(204, top, 1200 - 204, 800 - top));
    // The LAYERS list lies below the places' two thirds.
    const QRect layers = form.Sidebar()->LayersLayout()->geometry();
    EXPECT_EQ(layers.x(), 15);
    // The - 10 and + 10 cancel out, so the list starts at two thirds in whole pixels: a sidebar
    // 700 high gives 1400 / 3 = 466.
    EXPECT_EQ(layers.y(), form.Sidebar()->height() * 2 / 3 - 10 + 10);
    EXPECT_EQ(layers.bottom() + 1, form.Sidebar()->height() - 15);

    // Dragging the splitter 60 pixels right, then far left (kept at 10).
    THResize* bar = form.Splitter();
    // The second drag starts where the first one ended: 200 + 60 = 260, then 260 - 400 = -140,
    // which is held at 10.
    const struct
    {
        int Dx;
        int Left;
    } drags[] = {{60, 260}, {-400, 10}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.Dx);
        // The points are in the splitter's own coordinates: pressed at x = 2, inside its 4 pixels,
        // and moved by Dx from there.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 50));
        QTest::mouseMove(bar, QPoint(2 + d.Dx, 50));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2 + d.Dx, 50));
        EXPECT_EQ(bar->x(), d.Left);
        EXPECT_EQ(form.Sidebar()->width(), d.Left);
        EXPECT_EQ(form.ForecastHost()->x(), d.Left + 4);
    }

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->IsSelected());
    EXPECT_FALSE(form.Sidebar()->isVisible());
    EXPECT_FALSE(form.Splitter()->isVisible());
    // With the sidebar hidden the forecast area takes the left edge again, even though the last
    // drag had left the sidebar 10 wide.
    EXPECT_EQ(form.ForecastHost()->x(), 0);
}

} // namespace
