#include "skvAddShapeForm.h"

#include "FileOpenWatch.h"
#include "ManualExecutor.h"
#include "TestFreshProcess.h"
#include "TestNZTM.h"
#include "TestPrjFixtures.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "gpnGeoPaneControl.h"
#include "gpnShapeFileLayer.h"
#include "skvAddShapeFromLibLayout.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppButton.h"
#include "skvAppModel.h"
#include "skvBasePkg.h"
#include "skvBasePkgLocalStore.h"
#include "skvDialogLayouts.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPackageSource.h"
#include "skvSidebarLayout.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"
#include "trvShapeFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// Message boxes recorded as "Title: Text" instead of shown.
struct TRecordedBoxes
{
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text;
        return uint32_t(1);
    }};
};

// Waits until neither page is reading a ".prj": they read it off the
// window's thread.
void WaitForPrjReadings(TAddShapeForm& Form)
{
    EXPECT_TRUE(trvtest::PumpUntil([&] {
        return !Form.BrowsePage()->PrjReading().Reading() && !Form.LibraryPage()->PrjReading().Reading();
    }));
}

// Runs Start, which opens the Add Shape file dialog (the controller's
// command, or what the user does to run it); Drive works the shown dialog
// and says whether the dialog should have closed with OK.
void RunAddShapeDialog(const std::function<void(TAddShapeForm&)>& Drive, bool ExpectAccepted,
                       const std::function<void()>& Start)
{
    int runs = 0;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        ++runs;
        auto* form = dynamic_cast<TAddShapeForm*>(&Dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        Drive(*form);
        WaitForPrjReadings(*form); // an OK pressed meanwhile acts then
        const int result = form->isVisible() ? int(QDialog::Rejected) : form->result();
        EXPECT_EQ(result == QDialog::Accepted, ExpectAccepted);
        return result;
    });
    Start();
    EXPECT_EQ(runs, 1);
}

// The sample package open on a controller, shapefiles written to a fresh
// folder, and message boxes recorded instead of shown.
struct TAddShapeFixture : TRecordedBoxes
{
    QTemporaryDir Dir;
    skvtest::TTestController Controller{trvtest::UserHome() + QStringLiteral("/add-shape/store")};
    std::unique_ptr<sk::TBasePkgLocalStore> Store = skvtest::MakeStore(QStringLiteral("add-shape"));

    TAddShapeFixture()
    {
        auto source = std::make_unique<TPackageSource>();
        source->Open(skvtest::SamplePackage(QStringLiteral("E2.201311")), Store.get());
        Controller.SetPackageSource(std::move(source));
    }

    // A line near Wellington: in degrees, or in New Zealand grid metres.
    QString Write(const QString& Stem, bool Grid, const QString& Prj)
    {
        const QString stem = Dir.filePath(Stem);
        const std::vector<QPointF> line = Grid ? std::vector<QPointF>{{1748000, 5427000}, {1760000, 5440000}}
                                               : std::vector<QPointF>{{174.7, -41.3}, {174.85, -41.18}};
        trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{line}}, Prj);
        return stem + QStringLiteral(".shp");
    }

    // Runs the controller's command, or Start when given (how the user
    // starts it), and Drive on the dialog (RunAddShapeDialog).
    void AddShapeFile(const std::function<void(TAddShapeForm&)>& Drive, bool ExpectAccepted,
                      const std::function<void()>& Start = {})
    {
        RunAddShapeDialog(
            Drive, ExpectAccepted, Start ? Start : [this] { Controller.AddShapeFile(); });
    }
};

void ClickAddShape(QWidget* W)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

// Once the ".prj" has been read.
void ClickOK(TAddShapeForm& Form)
{
    WaitForPrjReadings(Form);
    ClickAddShape(Form.Buttons()->RightButtons().at(0));
}

// Picks the file on the Browse page, types the label, and presses OK.
void BrowseAndAdd(TAddShapeForm& Form, const QString& File, const QString& Label)
{
    ClickAddShape(Form.SourceList()->BrowseButton());
    EXPECT_TRUE(Form.BrowsePage()->isVisible());
    EXPECT_FALSE(Form.LibraryPage()->isVisible());
    QTest::keyClicks(Form.BrowsePage()->LabelEdit(), Label);
    Form.BrowsePage()->ApplyChosenFile(File); // what the file dialog's choice does
    ClickOK(Form);
}

} // namespace

// A ".prj" that is there but cannot be read is named with its reason when
// OK is pressed, and the user decides: No keeps the dialog open, Yes adds
// the file read as the projection chosen.
TEST(AddShapeForm, APrjThatCannotBeReadIsToldAndTheUserDecides)
{
    const struct
    {
        const char* Stem;
        QByteArray Prj;
        const char* Reason;
    } cases[] = {
        {"cut", QByteArray(trvtest::NztmPrj).left(120), "missing , or ]"},
        {"empty", QByteArray(), "it is empty"},
        {"big", QByteArray(trvtest::NztmPrj) + QByteArray(1 << 20, ' '),
         "it is larger than 36 KiB, far larger than any coordinate system's text"},
        {"grid", trvtest::PrjTextsStoppingTheLibrary().front().Text.toUtf8(),
         "its map projection names a grid or model file, which no map projection takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        TAddShapeFixture f;
        QStringList asked;
        const trv::TMsgBoxPresenterScope answers([&](const trv::TMsgBoxRequest& r) {
            asked << r.Title + QStringLiteral(": ") + r.Text;
            return uint32_t(asked.size() == 1 ? trv::IDNO : trv::IDYES);
        });
        const QString file = f.Write(QLatin1String(c.Stem), true, QString());
        QFile prj(f.Dir.filePath(QLatin1String(c.Stem) + QStringLiteral(".prj")));
        ASSERT_TRUE(prj.open(QIODevice::WriteOnly) && prj.write(c.Prj) == c.Prj.size());
        prj.close();
        f.AddShapeFile(
            [&](TAddShapeForm& Form) {
                ClickAddShape(Form.SourceList()->BrowseButton());
                Form.BrowsePage()->ApplyChosenFile(file);
                WaitForPrjReadings(Form);
                QTest::keyClick(Form.BrowsePage()->ProjectionList(), Qt::Key_Down);
                ASSERT_EQ(Form.BrowsePage()->Projection(), QStringLiteral("NZGD2000"));
                ClickOK(Form);
                EXPECT_TRUE(Form.isVisible()) << "No keeps the dialog open";
                ClickOK(Form);
            },
            true);
        const QString question = QStringLiteral("Shape file: The shape file \"") + file +
                                 QStringLiteral("\" has a \".prj\" that cannot be read: ") +
                                 QLatin1String(c.Reason) +
                                 QStringLiteral("\n\nAdd it anyway, its coordinates read as NZGD2000?");
        EXPECT_EQ(asked, QStringList({question, question}));
        const TOpenedShpFileList& list = f.Controller.ViewModel().OpenedShapeFiles();
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(0)->Projection(), QStringLiteral("NZGD2000"));
        EXPECT_GT(list.Item(0)->ShpFile()->MinX(), 174.0) << "in degrees";
        EXPECT_LT(list.Item(0)->ShpFile()->MaxX(), 175.5);
    }
}

