// Changes the user was told could not be saved, and the per-user lock a
// start could not make: what reaches the disk is read back from the files,
// and what the user reads is asserted word for word. A file-size limit
// stands in for a full disk.

#include "FileSizeLimit.h"
#include "TestFreshProcess.h"
#include "TestSupport.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvInstanceLock.h"
#include "skvMainForm.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvPlace.h"
#include "skvSessionEnd.h"
#include "skvTestFormOptions.h"
#include "skvUserSession.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace skv;

namespace {

const QString FileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));

using skvtest::AddPlace;
using skvtest::FileSaysSlidesShown;
using skvtest::SavedPlaceNames;

void DeletePlace(TMainForm& Form, const QString& Name)
{
    TMyPlacesDatabase& db = Form.Controller()->ViewModel().MyPlacesDb();
    for (int i = 0; i < db.Count(); ++i)
        if (db.Item(i)->Name() == Name) {
            db.Delete(i);
            return;
        }
    ADD_FAILURE() << "no place " << Name.toStdString();
}

class UnsavedChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreDir = trvtest::UserHome() + "/unsaved/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        skvtest::FillStore(StoreDir);
        QFile::remove(TAppConfig::GetPlacesFileName());
        QFile::remove(TAppConfig::GetConfigFileName());
    }

    void TearDown() override
    {
        trvtest::DeliverPostedEvents();
        QFile::remove(TAppConfig::GetPlacesFileName());
        QFile::remove(TAppConfig::GetConfigFileName());
        TAppConfig::LoadConfig();
    }

    // Each case starts from no places or settings file and no boxes.
    void StartOver()
    {
        QFile::remove(TAppConfig::GetPlacesFileName());
        QFile::remove(TAppConfig::GetConfigFileName());
        TAppConfig::LoadConfig();
        Boxes.clear();
        Details.clear();
    }

    // A window started as the program starts one; its boxes go to the
    // presenter in scope.
    std::unique_ptr<TMainForm> Start(std::chrono::milliseconds RetryInterval = std::chrono::hours(1))
    {
        TMainForm::TOptions o = skvtest::TestFormOptions(StoreDir);
        o.RetryInterval = RetryInterval;
        auto form = std::make_unique<TMainForm>(o);
        if (form->Created())
            form->show();
        return form;
    }

    // Records each box as "<title>: <text>" (and its detail, when it has
    // one, in Details) and answers through Answer (OK unless set).
    trv::TMsgBoxPresenter Collect()
    {
        return [this](const trv::TMsgBoxRequest& R) {
            Boxes << R.Title + ": " + R.Text;
            Details << R.Detail;
            return Answer ? Answer(R) : uint32_t(trv::IDOK);
        };
    }

    QString StoreDir;
    QStringList Boxes;
    QStringList Details;
    std::function<uint32_t(const trv::TMsgBoxRequest&)> Answer;
};

} // namespace

