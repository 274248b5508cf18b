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
#include "skvOpenedShapeFile.h"
#include "skvPackageSource.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"
#include "trvShapeFile.h"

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

const char* const NzgdPrj = "PROJCS[\"NZGD_2000_New_Zealand_Transverse_Mercator\",GEOGCS[\"GCS_NZGD_2000\","
                            "DATUM[\"D_NZGD_2000\",SPHEROID[\"GRS_1980\",6378137,298.257222101]]]]";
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

    // Runs the controller's command; Drive works the shown dialog and says
    // whether the dialog should have closed with OK.
    void AddShapeFile(const std::function<void(TAddShapeForm&)>& Drive, bool ExpectAccepted)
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
        Controller.AddShapeFile();
        EXPECT_EQ(runs, 1);
    }
};

void Click(QWidget* W)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

void ClickOK(TAddShapeForm& Form)
{
    Click(Form.Buttons()->RightButtons().at(0));
}

// Picks the file on the Browse page, types the label, and presses OK.
void BrowseAndAdd(TAddShapeForm& Form, const QString& File, const QString& Label)
{
    Click(Form.SourceList()->BrowseButton());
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
        {"roads_nztm", true, NzgdPrj, ".prj", "NZGD2000"},
        {"Roads_Upper", true, NzgdPrj, ".PRJ", "NZGD2000"},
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

// What is missing is named and the dialog stays open; a typed label wins.
TEST(AddShapeForm, ChecksKeepTheDialogOpen)
{
    TAddShapeFixture f;
    const QString file = f.Write(QStringLiteral("coast"), false, QString());
    f.AddShapeFile(
        [&](TAddShapeForm& Form) {
            Click(Form.SourceList()->BrowseButton());
            Form.BrowsePage()->FileNameEdit()->setText(f.Dir.filePath(QStringLiteral("absent.shp")));
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            Form.BrowsePage()->FileNameEdit()->setText(file);
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            QTest::keyClicks(Form.BrowsePage()->LabelEdit(), QStringLiteral("   "));
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            Click(Form.SourceList()->LibraryButton());
            EXPECT_TRUE(Form.LibraryPage()->isVisible());
            Form.LibraryPage()->List()->clearSelection();
            ClickOK(Form);
            EXPECT_TRUE(Form.isVisible());
            Click(Form.SourceList()->BrowseButton());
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
    f.AddShapeFile([&](TAddShapeForm& Form) { Click(Form.Buttons()->RightButtons().at(1)); }, false);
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