// Where the projection library's database cannot be found, files that say
// NZTM in any form still open where they lie.
TEST(AddShapeForm, NZTMFilesOpenWithoutTheProjectionLibrarysDatabase)
{
    const QTemporaryDir empty;
    if (trvtest::RanInFreshProcess({"PROJ_DATA=" + empty.path().toStdString(), "PROJ_LIB="}))
        return;
    ASSERT_TRUE(QDir(qEnvironmentVariable("PROJ_DATA")).isEmpty());
    QTemporaryDir dir;
    TOpenedShpFileList list;
    for (const QString& form : trvtest::PrjFixtureForms()) {
        SCOPED_TRACE(form.toStdString());
        const QString stem = dir.filePath(form);
        trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{{{1748000, 5427000}, {1760000, 5440000}}}},
                                    trvtest::PrjFixture(QStringLiteral("nztm"), form));
        const TOpenedShpFile* item = nullptr;
        try {
            item = list.Open(stem + QStringLiteral(".shp"), form, QStringLiteral("NZGD2000"), trv::clNavy);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_NEAR(item->ShpFile()->MinX(), 174.76, 0.05);
        EXPECT_NEAR(item->ShpFile()->MaxY(), -41.17, 0.05);
    }
    EXPECT_EQ(list.Count(), trvtest::PrjFixtureForms().size());
}

// Files picked on disk open with the projection their ".prj" names, found
// whatever the case of its name; grid metres arrive as degrees.
TEST(AddShapeForm, BrowsedFilesOpenWithTheirDatum)
{
    const struct
    {
        const char* Stem;
        bool Grid;
        const char* Prj;
        const char* PrjExt; // the ".prj" renamed to this
        const char* Projection;
    } cases[] = {
        {"roads_wgs84", false, trvtest::Wgs84Prj, ".prj", "WGS84"},
        {"roads_nztm", true, trvtest::NztmPrj, ".prj", "NZGD2000"},
        {"Roads_Upper", true, trvtest::NztmPrj, ".PRJ", "NZGD2000"},
        {"roads_noprj", false, "", ".prj", "WGS84"},
    };
    TAddShapeFixture f;
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        const QString file = f.Write(QLatin1String(c.Stem), c.Grid, QLatin1String(c.Prj));
        const QString stem = f.Dir.filePath(QLatin1String(c.Stem));
        if (*c.Prj && QLatin1String(c.PrjExt) != QLatin1String(".prj")) {
            ASSERT_TRUE(QFile::rename(stem + ".prj", stem + QLatin1String(c.PrjExt)));
        }
        f.AddShapeFile([&](TAddShapeForm& Form) { BrowseAndAdd(Form, file, QString()); }, true);
        TOpenedShpFileList& list = f.Controller.ViewModel().OpenedShapeFiles();
        ASSERT_EQ(list.Count(), ++expected);
        const TOpenedShpFile* item = list.Item(expected - 1);
        EXPECT_EQ(item->ShpFileName(), file);
        EXPECT_EQ(item->ShpLabel(), QLatin1String(c.Stem)); // the label left empty takes the name
        EXPECT_EQ(item->Projection(), QLatin1String(c.Projection));
        EXPECT_EQ(item->ShpColor(), trv::clNavy);
        EXPECT_GT(item->ShpFile()->MinX(), 174.0) << "in degrees";
        EXPECT_LT(item->ShpFile()->MaxX(), 175.5);
        EXPECT_LT(item->ShpFile()->MaxY(), -41.0);
    }
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();
}

