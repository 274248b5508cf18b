// A ".prj" read while the program runs in a real window (an X server with a
// window manager): texts that stop the projection library are told through
// the Add Shape dialog and the program goes on to save at Exit; and the
// display lost while a reading is under way ends the program as Qt ends it.

#include "TestPrjFixtures.h"
#include "TestScreens.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "TestUserFolders.h"
#include "skvAddShapeForm.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvAppModel.h"
#include "skvDialogLayouts.h"
#include "skvMainForm.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvOpenedShapeFile.h"
#include "skvViewerFixtures.h"
#include "trvExecutor.h"
#include "trvMessageBox.h"
#include "trvPrjText.h"
#include "trvShapePrjUtils.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>

using namespace skv;

namespace prjunderx {

constexpr trvtest::TScreenSetup PrjScreen{1280, 800, 1.0};

void Click(QWidget* W)
{
    ASSERT_NE(W, nullptr);
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

class PrjUnderX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        QFile::remove(TAppConfig::GetPlacesFileName());
        TAppConfig::LoadConfig();
    }

    std::unique_ptr<TMainForm> Form;
};

} // namespace prjunderx

using namespace prjunderx;

// Each text on which the projection library crashes, in the ".prj" of a
// shapefile picked in the Add Shape dialog: the user is told it cannot be
// read, with the reason (the screening's: the library never sees it), the
// window goes on, and a place added before is saved at Exit.
TEST_F(PrjUnderX, ATextThatStopsTheLibraryIsToldAndThePlaceIsSavedAtExit)
{
    if (trvtest::RanOnFramedScreen(PrjScreen))
        return;
    ASSERT_NO_FATAL_FAILURE(skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/prj-store", Form));
    skvtest::AddPlace(*Form, "Nelson", -41.27, 173.28);
    QTemporaryDir dir;
    QStringList asked;
    const trv::TMsgBoxPresenterScope answers([&](const trv::TMsgBoxRequest& R) {
        asked << R.Text;
        return uint32_t(trv::IDNO);
    });
    for (const trvtest::TNamedPrjText& text : trvtest::PrjTextsStoppingTheLibrary()) {
        SCOPED_TRACE(text.Name);
        const QString stem = dir.filePath(QStringLiteral("grid%1").arg(asked.size()));
        trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{{{174.7, -41.3}, {174.85, -41.18}}}},
                                    text.Text);
        const QString file = stem + QStringLiteral(".shp");
        asked.clear();
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            auto* form = dynamic_cast<TAddShapeForm*>(&Dialog);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            Click(form->SourceList()->BrowseButton());
            form->BrowsePage()->ApplyChosenFile(file);
            EXPECT_TRUE(trvtest::PumpUntil([&] { return !form->BrowsePage()->PrjReading().Reading(); }));
            Click(form->Buttons()->RightButtons().at(0));
            EXPECT_TRUE(form->isVisible()) << "No keeps the dialog open";
            return int(QDialog::Rejected);
        });
        Form->Controller()->AddShapeFile();
        EXPECT_EQ(asked, QStringList({QStringLiteral("The shape file \"") + file +
                                      QStringLiteral("\" has a \".prj\" that cannot be read: its map "
                                                     "projection names a grid or model file, which no map "
                                                     "projection takes\n\nAdd it anyway, its coordinates "
                                                     "read as WGS84?")}));
    }
    EXPECT_EQ(Form->Controller()->ViewModel().OpenedShapeFiles().Count(), 0);
    EXPECT_TRUE(Form->isVisible());
    Click(Form->TitlebarLayout()->MenuButton());
    TAppButton* exitItem = Form->TitlebarLayout()->MainMenu()->Button("Exit");
    ASSERT_NE(exitItem, nullptr);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return exitItem->isVisible(); }));
    Click(exitItem);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(skvtest::SavedPlaceNames(), QStringList({"Nelson"}));
}

// The display connection lost while a ".prj" is being read (the reading
// held in the library, as the Add Shape pages read on a thread of their own
// that nothing waits for): Qt ends the program with exit(1), and that is
// how it ends, never by a signal.
TEST_F(PrjUnderX, TheDisplayLostDuringAReadingEndsTheProgramAsQtEndsIt)
{
    if (trvtest::RanOnFramedScreen(PrjScreen))
        return;
    EXPECT_EXIT(
        {
            skvtest::ShowMainWindowWithSample(trvtest::UserHome() + "/prj-store", Form);
            // WGS 84 with an ensemble the library takes a while over,
            // unscreened, read over and over.
            QString wkt = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"));
            wkt.insert(wkt.indexOf(QStringLiteral("MEMBER[")),
                       QStringLiteral("MEMBER[\"x\"],").repeated(1000));
            trv::TPrjText text;
            text.Form = trv::ptfWkt;
            text.Utf8 = wkt.toUtf8();
            const auto readings = std::make_shared<std::atomic<int>>(0);
            if (!trv::OwnThreadExecutor().Execute(
                    [text, readings] {
                        for (;;) {
                            trv::DescribeScreenedPrjText(text);
                            ++*readings;
                        }
                    },
                    trv::TCancellationTokenFactory::GetObject()))
                std::exit(3);
            // One reading has ended: the next is under way as the display goes.
            if (!trvtest::PumpUntil([&] { return *readings >= 1; }))
                std::exit(4);
            auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
            ::shutdown(xcb_get_file_descriptor(x11->connection()), SHUT_RDWR);
            for (;;)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("The X11 connection broke"));
}