// Places added and deleted, and a setting changed, while the disk refuses
// them: the user is told, the list keeps them, and closing the window saves
// them. When closing cannot save either, the user is told why before the
// window goes and chooses: try again (which saves once the disk takes it),
// close without saving (the files stay as they were), or keep the window.
TEST_F(UnsavedChangesTest, ChangesToldUnsavedAreSavedAtClosingOrTheUserChooses)
{
    const QString closingBox = QStringLiteral(
        "Skyrandel Viewer: Your places could not be saved. Your settings could not be saved.\n\n"
        "If you close Skyrandel Viewer now, your changes are lost. Mend the cause below (free "
        "some space on the disk, say) and try again, or close without saving.");
    const struct
    {
        const char* Name;
        bool LiftBeforeClosing;
        // The answers to the closing box, in turn; the disk takes the save
        // once the first is given when LiftOnAnswer.
        std::vector<uint32_t> Answers;
        bool LiftOnAnswer;
        bool Closes;
        bool Saved;
    } cases[] = {
        {"space back before closing", true, {}, false, true, true},
        {"try again once space is back", false, {trv::IDYES}, true, true, true},
        {"try again while the disk still refuses, then close without saving",
         false,
         {trv::IDYES, trv::IDNO},
         false,
         true,
         false},
        {"cancel keeps the window", false, {trv::IDCANCEL}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOver();
        trv::TMsgBoxPresenterScope presenter(Collect());
        std::unique_ptr<TMainForm> form = Start();
        ASSERT_TRUE(form->Created());
        AddPlace(*form, "Kept");
        AddPlace(*form, "Gone");
        ASSERT_EQ(SavedPlaceNames(), QStringList({"Kept", "Gone"}));
        const QByteArray oldPlaces = [] {
            QFile f(TAppConfig::GetPlacesFileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        auto full = std::make_optional<trvtest::TFileSizeLimit>(0);
        ASSERT_TRUE(full->Active());
        AddPlace(*form, "Added");
        DeletePlace(*form, "Gone");
        TAppConfig::SetShownGettingStarted(true);
        EXPECT_FALSE(TAppConfig::SaveConfig().isEmpty());
        trvtest::DeliverPostedEvents();
        ASSERT_EQ(Boxes, QStringList({"My Places: Your places could not be saved."}));
        EXPECT_TRUE(Details[0].contains(FileTooLarge)) << Details[0].toStdString();
        EXPECT_TRUE(form->Controller()->ViewModel().PlacesUnsaved());
        Boxes.clear();
        Details.clear();

        if (c.LiftBeforeClosing)
            full.reset();
        size_t answered = 0;
        Answer = [&](const trv::TMsgBoxRequest& R) {
            EXPECT_EQ(R.Flags, trv::MB_YESNOCANCEL | trv::MB_ICONWARNING);
            EXPECT_EQ(R.Captions, (std::vector<std::pair<uint32_t, QString>>{
                                      {trv::IDYES, "Try Again"}, {trv::IDNO, "Close Without Saving"}}));
            if (c.LiftOnAnswer)
                full.reset();
            return answered < c.Answers.size() ? c.Answers[answered++] : uint32_t(trv::IDNO);
        };
        EXPECT_EQ(form->close(), c.Closes);
        EXPECT_EQ(!form->isVisible(), c.Closes);
        EXPECT_EQ(answered, c.Answers.size());
        EXPECT_EQ(Boxes, QStringList(c.Answers.size(), closingBox));
        for (const QString& detail : Details) {
            // Both causes, each naming its file and the system's reason.
            EXPECT_TRUE(detail.contains(TAppConfig::GetPlacesFileName()) &&
                        detail.contains(TAppConfig::GetConfigFileName()) && detail.count(FileTooLarge) == 2)
                << detail.toStdString();
        }
        full.reset();
        Answer = nullptr;
        if (c.Saved) {
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Kept", "Added"}));
            TAppConfig::LoadConfig();
            EXPECT_TRUE(TAppConfig::ShownGettingStarted());
        } else {
            QFile f(TAppConfig::GetPlacesFileName());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == oldPlaces);
            EXPECT_FALSE(QFile::exists(TAppConfig::GetConfigFileName()));
        }
        if (!c.Closes) {
            // The changes stay with the window, and go at the next close.
            EXPECT_TRUE(form->Controller()->ViewModel().PlacesUnsaved());
            Boxes.clear();
            EXPECT_TRUE(form->close());
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Kept", "Added"}));
        }
    }
}

// A start that cannot make the lock file says so with the system's reason,
// and runs. It takes the lock before its first save, or when it retries
// meanwhile; a second copy started after that is refused, and no place of
// the first is lost. A copy that finds a second one holding the lock by
// then says so and saves nothing over the second's places.
TEST_F(UnsavedChangesTest, AStartWithoutTheLockTakesItBeforeItSavesAndASecondCopyIsRefused)
{
    const QString lockFile = TInstanceLock::UserFileName();
    const QString startNote =
        QStringLiteral("Skyrandel Viewer: ") + TUserSession::LockNotMadeText(lockFile, FileTooLarge);
    const QString refused = QStringLiteral("Skyrandel Viewer: ") + TUserSession::AlreadyRunningText;
    const QString placesUnsaved = QStringLiteral("My Places: Your places could not be saved.");
    enum TTake
    {
        ByRetry,     // the retry takes it, then the second copy starts
        BySave,      // a change saved takes it, then the second copy starts
        SecondFirst, // the second copy starts before the first takes it
    };
    const struct
    {
        const char* Name;
        TTake Take;
    } cases[] = {
        {"taken by the retry", ByRetry}, {"taken by a save", BySave}, {"the second copy first", SecondFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(TAppConfig::GetPlacesFileName());
        Boxes.clear();
        Details.clear();
        trv::TMsgBoxPresenterScope presenter(Collect());
        std::unique_ptr<TMainForm> first;
        {
            trvtest::TFileSizeLimit full(0);
            ASSERT_TRUE(full.Active());
            first = Start(c.Take == ByRetry ? std::chrono::milliseconds(1) : std::chrono::hours(1));
            ASSERT_TRUE(first->Created());
            trvtest::DeliverPostedEvents();
            EXPECT_EQ(Boxes, QStringList({startNote}));
            EXPECT_FALSE(first->Session().InstanceLock()->IsLocked());
            EXPECT_FALSE(QFile::exists(lockFile));
            // Refused by the lock, not by the disk: told with the lock's words.
            AddPlace(*first, "Early");
            trvtest::DeliverPostedEvents();
            ASSERT_EQ(Boxes.size(), 2);
            EXPECT_EQ(Boxes[1], placesUnsaved);
            EXPECT_EQ(Details[1],
                      QStringLiteral("The lock file \"%1\" could not be made (%2); nothing is saved "
                                     "until it can be.")
                          .arg(lockFile, FileTooLarge));
            EXPECT_FALSE(QFile::exists(TAppConfig::GetPlacesFileName()));
        }
        Boxes.clear();
        std::unique_ptr<TMainForm> second;
        if (c.Take == ByRetry) {
            ASSERT_TRUE(trvtest::PumpUntil([&] { return first->Session().InstanceLock()->IsLocked(); }));
            EXPECT_FALSE(first->Session().RetryTimer().isActive());
            // What waited is saved with the lock.
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Early"}));
        } else if (c.Take == BySave) {
            AddPlace(*first, "Later");
            EXPECT_TRUE(first->Session().InstanceLock()->IsLocked());
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Early", "Later"}));
        } else {
            second = Start();
            ASSERT_TRUE(second->Created());
            AddPlace(*second, "Second's");
            AddPlace(*first, "Later");
            trvtest::DeliverPostedEvents();
            EXPECT_FALSE(first->Session().InstanceLock()->IsLocked());
            EXPECT_TRUE(first->Session().InstanceLock()->Refused());
            EXPECT_FALSE(first->Session().RetryTimer().isActive());
            EXPECT_EQ(Boxes, QStringList({QStringLiteral("Skyrandel Viewer: ") +
                                          TUserSession::LockTakenByAnotherText(lockFile)}));
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Second's"}));
            // Told once: this copy closes without asking, and saves nothing.
            Boxes.clear();
            EXPECT_TRUE(first->close());
            first.reset();
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
            AddPlace(*second, "Second's next");
            EXPECT_EQ(SavedPlaceNames(), QStringList({"Second's", "Second's next"}));
            second.reset();
            continue;
        }
        second = Start();
        EXPECT_FALSE(second->Created());
        EXPECT_EQ(Boxes, QStringList({refused}));
        second.reset();
        AddPlace(*first, "After");
        EXPECT_EQ(SavedPlaceNames().last(), QStringLiteral("After"));
        EXPECT_EQ(SavedPlaceNames().first(), QStringLiteral("Early"));
        first.reset();
    }
}

namespace {

void RenamePlace(TMainForm& Form, const QString& Name, const QString& NewName)
{
    TMyPlacesDatabase& db = Form.Controller()->ViewModel().MyPlacesDb();
    for (int i = 0; i < db.Count(); ++i)
        if (db.Item(i)->Name() == Name) {
            db.Item(i)->SetName(NewName);
            return;
        }
    ADD_FAILURE() << "no place " << Name.toStdString();
}

} // namespace

// Places and a setting whose save the disk refused wait, and are saved by
// the retry once the disk takes them, with no further change and no closing.
TEST_F(UnsavedChangesTest, WhatWaitsIsSavedByTheRetryOnceTheDiskTakesIt)
{
    trv::TMsgBoxPresenterScope presenter(Collect());
    std::unique_ptr<TMainForm> form = Start(std::chrono::milliseconds(10));
    ASSERT_TRUE(form->Created());
    ASSERT_TRUE(form->Session().InstanceLock()->IsLocked());
    EXPECT_FALSE(form->Session().RetryTimer().isActive()) << "nothing waits yet";
    AddPlace(*form, "Kept");
    {
        trvtest::TFileSizeLimit full(0);
        ASSERT_TRUE(full.Active());
        AddPlace(*form, "Added");
        TAppConfig::SetShownGettingStarted(true);
        EXPECT_FALSE(form->Session().SaveSettings().isEmpty());
        trvtest::DeliverPostedEvents();
        EXPECT_TRUE(form->Session().SomethingWaits());
        EXPECT_TRUE(form->Session().RetryTimer().isActive());
    }
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !form->Session().SomethingWaits(); }));
    EXPECT_FALSE(form->Session().RetryTimer().isActive());
    EXPECT_EQ(SavedPlaceNames(), QStringList({"Kept", "Added"}));
    EXPECT_TRUE(FileSaysSlidesShown());
    EXPECT_EQ(Boxes, QStringList({"My Places: Your places could not be saved."}));
}