// A name typed into the field is read as a chosen one: its ".prj" picks the
// projection, when the typing is done (Return) or at OK. Shapes that would
// lie outside the world in the projection they get are refused in words,
// from the LAYERS list's Add button on, and nothing is listed.
TEST(AddShapeForm, TypedFilesOpenWithTheirDatumOrAreRefused)
{
    TMainForm::LoadResources();
    const struct
    {
        const char* Stem;
        bool Grid;
        const char* Prj;
        bool Return;            // the typing ended with Return, else OK clicked
        const char* Projection; // what the list shows before OK, and what is opened
        const char* Refusal;    // the start of the error box's text when refused
    } cases[] = {
        {"typed_nztm", true, trvtest::NztmPrj, true, "NZGD2000", nullptr},
        {"typed_nztm_ok", true, trvtest::NztmPrj, false, "NZGD2000", nullptr},
        {"typed_wgs84", false, trvtest::Wgs84Prj, false, "WGS84", nullptr},
        {"typed_nztm_noprj", true, "", false, "WGS84", "Error: The shape file \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        TAddShapeFixture f;
        TLayersSidebarLayout layers(nullptr, &f.Controller);
        const QString file = f.Write(QLatin1String(c.Stem), c.Grid, QLatin1String(c.Prj));
        f.AddShapeFile(
            [&](TAddShapeForm& Form) {
                ClickAddShape(Form.SourceList()->BrowseButton());
                QTest::keyClicks(Form.BrowsePage()->LabelEdit(), QStringLiteral("Roads"));
                QLineEdit* name = Form.BrowsePage()->FileNameEdit();
                QTest::keyClicks(name, file);
                if (c.Return) {
                    QTest::keyPress(name, Qt::Key_Return);
                    WaitForPrjReadings(Form);
                    EXPECT_EQ(Form.BrowsePage()->ProjectionList()->currentText(), QLatin1String(c.Projection))
                        << "shown before the dialog closes";
                    QTest::keyRelease(name, Qt::Key_Return);
                } else {
                    ClickOK(Form); // which reads the name's ".prj" and acts once it is read
                    WaitForPrjReadings(Form);
                }
                EXPECT_FALSE(Form.isVisible());
            },
            true, [&] { ClickAddShape(layers.AddButton()); });
        TOpenedShpFileList& list = f.Controller.ViewModel().OpenedShapeFiles();
        if (c.Refusal) {
            EXPECT_EQ(list.Count(), 0);
            EXPECT_TRUE(layers.ItemData().empty());
            ASSERT_EQ(f.Boxes.size(), 1);
            EXPECT_TRUE(f.Boxes[0].startsWith(QLatin1String(c.Refusal))) << f.Boxes[0].toStdString();
            for (const QString& part : {file, QStringLiteral("outside the world"), QStringLiteral("WGS84")})
                EXPECT_TRUE(f.Boxes[0].contains(part)) << part.toStdString();
            continue;
        }
        EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();
        ASSERT_EQ(list.Count(), 1);
        const TOpenedShpFile* item = list.Item(0);
        EXPECT_EQ(item->ShpFileName(), file);
        EXPECT_EQ(item->ShpLabel(), QStringLiteral("Roads"));
        EXPECT_EQ(item->Projection(), QLatin1String(c.Projection));
        EXPECT_GT(item->ShpFile()->MinX(), 174.0) << "in degrees";
        EXPECT_LT(item->ShpFile()->MaxX(), 175.5);
        EXPECT_LT(item->ShpFile()->MaxY(), -41.0);
    }
}

// A projection picked by hand after the name was read stays picked, also
// when it puts the shapes outside the world.
TEST(AddShapeForm, APickedProjectionWinsOverTheReadOne)
{
    TMainForm::LoadResources();
    TAddShapeFixture f;
    TLayersSidebarLayout layers(nullptr, &f.Controller);
    const QString nztm = f.Write(QStringLiteral("picked_nztm"), true, QLatin1String(trvtest::NztmPrj));
    f.AddShapeFile(
        [&](TAddShapeForm& Form) {
            ClickAddShape(Form.SourceList()->BrowseButton());
            Form.BrowsePage()->ApplyChosenFile(nztm);
            WaitForPrjReadings(Form);
            ASSERT_EQ(Form.BrowsePage()->Projection(), QStringLiteral("NZGD2000"));
            Form.BrowsePage()->SetProjection(QStringLiteral("WGS84"));
            ClickOK(Form);
        },
        true, [&] { ClickAddShape(layers.AddButton()); });
    EXPECT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Count(), 0);
    ASSERT_EQ(f.Boxes.size(), 1);
    EXPECT_TRUE(f.Boxes[0].contains(QStringLiteral("lies outside the world in the projection WGS84")))
        << f.Boxes[0].toStdString();
}

// What is missing is named and the dialog stays open; a typed label wins.
TEST(AddShapeForm, ChecksKeepTheDialogOpen)
{
    TAddShapeFixture f;
    const QString file = f.Write(QStringLiteral("coast"), false, QString());
    f.AddShapeFile(
        [&](TAddShapeForm& Form) {
            ClickAddShape(Form.SourceList()->BrowseButton());
            Form.BrowsePage()->FileNameEdit()->setText(f.Dir.filePath(QStringLiteral("absent.shp")));
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            Form.BrowsePage()->FileNameEdit()->setText(file);
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            QTest::keyClicks(Form.BrowsePage()->LabelEdit(), QStringLiteral("   "));
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            ClickAddShape(Form.SourceList()->LibraryButton());
            EXPECT_TRUE(Form.LibraryPage()->isVisible());
            Form.LibraryPage()->List()->clearSelection();
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            ClickAddShape(Form.SourceList()->BrowseButton());
            Form.BrowsePage()->LabelEdit()->setText(QStringLiteral("My coast"));
            ClickOK(Form);
        },
        true);
    EXPECT_EQ(f.Boxes,
              QStringList({"Shape file: Please specify a shape file.", "Label: Please specify a label.",
                           "Label: Please specify a label.", "Shape file: Please select a shape file."}));
    ASSERT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Count(), 1);
    EXPECT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Item(0)->ShpLabel(), QStringLiteral("My coast"));

    // Cancel adds nothing.
    f.AddShapeFile([&](TAddShapeForm& Form) { ClickAddShape(Form.Buttons()->RightButtons().at(1)); }, false);
    EXPECT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Count(), 1);
}

