#include "skvAddShapeForm.h"

#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "skvAddShapeFromLibLayout.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppButton.h"
#include "skvAppModel.h"
#include "skvBasePkg.h"
#include "skvBasePkgLocalStore.h"
#include "skvDialogLayouts.h"
#include "skvLayersSidebarLayout.h"
#include "skvMainForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPackageSource.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"
#include "trvShapeFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace skv;

namespace {

const char* const WgsPrj =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]]]";

// The sample package open on a controller, shapefiles written to a fresh
// folder, and message boxes recorded instead of shown.
struct TAddShapeFixture
{
    QTemporaryDir Dir;
    skvtest::TTestController Controller{trvtest::UserHome() + QStringLiteral("/add-shape/store")};
    std::unique_ptr<sk::TBasePkgLocalStore> Store = skvtest::MakeStore(QStringLiteral("add-shape"));
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text;
        return uint32_t(1);
    }};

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

    // Runs the controller's command (Start, when given, is how the user
    // starts it); Drive works the shown dialog and says whether the dialog
    // should have closed with OK.
    void AddShapeFile(const std::function<void(TAddShapeForm&)>& Drive, bool ExpectAccepted,
                      const std::function<void()>& Start = {})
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
            const int result = form->isVisible() ? int(QDialog::Rejected) : form->result();
            EXPECT_EQ(result == QDialog::Accepted, ExpectAccepted);
            return result;
        });
        if (Start)
            Start();
        else
            Controller.AddShapeFile();
        EXPECT_EQ(runs, 1);
    }
};

void ClickAddShape(QWidget* W)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

void ClickOK(TAddShapeForm& Form)
{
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
        {"roads_wgs84", false, WgsPrj, ".prj", "WGS84"},
        {"roads_nztm", true, skvtest::NzgdPrj, ".prj", "NZGD2000"},
        {"Roads_Upper", true, skvtest::NzgdPrj, ".PRJ", "NZGD2000"},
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
        {"typed_nztm", true, skvtest::NzgdPrj, true, "NZGD2000", nullptr},
        {"typed_nztm_ok", true, skvtest::NzgdPrj, false, "NZGD2000", nullptr},
        {"typed_wgs84", false, WgsPrj, false, "WGS84", nullptr},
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
                    EXPECT_EQ(Form.BrowsePage()->ProjectionList()->currentText(), QLatin1String(c.Projection))
                        << "shown before the dialog closes";
                    QTest::keyRelease(name, Qt::Key_Return);
                } else {
                    ClickOK(Form);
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
    const QString nztm = f.Write(QStringLiteral("picked_nztm"), true, QLatin1String(skvtest::NzgdPrj));
    f.AddShapeFile(
        [&](TAddShapeForm& Form) {
            ClickAddShape(Form.SourceList()->BrowseButton());
            Form.BrowsePage()->ApplyChosenFile(nztm);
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
