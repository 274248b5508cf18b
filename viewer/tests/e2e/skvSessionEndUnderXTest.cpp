// The end of a desktop session as a user meets it, on a real X server with
// a window manager: a logout (SIGTERM) and the display going away while
// places and settings wait unsaved after a full disk; and a file-size limit,
// which refuses a save and never ends the program. What the next start
// shows, and the box of the refused save, are saved as shots of the whole
// screen in build/framed-screenshots/session-end.

#include "FileSizeLimit.h"
#include "TestFreshProcess.h"
#include "TestScreens.h"
#include "TestSupport.h"
#include "TestUserFolders.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvInstanceLock.h"
#include "skvMainForm.h"
#include "skvPlace.h"
#include "skvPlacesSidebarLayout.h"
#include "skvSessionEnd.h"
#include "skvSidebarLayout.h"
#include "skvUserSession.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace skv;

namespace sessionend {

constexpr trvtest::TScreenSetup Screen{1280, 800, 1.0};

using skvtest::AddPlace;
using skvtest::FileSaysSlidesShown;
using skvtest::SavedPlaceNames;

// The whole screen, frames included, once the windows have painted.
void ShotOfTheScreen(const char* Name)
{
    const QString dir = QStringLiteral(FORECASTDESK_FRAMED_SHOTS "/session-end");
    QDir().mkpath(dir);
    trvtest::DeliverPostedEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->repaint();
    const QString file = dir + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(file)) << file.toStdString();
}

class SessionEndUnderX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Set in the process on the X server, inherited by its children.
        if (trvtest::IsFreshRun() && qEnvironmentVariableIsEmpty(TestsHome))
            qputenv(TestsHome, QFile::encodeName(trvtest::UserHome()));
        QFile::remove(TAppConfig::GetPlacesFileName());
        QFile::remove(TAppConfig::GetConfigFileName());
        TAppConfig::LoadConfig();
    }

    // A window with the sample open, one place saved, then two places and
    // the slides' setting refused by the disk: they wait.
    void ChangeUnderAFullDisk()
    {
        ASSERT_NO_FATAL_FAILURE(
            skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/session-store", Form));
        AddPlace(*Form, "Nelson", -41.27, 173.28);
        trvtest::TFileSizeLimit full(0);
        ASSERT_TRUE(full.Active());
        AddPlace(*Form, "Wellington", -41.29, 174.78);
        AddPlace(*Form, "Napier", -39.49, 176.91);
        TAppConfig::SetShownGettingStarted(true);
        EXPECT_FALSE(Form->Session().SaveSettings().isEmpty());
        trvtest::DeliverPostedEvents();
        ASSERT_TRUE(Form->Session().SomethingWaits());
    }

    // The program ends in a child (a death test run in a new process of
    // this program, which makes per-user folders of its own): the child
    // works in this process's folders, so that what it saved is read here.
    void InTheTestsFolders()
    {
        trvtest::MoveUserFoldersInto(qEnvironmentVariable(TestsHome));
        TAppConfig::LoadConfig();
    }

    // In a child: the program started under a limit of Room bytes, places
    // added until one is refused, then the limit lifted. Tells on standard
    // error what the user was told and whether the program went on and saved.
    void AddPlacesPastAFileSizeLimit(rlim_t Room)
    {
        InTheTestsFolders();
        const QString store = trvtest::UserHome() + "/size-limit-store";
        skvtest::FillStore(store);
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit unlimited{};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        const rlimit limited{Room, unlimited.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
            std::exit(3);
        // The program's first step, then its window.
        skv::RefuseWritesPastFileSizeLimit();
        skvtest::ShowMainWindowOverStore(store, Form);
        QStringList boxes;
        trv::TMsgBoxPresenterScope realBox([&](const trv::TMsgBoxRequest& R) {
            boxes << R.Title + ": " + R.Text + " | " + R.Detail;
            QTimer::singleShot(0, [&] {
                QWidget* box = nullptr;
                EXPECT_TRUE(trvtest::PumpUntil([&] {
                    box = QApplication::activeModalWidget();
                    return box && box->windowHandle() && box->windowHandle()->isExposed();
                }));
                // The shot's file is the test's, not the program's.
                ::setrlimit(RLIMIT_FSIZE, &unlimited);
                ShotOfTheScreen("place-past-file-size-limit");
                ::setrlimit(RLIMIT_FSIZE, &limited);
                if (box)
                    box->close();
            });
            return trv::TMsgBox::DefaultPresenter(R);
        });
        int added = 0;
        while (boxes.isEmpty() && added < 100) {
            ++added;
            AddPlace(*Form, QStringLiteral("Place %1").arg(added), -41.0 - added * 0.01, 174.0);
            trvtest::DeliverPostedEvents();
        }
        for (const QString& box : boxes)
            std::fprintf(stderr, "Box: %s\n", qPrintable(box));
        const bool goesOn = Form->isVisible() && Form->Session().SomethingWaits() && added > 1;
        std::fprintf(stderr, "Added %d places; the program %s.\n", added,
                     goesOn ? "goes on with the place waiting" : "does not go on as it should");
        if (::setrlimit(RLIMIT_FSIZE, &unlimited) != 0)
            std::exit(3);
        // The retry's next tick.
        const bool saved = trvtest::PumpUntil([&] { return !Form->Session().SomethingWaits(); });
        std::fprintf(stderr, "Saved once the limit was lifted: %s\n", saved ? "yes" : "no");
        Form.reset();
        std::exit(0);
    }

    void ExpectWhatWaitedSaved()
    {
        EXPECT_EQ(SavedPlaceNames(), QStringList({"Nelson", "Wellington", "Napier"}));
        EXPECT_TRUE(FileSaysSlidesShown());
        TInstanceLock next;
        EXPECT_TRUE(next.TryLock()) << "the lock is let go";
    }

    static constexpr const char* TestsHome = "TRV_SESSION_END_HOME";
    trv::TMsgBoxPresenterScope NoBoxes{[](const trv::TMsgBoxRequest&) { return uint32_t(trv::IDOK); }};
    std::unique_ptr<TMainForm> Form;
};

} // namespace sessionend