// The library lists the country's shapefiles by name; a picked one opens
// under that name.
TEST(AddShapeForm, LibraryFilesOpenUnderTheirNames)
{
    TAddShapeFixture f;
    const QStringList files = f.Controller.GetPackageSource()->BasePkg()->ShapeFiles();
    ASSERT_FALSE(files.isEmpty());
    f.AddShapeFile(
        [&](TAddShapeForm& Form) {
            QTreeWidget* list = Form.LibraryPage()->List();
            ASSERT_EQ(list->topLevelItemCount(), files.size());
            for (int i = 0; i < files.size(); ++i)
                EXPECT_EQ(list->topLevelItem(i)->text(0), QFileInfo(files[i]).completeBaseName());
            const QRect row = list->visualItemRect(list->topLevelItem(files.size() - 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            ClickOK(Form);
        },
        true);
    ASSERT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Count(), 1);
    const TOpenedShpFile* item = f.Controller.ViewModel().OpenedShapeFiles().Item(0);
    EXPECT_EQ(item->ShpFileName(), files.last());
    EXPECT_EQ(item->ShpLabel(), QFileInfo(files.last()).completeBaseName());
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();
}

// A file's ".prj" is read once per add, from the choice to the file's
// opening, on either page, and also when OK is pressed again after a No.
TEST(AddShapeForm, APrjIsReadOncePerAdd)
{
    TAddShapeFixture f;
    // one that cannot be read: asked twice, No then Yes
    const QString browsed = f.Write(QStringLiteral("browsed"), false, QStringLiteral("GEOGCS[\"x\""));
    // the library's last file is in NZTM
    const QString library = f.Controller.GetPackageSource()->BasePkg()->ShapeFiles().last();
    const QString libraryPrj = QFileInfo(library).path() + QLatin1Char('/') +
                               QFileInfo(library).completeBaseName() + QStringLiteral(".prj");
    QFile prj(libraryPrj);
    ASSERT_TRUE(prj.open(QIODevice::WriteOnly) && prj.write(trvtest::NztmPrj) > 0);
    prj.close();
    const struct
    {
        const char* Page;
        QString Prj;
        std::function<void(TAddShapeForm&)> Drive;
        const char* Projection;
    } cases[] = {
        {"Browse", QFileInfo(browsed).path() + QStringLiteral("/browsed.prj"),
         [&](TAddShapeForm& Form) {
             ClickAddShape(Form.SourceList()->BrowseButton());
             Form.BrowsePage()->ApplyChosenFile(browsed);
             ClickOK(Form);
             EXPECT_TRUE(Form.isVisible()) << "No keeps the dialog open";
             ClickOK(Form);
         },
         "WGS84"},
        {"Library", libraryPrj,
         [&](TAddShapeForm& Form) {
             QTreeWidget* list = Form.LibraryPage()->List();
             const QRect row = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
             ClickOK(Form);
         },
         "NZGD2000"},
    };
    int answers = 0;
    const trv::TMsgBoxPresenterScope presenter(
        [&](const trv::TMsgBoxRequest&) { return uint32_t(++answers == 1 ? trv::IDNO : trv::IDYES); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        trvtest::TFileOpenWatch watch(QFileInfo(c.Prj).path());
        ASSERT_TRUE(watch.Active()) << watch.Error().toStdString();
        const TOpenedShpFileList& list = f.Controller.ViewModel().OpenedShapeFiles();
        const int listed = list.Count();
        f.AddShapeFile(c.Drive, true);
        ASSERT_EQ(list.Count(), listed + 1);
        EXPECT_EQ(list.Item(listed)->Projection(), QLatin1String(c.Projection));
        EXPECT_EQ(watch.TakeOpened().count(QFileInfo(c.Prj).fileName()), 1);
    }
    EXPECT_EQ(answers, 2);
}

// The ".prj" is read off the window's thread. While its reading is held the
// dialog takes keys and clicks, and an OK pressed meanwhile acts once the
// reading ends: at once when it is read, or, past the deadline, by asking
// about a ".prj" that took too long; a result that comes later changes
// nothing. Each add reads the ".prj" once.
TEST(AddShapeForm, TheDialogAnswersWhileAPrjIsRead)
{
    TAddShapeFixture f;
    QStringList asked;
    const trv::TMsgBoxPresenterScope answers([&](const trv::TMsgBoxRequest& r) {
        asked << r.Title + QStringLiteral(": ") + r.Text;
        return uint32_t(trv::IDYES);
    });
    const QString file = f.Write(QStringLiteral("held"), true, QLatin1String(trvtest::NztmPrj));
    const struct
    {
        const char* Name;
        std::chrono::milliseconds Deadline;
        const char* Reason; // asked with this when past the deadline
    } cases[] = {
        {"read in time", std::chrono::hours(1), nullptr},
        {"past the deadline", std::chrono::milliseconds(50), "it took longer than 0.05 s to read"},
    };
    const TOpenedShpFileList& list = f.Controller.ViewModel().OpenedShapeFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        asked.clear();
        const int listed = list.Count();
        trvtest::TManualExecutor executor;
        trvtest::TFileOpenWatch watch(f.Dir.path());
        ASSERT_TRUE(watch.Active()) << watch.Error().toStdString();
        f.AddShapeFile(
            [&](TAddShapeForm& Form) {
                ClickAddShape(Form.SourceList()->BrowseButton());
                TAddShapeLayout& page = *Form.BrowsePage();
                page.PrjReading().SetExecutor(executor);
                page.PrjReading().SetDeadline(c.Deadline);
                page.ApplyChosenFile(file);
                ASSERT_EQ(executor.QueuedCount(), 1);
                // Held: typing, picking and OK are taken.
                QTest::keyClicks(page.LabelEdit(), QStringLiteral(" roads"));
                QTest::keyClick(page.ProjectionList(), Qt::Key_Down);
                ClickAddShape(Form.Buttons()->RightButtons().at(0));
                EXPECT_EQ(page.LabelEdit()->text(), QStringLiteral("held roads"));
                EXPECT_EQ(page.Projection(), QStringLiteral("NZGD2000"));
                EXPECT_TRUE(Form.isVisible());
                EXPECT_TRUE(page.PrjReading().Reading());
                EXPECT_EQ(asked, QStringList());
                if (!c.Reason) {
                    EXPECT_TRUE(executor.RunNext());
                    WaitForPrjReadings(Form);
                    EXPECT_EQ(page.PrjSystem()->Kind, trv::pskNZTM);
                } else {
                    WaitForPrjReadings(Form);
                    // The reading ends late, its result dropped.
                    EXPECT_TRUE(executor.RunNext());
                    trvtest::DeliverPostedEvents();
                    EXPECT_EQ(page.PrjSystem()->Reason, QLatin1String(c.Reason));
                }
                EXPECT_FALSE(Form.isVisible()) << "OK acts once the reading has ended";
            },
            true);
        EXPECT_EQ(executor.QueuedCount(), 0);
        EXPECT_EQ(watch.TakeOpened().count(QStringLiteral("held.prj")), 1);
        const QStringList question{QStringLiteral("Shape file: The shape file \"") + file +
                                   QStringLiteral("\" has a \".prj\" that cannot be read: ") +
                                   QLatin1String(c.Reason) +
                                   QStringLiteral("\n\nAdd it anyway, its coordinates read as NZGD2000?")};
        EXPECT_EQ(asked, c.Reason ? question : QStringList());
        ASSERT_EQ(list.Count(), listed + 1);
        EXPECT_EQ(list.Item(listed)->ShpLabel(), QStringLiteral("held roads"));
        EXPECT_EQ(list.Item(listed)->Projection(), QStringLiteral("NZGD2000"));
        EXPECT_GT(list.Item(listed)->ShpFile()->MinX(), 174.0) << "in degrees";
    }
}

// Title bar on top, button bar at the bottom with OK and Cancel kept at the
// right edge, the source buttons and the pages between them, at the stored
// size and at a larger one.
TEST(AddShapeForm, PartsFollowTheDialogSize)
{
    TAddShapeFixture f;
    std::vector<int> okRightMargins;
    for (const QSize size : {QSize(600, 468), QSize(820, 560)}) {
        SCOPED_TRACE(size.width());
        TAddShapeForm form(nullptr, QStringLiteral("Add Shape file"), &f.Controller);
        EXPECT_EQ(form.size(), QSize(600, 468));
        form.resize(size);
        form.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
        ASSERT_EQ(form.size(), size);
        const int w = size.width(), h = size.height();
        const TDialogTitlebarLayout* title = form.Titlebar();
        const TDialogButtonBarLayout* buttons = form.Buttons();
        ASSERT_GT(title->height(), 0);
        ASSERT_GT(buttons->height(), 0);
        EXPECT_EQ(title->geometry(), QRect(0, 0, w, title->height()));
        EXPECT_EQ(buttons->geometry(), QRect(0, h - buttons->height() - 1, w, buttons->height()));
        ASSERT_EQ(buttons->RightButtons().size(), 2u);
        const QRect ok = buttons->RightButtons()[0]->geometry();
        const QRect cancel = buttons->RightButtons()[1]->geometry();
        EXPECT_GT(ok.left(), w / 2);
        EXPECT_LT(ok.right(), cancel.left());
        EXPECT_LT(cancel.right(), w);
        EXPECT_TRUE(buttons->rect().contains(cancel));
        okRightMargins.push_back(w - ok.right());

        const int top = title->height() + 16;
        EXPECT_EQ(form.SourceList()->geometry().topLeft(), QPoint(30, top));
        EXPECT_EQ(form.SourceList()->width(), 85);
        const QRect page(QPoint(30 + 85 + 40, top), QPoint(w - 32, buttons->y() - 17));
        EXPECT_EQ(form.LibraryPage()->geometry(), page);
        const QRect browse = form.BrowsePage()->geometry();
        EXPECT_EQ(browse.topLeft(), page.topLeft());
        EXPECT_EQ(browse.width(), page.width());
        EXPECT_GT(browse.height(), 0);
        EXPECT_LE(browse.height(), page.height());
    }
    EXPECT_EQ(okRightMargins[0], okRightMargins[1]);
}

// Return runs OK and Escape cancels when the key is released; a press alone
// (Escape included, which a plain dialog takes as cancel) leaves it open.
TEST(AddShapeForm, ReturnAndEscapeActOnRelease)
{
    const struct
    {
        const char* Name;
        bool Browse;
        Qt::Key Key;
        bool Accepted;
        const char* Box;
    } cases[] = {
        {"return on a filled Browse page", true, Qt::Key_Return, true, nullptr},
        {"keypad enter", true, Qt::Key_Enter, true, nullptr},
        {"escape", true, Qt::Key_Escape, false, nullptr},
        {"return with no library row", false, Qt::Key_Return, false,
         "Shape file: Please select a shape file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAddShapeFixture f;
        const QString file = f.Write(QStringLiteral("keys"), false, QString());
        f.AddShapeFile(
            [&](TAddShapeForm& Form) {
                QWidget* target = Form.LibraryPage()->List();
                if (c.Browse) {
                    ClickAddShape(Form.SourceList()->BrowseButton());
                    Form.BrowsePage()->ApplyChosenFile(file);
                    WaitForPrjReadings(Form);
                    target = Form.BrowsePage()->LabelEdit();
                } else {
                    Form.LibraryPage()->List()->clearSelection();
                }
                target->setFocus();
                QTest::keyPress(target, c.Key);
                EXPECT_TRUE(Form.isVisible());
                QTest::keyRelease(target, c.Key);
                if (c.Box) {
                    EXPECT_TRUE(Form.isVisible());
                    QTest::keyClick(target, Qt::Key_Escape);
                }
                EXPECT_FALSE(Form.isVisible());
            },
            c.Accepted);
        EXPECT_EQ(f.Controller.ViewModel().OpenedShapeFiles().Count(), c.Accepted ? 1 : 0);
        EXPECT_EQ(f.Boxes, c.Box ? QStringList(QLatin1String(c.Box)) : QStringList());
    }
}

namespace {

// Where shapes lie: West runs east to East, past 180 across it.
struct TLonLatBox
{
    double West, East, South, North;
};
const TLonLatBox kWellington{174.7, 174.85, -41.3, -41.18};

// The main window with the sample forecast in two panels, and message boxes
// recorded instead of shown.
class AddShapeToTheMapsTest : public ::testing::Test, public TRecordedBoxes
{
protected:
    void SetUp() override
    {
        const QString store = trvtest::UserHome() + QStringLiteral("/add-shape-maps");
        skvtest::FillStore(store);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(store));
        ASSERT_TRUE(Form->Created());
        Form->show();
        Form->Controller()->OpenPackage(skvtest::SamplePackage(QStringLiteral("E2.201311")), psOffline);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
    }

    TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }

    // The pixels of panel I's map in the colour Rgb.
    std::vector<QPoint> PixelsOf(int I, QRgb Rgb)
    {
        const QImage image = trvtest::Grab(*Panel(I).Map());
        std::vector<QPoint> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (Rgb & 0xFFFFFF))
                    out.push_back({x, y});
        return out;
    }

    TOpenedShpFileList& List() { return Form->Controller()->ViewModel().OpenedShapeFiles(); }

    // Empties the list and the boxes, then adds File through the Browse page
    // from the LAYERS list's Add button, its name typed and ended with
    // Return; PickNZGD2000 picks that projection before. Once the name is
    // read, the list shows Shown.
    void AddTyped(const QString& File, bool PickNZGD2000, const QString& Shown)
    {
        while (List().Count() > 0)
            List().Delete(0);
        Boxes.clear();
        RunAddShapeDialog(
            [&](TAddShapeForm& Dialog) {
                ClickAddShape(Dialog.SourceList()->BrowseButton());
                TAddShapeLayout& page = *Dialog.BrowsePage();
                if (PickNZGD2000) {
                    QTest::keyClick(page.ProjectionList(), Qt::Key_Down);
                    ASSERT_EQ(page.ProjectionList()->currentText(), QStringLiteral("NZGD2000"));
                }
                QTest::keyClicks(page.LabelEdit(), QStringLiteral("District"));
                QTest::keyClicks(page.FileNameEdit(), File);
                QTest::keyPress(page.FileNameEdit(), Qt::Key_Return);
                WaitForPrjReadings(Dialog);
                EXPECT_EQ(page.ProjectionList()->currentText(), Shown);
                QTest::keyRelease(page.FileNameEdit(), Qt::Key_Return);
            },
            true, [&] { ClickAddShape(Form->Sidebar()->LayersLayout()->AddButton()); });
    }

    // Nothing of File is listed or drawn, and one error box names the file
    // and says Why.
    void ExpectRefused(const QString& File, const QString& Why, int LayerCount)
    {
        EXPECT_EQ(List().Count(), 0);
        EXPECT_TRUE(Form->Sidebar()->LayersLayout()->ItemData().empty());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Panel(i).LayerManager()->GetLayers().Count(), LayerCount) << "panel " << i;
        ASSERT_EQ(Boxes.size(), 1);
        for (const QString& part :
             {QStringLiteral("Error: The shape file \"") + File + QLatin1Char('"'), Why})
            EXPECT_TRUE(Boxes[0].contains(part)) << part.toStdString() << "\n" << Boxes[0].toStdString();
    }

    // The one entry, listed as Projection, drawn on every panel over the
    // district of Wellington (see Wellington), and only there.
    void ExpectDrawnAtWellington(const QString& Projection) { ExpectDrawnOver(Projection, kWellington); }

    // The one entry, listed as Projection, its area on every panel Where;
    // drawn within it (on any turn of the globe) and only there, and, when
    // Seen, seen on the maps: the shapes of others lie out of their view.
    void ExpectDrawnOver(const QString& Projection, const TLonLatBox& Where, bool Seen = true)
    {
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
        ASSERT_EQ(List().Count(), 1);
        TOpenedShpFile* item = List().Item(0);
        EXPECT_EQ(item->Projection(), Projection);
        const QRgb rgb = qRgb(1, 2, 3); // nothing else on the maps has it
        item->SetShpColor(trv::TColor(0x030201));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            gpn::TShapeFileLayer* layer = Panel(i).ShapeOverlay(item);
            ASSERT_NE(layer, nullptr);
            const gpn::TMapArea area = layer->LayerArea().Area;
            const bool inPlace = std::fabs(double(area.Left) - Where.West) < 1e-5 &&
                                 std::fabs(double(area.Right) - Where.East) < 1e-5 &&
                                 std::fabs(double(area.Top) - Where.North) < 1e-5 &&
                                 std::fabs(double(area.Bottom) - Where.South) < 1e-5;
            ASSERT_TRUE(inPlace) << "drawn over longitude " << double(area.Left) << " to "
                                 << double(area.Right) << ", latitude " << double(area.Bottom) << " to "
                                 << double(area.Top);
            const auto& view = Panel(i).Map()->Viewport();
            if (Seen) {
                ASSERT_TRUE(trvtest::PumpUntil([&] { return !PixelsOf(i, rgb).empty(); }));
            } else {
                const gpn::TMapArea visible = view->GetVisibleMapArea();
                ASSERT_TRUE(trvtest::PumpUntil([&] {
                    const gpn::TBufferedBitmap* drawn = layer->BufferedBitmap();
                    return drawn && drawn->MapArea.Equals(visible);
                }));
            }
            trvtest::PumpUntil([&] { return !layer->IsRendering(); });
            // Drawn there, and only there, on whichever turn the map shows.
            std::vector<QRect> where;
            for (const double turn : {-360.0, 0.0, 360.0})
                where.push_back(
                    QRect(view->MapPointToPoint(gpn::TMapPoint(Where.West + turn, Where.North)).ToPoint(),
                          view->MapPointToPoint(gpn::TMapPoint(Where.East + turn, Where.South)).ToPoint())
                        .adjusted(-2, -2, 2, 2));
            const std::vector<QPoint> drawn = PixelsOf(i, rgb);
            EXPECT_TRUE(Seen || drawn.empty()) << drawn.size() << " pixels drawn in view";
            for (const QPoint& p : drawn)
                ASSERT_TRUE(
                    std::any_of(where.begin(), where.end(), [&](const QRect& r) { return r.contains(p); }))
                    << p.x() << "," << p.y() << " outside the shapes' pixels";
        }
    }

    QTemporaryDir Dir;
    std::unique_ptr<TMainForm> Form;
};