// A session's end (a logout, a shutdown, Ctrl+C, the terminal gone) ends
// the program as Exit does, without a box: places added, renamed and deleted
// and a setting changed while the disk refused them are in their files once
// the disk takes them again, and the lock is let go. The signal is sent to a
// process of its own, whose handlers it sets.
TEST_F(UnsavedChangesTest, ASessionsEndSavesWhatWaitsWithoutAsking)
{
    if (trvtest::RanInFreshProcess())
        return;
    const struct
    {
        const char* Name;
        int Signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOver();
        trv::TMsgBoxPresenterScope presenter(Collect());
        // No retry within the test: only the session's end saves.
        std::unique_ptr<TMainForm> form = Start(std::chrono::hours(1));
        ASSERT_TRUE(form->Created());
        TSessionEnd sessionEnd(form->Session());
        AddPlace(*form, "Kept");
        AddPlace(*form, "Gone");
        {
            trvtest::TFileSizeLimit full(0);
            ASSERT_TRUE(full.Active());
            AddPlace(*form, "Added");
            RenamePlace(*form, "Kept", "Renamed");
            DeletePlace(*form, "Gone");
            TAppConfig::SetShownGettingStarted(true);
            EXPECT_FALSE(form->Session().SaveSettings().isEmpty());
        }
        ASSERT_EQ(SavedPlaceNames(), QStringList({"Kept", "Gone"}));
        ASSERT_TRUE(form->Session().SomethingWaits());
        ASSERT_EQ(::kill(::getpid(), c.Signal), 0);
        // Returns once the handler has ended the session and left the loop;
        // the timer only keeps a handler that never comes from hanging the run.
        QTimer hung;
        hung.setSingleShot(true);
        QObject::connect(&hung, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hung.start(trvtest::HangLimit);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(sessionEnd.EndedBy(), c.Signal);
        EXPECT_TRUE(form->Session().Ended());
        EXPECT_EQ(SavedPlaceNames(), QStringList({"Renamed", "Added"}));
        EXPECT_TRUE(FileSaysSlidesShown());
        EXPECT_EQ(Boxes, QStringList({"My Places: Your places could not be saved."}));
        TInstanceLock next;
        EXPECT_TRUE(next.TryLock()) << "the lock is let go";
    }
}

// Clear Cache with places waiting: they are saved before the lock is let go
// and the new copy starts, which finds them. While the disk still refuses
// them the user is asked first, as at Exit; staying starts nothing and
// keeps the lock and the changes.
TEST_F(UnsavedChangesTest, ClearCacheSavesWhatWaitsBeforeTheNewCopyStarts)
{
    const QString asked = QStringLiteral("Skyrandel Viewer: ") +
                          TUserSession::UnsavedOnClosingText(
                              {TAppModel::PlacesNotSavedText(), TAppConfig::ConfigNotSavedText()});
    const struct
    {
        const char* Name;
        // The answer to the box that asks about what waits; the disk takes
        // the save once it is given when RoomOnAnswer.
        uint32_t Answer;
        bool RoomOnAnswer;
        bool Starts;
    } cases[] = {
        {"the disk still refuses and the user stays", trv::IDCANCEL, false, false},
        {"room again and the user tries again", trv::IDYES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOver();
        std::optional<trvtest::TFileSizeLimit> full;
        int askedAboutWaiting = 0;
        Answer = [&](const trv::TMsgBoxRequest& R) {
            if (R.Title == QStringLiteral("Clear cache?"))
                return uint32_t(trv::IDYES);
            if (R.Title != QStringLiteral("Skyrandel Viewer"))
                return uint32_t(trv::IDOK);
            ++askedAboutWaiting;
            if (c.RoomOnAnswer)
                full.reset();
            return c.Answer;
        };
        trv::TMsgBoxPresenterScope presenter(Collect());
        std::unique_ptr<TMainForm> form = Start();
        ASSERT_TRUE(form->Created());
        AddPlace(*form, "Kept");
        full.emplace(0);
        ASSERT_TRUE(full->Active());
        AddPlace(*form, "Waiting");
        trvtest::DeliverPostedEvents();
        TMainMenuDropDownLayout* menu = form->TitlebarLayout()->MainMenu();
        std::unique_ptr<TMainForm> next;
        int askedBeforeStart = -1;
        QStringList nextPlaces;
        menu->ProgramStarter = [&](const QString&, const QStringList&) {
            askedBeforeStart = askedAboutWaiting;
            next = Start();
            if (next->Created()) {
                const TMyPlacesDatabase& db = next->Controller()->ViewModel().MyPlacesDb();
                for (int i = 0; i < db.Count(); ++i)
                    nextPlaces << db.Item(i)->Name();
            }
            return true;
        };
        menu->ClearCache();
        full.reset();
        EXPECT_EQ(Boxes.mid(0, 3), QStringList({"My Places: Your places could not be saved.",
                                                "Clear cache?: Would you like to clear download caches?\n\n"
                                                "If you proceed, Skyrandel Viewer will restart.",
                                                asked}));
        EXPECT_EQ(askedAboutWaiting, 1);
        if (c.Starts) {
            EXPECT_EQ(askedBeforeStart, 1) << "asked before the start";
            ASSERT_NE(next, nullptr);
            EXPECT_TRUE(next->Created());
            EXPECT_EQ(nextPlaces, QStringList({"Kept", "Waiting"}));
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(next->Session().InstanceLock()->IsLocked());
        } else {
            EXPECT_EQ(askedBeforeStart, -1) << "nothing started";
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->Session().InstanceLock()->IsLocked());
            EXPECT_TRUE(form->Controller()->ViewModel().PlacesUnsaved());
            EXPECT_FALSE(TAppConfig::ClearCacheOnStartup());
        }
        Answer = nullptr;
        form.reset();
        next.reset();
    }
}