using namespace sessionend;

// A logout sends SIGTERM once the disk has room again: the window goes
// without a box, what waited is in the files and the lock is let go. The
// next start (here, after the ended child) lists the places that waited
// and does not show the slides again.
TEST_F(SessionEndUnderX, ALogoutSavesWhatWaitedAndTheNextStartShowsIt)
{
    if (trvtest::RanOnFramedScreen(Screen))
        return;
    ASSERT_EXIT(
        {
            InTheTestsFolders();
            ChangeUnderAFullDisk();
            TSessionEnd sessionEnd(Form->Session());
            ::kill(::getpid(), SIGTERM);
            // Returns once the handler has ended the session and left the loop.
            const int code = QCoreApplication::exec();
            std::exit(code == 0 && sessionEnd.EndedBy() == SIGTERM && !Form->isVisible() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "Ending on SIGTERM: saving what waits, without asking.");
    ExpectWhatWaitedSaved();
    if (HasFailure())
        return;

    // The next start, as the user sees it.
    ASSERT_NO_FATAL_FAILURE(skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/session-store", Form));
    EXPECT_TRUE(TAppConfig::ShownGettingStarted()) << "read from the file at the start";
    QListWidget* list = Form->Sidebar()->PlacesLayout()->PlaceList();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return list->count() == 3; }));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Napier", "Nelson", "Wellington"}));
    EXPECT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    ShotOfTheScreen("next-start-after-logout");
    Form.reset();
}

// The display connection lost (the X server gone at a logout): Qt ends the
// program with exit(1) without closing its window; what waited is saved
// all the same, before the statics made during the run are destroyed, and
// the lock let go.
TEST_F(SessionEndUnderX, TheDisplayGoneSavesWhatWaited)
{
    if (trvtest::RanOnFramedScreen(Screen))
        return;
    EXPECT_EXIT(
        {
            InTheTestsFolders();
            ChangeUnderAFullDisk();
            TSessionEnd sessionEnd(Form->Session());
            // A static made after the watch began, as the program makes them
            // at any time: exit() destroys it, and the save must come first.
            struct TMadeLater
            {
                TUserSession* Session;
                ~TMadeLater()
                {
                    std::fputs(Session->Ended() ? "Saved before the statics went.\n"
                                                : "A static went before the save.\n",
                               stderr);
                }
            };
            static const TMadeLater madeLater{&Form->Session()};
            auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
            ::shutdown(xcb_get_file_descriptor(x11->connection()), SHUT_RDWR);
            for (;;)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        ::testing::ExitedWithCode(1),
        ::testing::AllOf(::testing::HasSubstr("The X11 connection broke"),
                         ::testing::HasSubstr("Saved before the statics went.")));
    ExpectWhatWaitedSaved();
}

// The program started under a file-size limit (as "ulimit -f" leaves it,
// the signal of the limit at its default) on a real X server. A place added
// past the limit is refused as a full disk refuses it: the box names the
// file and the reason, the program goes on, and the place waits. Once the
// limit is lifted (here by the program's own process: a limit binds only
// the process it is set in) the retry saves it. The box is shot as the user
// sees it.
TEST_F(SessionEndUnderX, AFileSizeLimitRefusesAPlaceAndTheProgramGoesOn)
{
    if (trvtest::RanOnFramedScreen(Screen))
        return;
    const QString placesFile = TAppConfig::GetPlacesFileName();
    // More than the start writes; a few places' worth of the places file.
    constexpr rlim_t Room = 2048;
    EXPECT_EXIT(
        { AddPlacesPastAFileSizeLimit(Room); }, ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr(
                             QStringLiteral("Box: My Places: Your places could not be saved. | Cannot write "
                                            "file \"%1\". File too large\n")
                                 .arg(placesFile)
                                 .toStdString()),
                         ::testing::HasSubstr("the program goes on with the place waiting"),
                         ::testing::HasSubstr("Saved once the limit was lifted: yes")));
    // What is on disk: every place added, the refused one last.
    const QStringList saved = SavedPlaceNames();
    ASSERT_GT(saved.size(), 1);
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i], QStringLiteral("Place %1").arg(i + 1));
    EXPECT_GT(QFileInfo(placesFile).size(), qint64(Room));
    TInstanceLock next;
    EXPECT_TRUE(next.TryLock()) << "the lock is let go";
}