enum TDistrictCoords
{
    dcDegrees,
    dcNZTM,
    dcUTM60S
};

// A district of Wellington, 174.7 to 174.85 E and 41.3 to 41.18 S, in the
// coordinates given.
std::vector<QPointF> Wellington(TDistrictCoords Coords)
{
    switch (Coords) {
    case dcNZTM:
        return {{1742325.1, 5426545.5}, {1755167.4, 5439611.2}};
    case dcUTM60S:
        return {{307439.4, 5425387.6}, {319668.8, 5439032.6}};
    case dcDegrees:
        break;
    }
    return {{174.7, -41.3}, {174.85, -41.18}};
}

} // namespace

namespace {

// A ring round the box, in steps of at most a degree along each edge.
std::vector<QPointF> RingRound(const TLonLatBox& Box)
{
    std::vector<QPointF> ring;
    const QPointF corners[] = {
        {Box.West, Box.South}, {Box.East, Box.South}, {Box.East, Box.North}, {Box.West, Box.North}};
    for (int k = 0; k < 4; ++k) {
        const QPointF from = corners[k], to = corners[(k + 1) % 4];
        const int steps =
            int(std::ceil(std::max(std::fabs(to.x() - from.x()), std::fabs(to.y() - from.y()))));
        for (int i = 0; i < steps; ++i)
            ring.push_back(from + (to - from) * (double(i) / steps));
    }
    ring.push_back(ring.front());
    return ring;
}

// New Zealand's 200-nautical-mile zone, from 160.6 E to 171.2 W; the Chatham
// Rise, east of Banks Peninsula to past the Chatham Islands; the Kermadec
// Islands (Raoul, Macauley, Curtis, L'Esperance Rock), all east of 180.
const TLonLatBox kZone{160.6, 188.8, -55.95, -25.88};
const TLonLatBox kChathamRise{173.5, 186, -45, -42.8};
const std::vector<QPointF> kKermadecs{
    {-177.92, -29.27}, {-178.44, -30.23}, {-178.56, -30.54}, {-178.8, -31.35}};
const TLonLatBox kKermadecsBox{-178.8, -177.92, -31.35, -29.27};

} // namespace

// Shapes added through the Browse page, from the LAYERS list's Add button,
// with the ".prj" their writer gave them: NZTM is read as NZTM, latitude and
// longitude on either datum as latitude and longitude whatever was picked
// before, and the shapes are drawn where they lie on every panel, across
// 180° too. Other projected systems are refused naming the file and the
// system, and so is a file without a ".prj" read as NZTM whose coordinates
// cannot be NZTM, and one whose ".prj" says NZTM whose coordinates are
// degrees; nothing of a refused file is listed or drawn.
TEST_F(AddShapeToTheMapsTest, DistrictsAreDrawnWhereTheyLieOrRefusedInWords)
{
    // Latitude and longitude that are not plain: a rotated pole, and
    // longitudes counted west.
    const std::string rotated =
        trvtest::PrjFixture(QStringLiteral("rotated_pole"), QStringLiteral("wkt2_2019")).toStdString();
    const std::string west = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"))
                                 .replace(QStringLiteral("(Lon)\",east"), QStringLiteral("(Lon)\",west"))
                                 .toStdString();
    // Web Mercator as GDAL writes it, a PROJ string in an extension beside
    // its own clauses: read by them, not offered to be read as degrees.
    const std::vector<trvtest::TNamedPrjText> gdal = trvtest::GdalProj4ExtensionTexts();
    const std::string webMercator = trvtest::PrjTextNamed(gdal, "EPSG:3857").toStdString();
    const std::string esriWebMercator = trvtest::PrjTextNamed(gdal, "ESRI:102100").toStdString();
    const char* const cannotDraw =
        "which the maps cannot draw: they draw latitude and longitude, and New Zealand Transverse Mercator "
        "2000 "
        "on the NZGD2000 datum in metres. Convert the file to one of these and add it again.";
    const std::string webMercatorRefusal =
        std::string("is in the coordinate system \"WGS 84 / Pseudo-Mercator\", ") + cannotDraw;
    const std::string esriWebMercatorRefusal =
        std::string("is in the coordinate system \"WGS 1984 Web Mercator Auxiliary Sphere\", ") + cannotDraw;
    const struct
    {
        const char* Stem;
        const char* Prj; // none when empty
        std::vector<QPointF> Shape;
        bool PickNZGD2000;  // picked in the list before the name is typed
        const char* Shown;  // the projection the list shows once the name is read
        const char* System; // what the refusal names; none when the shapes are drawn
        trvtest::TTestShapeType Type = trvtest::tstPolyLine; // points: a record each
        TLonLatBox Where = kWellington;
        bool Seen = true; // drawn within the maps' view of New Zealand
    } cases[] = {
        {"nztm", trvtest::NztmPrj, Wellington(dcNZTM), false, "NZGD2000", nullptr},
        {"nzgd2000_degrees", trvtest::Nzgd2000Prj, Wellington(dcDegrees), true, "WGS84", nullptr},
        {"nzgd2000_utm60s", trvtest::Nzgd2000Utm60SPrj, Wellington(dcUTM60S), false, "WGS84",
         "in the coordinate system \"NZGD2000 / UTM zone 60S\""},
        {"wgs84_degrees", trvtest::Wgs84Prj, Wellington(dcDegrees), true, "WGS84", nullptr},
        {"wgs84_utm60s", trvtest::Wgs84Utm60SPrj, Wellington(dcUTM60S), false, "WGS84",
         "in the coordinate system \"WGS 84 / UTM zone 60S\""},
        {"rotated_pole", rotated.c_str(), Wellington(dcDegrees), false, "WGS84",
         "in the coordinate system \"WGS 84 rotated pole\", which the maps cannot draw"},
        {"wgs84_west", west.c_str(), Wellington(dcDegrees), false, "WGS84",
         "in the coordinate system \"WGS 84\", which the maps cannot draw"},
        {"web_mercator", webMercator.c_str(), Wellington(dcUTM60S), false, "WGS84",
         webMercatorRefusal.c_str()},
        {"esri_web_mercator", esriWebMercator.c_str(), Wellington(dcUTM60S), false, "WGS84",
         esriWebMercatorRefusal.c_str()},
        {"none_degrees", "", Wellington(dcDegrees), false, "WGS84", nullptr},
        {"none_nztm", "", Wellington(dcNZTM), true, "NZGD2000", nullptr},
        {"none_utm60s_as_nztm", "", Wellington(dcUTM60S), true, "NZGD2000",
         "cannot be in New Zealand Transverse Mercator"},
        // New Zealand's waters in NZTM, across 180
        {"nztm_zone", trvtest::NztmPrj, trvtest::NZTMOf(RingRound(kZone)), false, "NZGD2000", nullptr,
         trvtest::tstPolygon, kZone, false},
        {"nztm_chatham_rise", trvtest::NztmPrj, trvtest::NZTMOf(RingRound(kChathamRise)), false, "NZGD2000",
         nullptr, trvtest::tstPolygon, kChathamRise},
        {"nztm_kermadecs", trvtest::NztmPrj, trvtest::NZTMOf(kKermadecs), false, "NZGD2000", nullptr,
         trvtest::tstPoint, kKermadecsBox, false},
        // a stated system is trusted near where it is used only; degrees as
        // NZTM lie beyond the South Pole
        {"nztm_degrees", trvtest::NztmPrj, Wellington(dcDegrees), false, "NZGD2000",
         "cannot be placed on the map in the projection NZGD2000: its extent does not convert to latitude "
         "and "
         "longitude."},
        {"nztm_utm60s", trvtest::NztmPrj, Wellington(dcUTM60S), false, "NZGD2000",
         "as its \".prj\" says, but its shapes, converted, would lie at longitude 157.82 to 157.98, latitude "
         "-40.31 to -40.21, far from where that system is used (New Zealand - North Island, South Island, "
         "Stewart Island - onshore: longitude 166.37 to 178.63, latitude -47.33 to -34.1)"},
    };
    const int layerCount = Panel(0).LayerManager()->GetLayers().Count();
    // One case; a failed assertion ends that case only.
    auto check = [&](const auto& c) {
        const QString file = Dir.filePath(QLatin1String(c.Stem) + QStringLiteral(".shp"));
        std::vector<trvtest::TTestShapeRecord> records;
        if (c.Type == trvtest::tstPoint)
            for (const QPointF& p : c.Shape)
                records.push_back({{p}});
        else
            records.push_back({c.Shape});
        trvtest::WriteTestShapeFile(Dir.filePath(QLatin1String(c.Stem)), c.Type, records,
                                    QLatin1String(c.Prj));
        AddTyped(file, c.PickNZGD2000, QLatin1String(c.Shown));
        if (c.System)
            ExpectRefused(file, QString::fromUtf8(c.System), layerCount);
        else
            ExpectDrawnOver(QLatin1String(c.Shown), c.Where, c.Seen);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        check(c);
    }
}

namespace {

// New Zealand's 200-nautical-mile zone, roughly, in NZTM: from north of the
// Kermadec Islands round east of the Chatham Islands, across 180°, to south
// of Campbell Island. Its extent reaches past TNZTMRange on every side. The
// same corners in degrees (longitudes east, past 180 beyond it).
const std::vector<QPointF> ZoneNZTM = {
    {2503771.448, 7104215.312}, {2796950.937, 6672725.977}, {2851110.438, 5008296.632},
    {2427981.436, 4680323.057}, {1538441.002, 3737821.516}, {845988.931, 4181614.975},
    {825430.432, 5195181.152},  {1316576.773, 6455630.091}, {2503771.448, 7104215.312}};
const std::vector<QPointF> ZoneDegrees = {{182.0, -25.9}, {185.3, -29.5}, {188.6, -44.0},
                                          {184.0, -47.5}, {172.0, -56.5}, {162.0, -52.0},
                                          {163.5, -43.0}, {170.0, -32.0}, {182.0, -25.9}};

// The district of Wellington counted from another prime meridian (east of
// Greenwich in degrees), in units of DegreesPerUnit.
std::vector<QPointF> WellingtonFrom(double PrimeMeridian, double DegreesPerUnit)
{
    std::vector<QPointF> out;
    for (const QPointF& p : Wellington(dcDegrees))
        out.push_back({(p.x() - PrimeMeridian) / DegreesPerUnit, p.y() / DegreesPerUnit});
    return out;
}

} // namespace

// ".prj" texts in every form the projection library writes, kept as
// fixtures, beside a district of Wellington in each system's own
// coordinates: latitude and longitude (also with a height, in grads or from
// the Paris or Jakarta meridian) are drawn where the district lies, NZTM is
// NZTM wherever it lies (New Zealand's 200-nautical-mile zone among the
// shapes), and other systems are refused naming the system.
TEST_F(AddShapeToTheMapsTest, PrjTextsOfEveryFormAreReadAsTheySay)
{
    const struct
    {
        const char* System; // the fixtures' name
        std::vector<QPointF> Line;
        const char* Shown;   // the projection the list shows once the name is read
        const char* Refusal; // what the refusal names; none when the shapes are listed
    } cases[] = {
        {"nztm", Wellington(dcNZTM), "NZGD2000", nullptr},
        {"nzgd2000", Wellington(dcDegrees), "WGS84", nullptr},
        {"wgs84", Wellington(dcDegrees), "WGS84", nullptr},
        {"wgs84_3d", Wellington(dcDegrees), "WGS84", nullptr},
        {"ntf_paris", WellingtonFrom(2.33722917, 0.9), "WGS84", nullptr},
        {"batavia_jakarta", WellingtonFrom(106.807719444444, 1), "WGS84", nullptr},
        {"wgs84_utm60s", Wellington(dcUTM60S), "WGS84",
         "is in the coordinate system \"WGS 84 / UTM zone 60S\", which the maps cannot draw"},
        // New Zealand Map Grid's figures lie within NZTM's range: only the
        // ".prj" tells them apart
        {"nzmg",
         {{2652346.5, 5988256.7}, {2665188.2, 6001324.7}},
         "WGS84",
         "is in the coordinate system \"NZGD49 / New Zealand Map Grid\", which the maps cannot draw"},
    };
    const int layerCount = Panel(0).LayerManager()->GetLayers().Count();
    // One form; a failed assertion ends that form only.
    auto check = [&](const QString& form) {
        for (const auto& c : cases) {
            const QString stem = QLatin1String(c.System) + QLatin1Char('_') + form;
            SCOPED_TRACE(stem.toStdString());
            const QString prj = trvtest::PrjFixture(QLatin1String(c.System), form);
            trvtest::WriteTestShapeFile(Dir.filePath(stem), trvtest::tstPolyLine, {{c.Line}}, prj);
            const QString file = Dir.filePath(stem + QStringLiteral(".shp"));
            // NZGD2000 picked before shows that the ".prj" wins; a refused
            // system leaves the list as it was.
            const bool pick = QLatin1String(c.Shown) == QLatin1String("WGS84") && !c.Refusal;
            AddTyped(file, pick, QLatin1String(c.Shown));
            if (c.Refusal)
                ExpectRefused(file, QLatin1String(c.Refusal), layerCount);
            else
                ExpectDrawnAtWellington(QLatin1String(c.Shown));
        }
        SCOPED_TRACE("the zone in " + form.toStdString());
        const QString stem = QStringLiteral("zone_") + form;
        trvtest::WriteTestShapeFile(Dir.filePath(stem), trvtest::tstPolygon, {{ZoneNZTM}},
                                    trvtest::PrjFixture(QStringLiteral("nztm"), form));
        AddTyped(Dir.filePath(stem + QStringLiteral(".shp")), false, QStringLiteral("NZGD2000"));
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
        ASSERT_EQ(List().Count(), 1);
        const trv::TShpFile& zone = *List().Item(0)->ShpFile();
        ASSERT_EQ(zone.PolygonShapes().size(), 1u);
        const auto ring = zone.PolygonShapes()[0].Parts[0];
        ASSERT_EQ(ring.size(), ZoneDegrees.size());
        for (size_t i = 0; i < ring.size(); ++i) {
            EXPECT_NEAR(std::remainder(ring[i].X - ZoneDegrees[i].x(), 360), 0, 1e-6) << "corner " << i;
            EXPECT_NEAR(ring[i].Y, ZoneDegrees[i].y(), 1e-6) << "corner " << i;
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(Panel(i).ShapeOverlay(List().Item(0)), nullptr) << "panel " << i;
    };
    for (const QString& form : trvtest::PrjFixtureForms())
        check(form);
}
