/*
 * Exercises the list that shows query points as rows and raster layers as value columns, together
 * with its dialogs. The fixture wires a map, a query-point layer and the list: clicks on the map
 * add points, moves feed the cursor row, and each test compares the resulting model text. Dialogs
 * are driven by steps queued in a script before the action that opens them, and message boxes are
 * collected in a log. The raster cells hold a known ramp, so expected values can be worked out
 * from coordinates. Two dialogs are also tested without a map.
 */
#include "gpnGeoPaneInfoQueryListControl.h"

#include "gpnAddMultipleInfoQueryPointDialog.h"
#include "gpnAddMultipleInfoQueryPointPasteDialog.h"
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInfoQueryPointDialog.h"

#include "DialogScript.h"
#include "MapControlFixture.h"
#include "RampImage.h"
#include "TestSupport.h"
#include "trvBaseToggleButton.h"
#include "trvColor32Button.h"
#include "trvExternalResources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>

using namespace gpn;
using gpntest::TDialogScript;
using gpntest::TMsgBoxLog;

namespace {

// The images the control asks the registry for, as a host registers them.
void RegisterImages()
{
    for (const char* name :
         {"MapWindowFactory.AddLayer", "MapWindowFactory.DeleteLayer", "MapWindowFactory.Edit",
          "MapWindowFactory.Copy", "MapWindowFactory.Tools.None"}) {
        // The registry is a single shared instance and this runs in each test's SetUp, so names
        // registered by an earlier test are skipped.
        if (trv::TExternalResources::Instance().HasResource(QString::fromLatin1(name)))
            continue;
        auto* image = new QImage(16, 16, QImage::Format_ARGB32);
        image->fill(0xFF808080);
        trv::TExternalResources::Instance().Add(QString::fromLatin1(name), trv::ertPng, image);
    }
}

// A click on the map puts a query point where it lands.
class TPlacePoints : public IGeoPaneControlCustomModeObject
{
public:
    explicit TPlacePoints(TInfoQueryPointLayer* Layer) : FLayer(Layer) {}
    void MouseDown(TGeoPaneControl*, const QPoint&, const TMapPoint&) override {}
    void MouseMove(TGeoPaneControl*, const QPoint&, const TMapPoint&) override {}
    void MouseUp(TGeoPaneControl*, const QPoint&, const TMapPoint& MapPt) override
    {
        // The point is added on release, with the green that later tests look for in the edit
        // dialog and in the painted row marker.
        FLayer->Points().Add(std::make_unique<TInfoQueryPoint>(FLayer, MapPt, 0xFF00A000));
    }
    Qt::CursorShape GetCursor() override { return Qt::CrossCursor; }

private:
    // Not owned: the layer belongs to the map's manager and has to outlive this object's use.
    TInfoQueryPointLayer* FLayer;
};

// Colours run from black at 0 to white at Max.
IBaseColorCalculatorPtr GreyUpTo(float Max)
{
    return TGradientColorCalculatorFactory::GetObject(
        0, Max, trv::TGradientFactory::GetObject({0xFF000000u, 0xFFFFFFFFu}));
}

// A map with a query-point layer and a list control wired to it, with a
// raster layer that was there before the list was attached.
class InfoQueryListTest : public gpntest::MapControlTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the steps below use its Manager and Map.
        MapControlTest::SetUp();
        RegisterImages();
        // Added before the list is given the manager: the column test relies on this layer not
        // becoming a column.
        AddRaster(QStringLiteral("Early"), 1);
        QueryLayer = Manager->GetSpecialLayers().Add(std::make_unique<TInfoQueryPointLayer>(Manager));
        List = std::make_unique<TGeoPaneInfoQueryListControl>();
        List->resize(600, 300);
        List->SetLayerManager(Manager);
        List->SetIQPLayer(QueryLayer);
        // Puts the cursor in row 0, so point i of the layer is found in row i + 1.
        List->AddCursorInfoQueryPoint();
        List->show();
        // The handler dereferences List, so no mouse move may reach the map after TearDown has
        // reset it.
        Map->OnMouseCursorLocationChanged = [this](TGeoPaneControl* M, const QPoint&, const TMapPoint& Pt) {
            List->SetCursorMapPt(Pt, M->WorldSystem());
        };
        Map->SetCustomModeObject(std::make_shared<TPlacePoints>(QueryLayer));
        Map->SetMode(mdCustom);
        Map->show();
    }
    void TearDown() override
    {
        // The list goes before the base teardown because it was given the manager and the query
        // layer.
        List.reset();
        MapControlTest::TearDown();
    }

    // 8 x 4 cells over 40 W..40 E, 20 S..20 N; cell i holds Scale * i.
    TIdrisiMapLayer* AddRaster(const QString& Name, float Scale)
    {
        // Cells are 10 degrees square, numbered along the rows from the north-west, so cell = 8 *
        // floor((20 - y) / 10) + floor((x + 40) / 10). The point 5.5, -5.5 is in row 2, column 4:
        // cell 20.
        auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
        layer->SetLayerName(Name);
        layer->SetImage(gpntest::RampImage(-40, 40, -20, 20, 8, 4, Scale));
        // The 32 cells are numbered from 0, so the highest value is 31 * Scale and the grey ramp
        // covers the whole raster.
        layer->SetColorCalc(GreyUpTo(31 * Scale));
        layer->Render();
        TIdrisiMapLayer* added = Manager->GetLayers().Add(std::move(layer));
        // The view is set back to zero translation after each added layer, so the tests work from
        // the same position however many rasters they use.
        Map->Viewport()->SetTranslation({0, 0});
        return added;
    }

    // A click on the pixel at (X, Y) places its point at the pixel's
    // centre: half a degree east and south of (X, Y) at one pixel a degree.
    void ClickMap(long double X, long double Y)
    {
        QTest::mouseClick(Map.get(), Qt::LeftButton, {}, PixelOf(X, Y));
    }

    void HoverMap(long double X, long double Y)
    {
        const QPointF pt(PixelOf(X, Y));
        // A move without buttons, as in hovering. sendEvent delivers it before returning, so the
        // cursor row can be checked straight after.
        QMouseEvent move(QEvent::MouseMove, pt, Map->mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Map.get(), &move);
    }

    // Reads the display text of a whole row: the caption first, then one cell for each raster
    // column.
    QStringList Row(int R) const
    {
        QStringList cells;
        const QAbstractItemModel* model = List->PointListView()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(R, c).data().toString();
        return cells;
    }

    // Clicks in the view's viewport, where item views take their mouse input, so modifiers extend
    // the selection as they would for a user.
    void SelectRow(int R, Qt::KeyboardModifiers Keys = {})
    {
        QTreeView* view = List->PointListView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Keys,
                          view->visualRect(view->model()->index(R, 0)).center());
    }

    TInfoQueryPointLayer* QueryLayer = nullptr;
    std::unique_ptr<TGeoPaneInfoQueryListControl> List;
};

TEST_F(InfoQueryListTest, ClickedPointsListTheirValuesOverTheRasterLayersAddedLater)
{
    const QAbstractItemModel* model = List->PointListView()->model();
    EXPECT_EQ(model->columnCount(), 1) << "a layer already in the manager is no column";
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Point"));
    AddRaster(QStringLiteral("Rain"), 1);
    // Half the scale gives half the value in the same cell, which tells the two columns apart.
    AddRaster(QStringLiteral("Half"), 0.5f);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rain"));
    EXPECT_EQ(List->PointListView()->columnWidth(1), 150);

    // Before the cursor has been anywhere no value is known.
    ClickMap(-5, 5);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{"Cursor", "-", "-"}));
    // A point without a label is captioned with its coordinates to three decimals.
    EXPECT_EQ(Row(1), (QStringList{"-4.500, 4.500", "-", "-"}));

    HoverMap(25, -15); // column 6 of row 3: cell 30
    EXPECT_EQ(Row(0), (QStringList{"Cursor", "30.000", "15.000"}));
    ClickMap(-35, 15); // cell 0
    // Once the cursor has been over the map, new points get values at once; one outside the
    // rasters keeps the dash.
    ClickMap(100, 60); // off the rasters
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(Row(2), (QStringList{"-34.500, 14.500", "0.000", "0.000"}));
    EXPECT_EQ(Row(3), (QStringList{"100.500, 59.500", "-", "-"}));
    // The earlier point is recomputed with the table: cell 11.
    Manager->GetLayers().Items(1)->Invalidate();
    // At -4.5, 4.5 the row is floor(15.5 / 10) = 1 and the column floor(35.5 / 10) = 3, so the
    // cell is 8 + 3 = 11, and 5.5 in the half-scaled layer.
    EXPECT_EQ(Row(1), (QStringList{"-4.500, 4.500", "11.000", "5.500"}));
}

TEST_F(InfoQueryListTest, CopyPutsTheSelectedRowsOrAllButTheCursorOnTheClipboard)
{
    AddRaster(QStringLiteral("Rain"), 1.5f);
    HoverMap(0, 0);
    ClickMap(-35, 15); // cell 0
    ClickMap(-25, 15); // cell 1
    ClickMap(-15, 5);  // cell 10
    // The label replaces the coordinates in the copied text. Points are indexed without the
    // cursor, so index 1 is the second click.
    QueryLayer->Points().Items(1)->SetPointLabel(QStringLiteral("Hut"));
    // With nothing selected, the copy takes the points and leaves the cursor out.
    List->PointListView()->clearSelection();
    QTest::mouseClick(List->CopyButton(), Qt::LeftButton);
    // The text is tab-separated with a header line; layer names and captions are quoted, values
    // are not. The scale of 1.5 turns cells 0, 1 and 10 into 0, 1.5 and 15.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Location\t\"Rain\"\n"
                                                                "\"-34.500, 14.500\"\t0.000\n"
                                                                "\"Hut\"\t1.500\n"
                                                                "\"-14.500, 4.500\"\t15.000\n"));
    // The cursor row is left out even when it is selected itself, so one data line remains.
    SelectRow(0);
    SelectRow(3, Qt::ControlModifier);
    QTest::mouseClick(List->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Location\t\"Rain\"\n"
                                                                "\"-14.500, 4.500\"\t15.000\n"));
}

TEST_F(InfoQueryListTest, DeleteSkipsTheCursorRowAndEditMovesAPoint)
{
    AddRaster(QStringLiteral("Rain"), 1);
    HoverMap(0, 0);
    ClickMap(-35, 15);
    ClickMap(-25, 15);
    SelectRow(0);
    QTest::mouseClick(List->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(QueryLayer->Points().Count(), 2) << "the cursor row stays";
    QTest::mouseClick(List->EditButton(), Qt::LeftButton); // the cursor row is not edited

    TDialogScript script;
    // The step receives the opened dialog in place of a user, and the number it returns acts as
    // the dialog's result.
    script.ThenAs<TInfoQueryPointDialog>([](TInfoQueryPointDialog& D) {
        // The dialog shows coordinates to five decimals, where the list uses three.
        EXPECT_EQ(D.XEdit()->text(), QStringLiteral("-24.50000"));
        EXPECT_EQ(D.PointColor(), 0xFF00A000u);
        D.SetPointX(5.5);
        D.SetPointY(-5.5); // cell 20
        D.SetPointLabel(QStringLiteral("Moved"));
        return int(QDialog::Accepted);
    });
    SelectRow(2);
    QTest::mouseClick(List->EditButton(), Qt::LeftButton);
    // An empty queue proves that the dialog was opened; otherwise the expectations inside the step
    // would never have run.
    EXPECT_TRUE(script.Steps.empty());
    EXPECT_EQ(Row(2), (QStringList{"Moved", "20.000"}));
    EXPECT_EQ(QueryLayer->Points().Items(1)->Point().X, 5.5L);

    // A mixed selection: the point in row 1 goes, the cursor row stays, which leaves the cursor
    // and the moved point.
    SelectRow(0);
    SelectRow(1, Qt::ControlModifier);
    QTest::mouseClick(List->DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(QueryLayer->Points().Count(), 1);
    EXPECT_EQ(QueryLayer->Points().Items(0)->PointLabel(), QStringLiteral("Moved"));
    EXPECT_EQ(List->PointListView()->model()->rowCount(), 2);
}

TEST_F(InfoQueryListTest, AddPointDialogChecksBothNumbers)
{
    AddRaster(QStringLiteral("Rain"), 1);
    HoverMap(0, 0);
    TMsgBoxLog boxes;
    TDialogScript script;
    // OK is pressed three times: with an unreadable X, then with X valid but no Y, then with both
    // valid. The first two each raise a box and keep the dialog open; a count still at 2 shows
    // that the third was accepted without complaint.
    script.ThenAs<TInfoQueryPointDialog>([&boxes](TInfoQueryPointDialog& D) {
        D.show();
        D.XEdit()->setText(QStringLiteral("x"));
        QTest::mouseClick(D.OKButton(), Qt::LeftButton);
        D.XEdit()->setText(QStringLiteral("-35.5"));
        QTest::mouseClick(D.OKButton(), Qt::LeftButton);
        D.YEdit()->setText(QStringLiteral("15.5"));
        D.LabelEdit()->setText(QStringLiteral("Typed"));
        QTest::mouseClick(D.OKButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Boxes.size(), 2u);
        // Returning the dialog's own result means that a refused entry would add no point and fail
        // the count below.
        return D.result();
    });
    QTest::mouseClick(List->AddButton(), Qt::LeftButton);
    // The menu is still open when the click returns, so the action can be triggered directly and
    // the menu has to be hidden by hand.
    EXPECT_TRUE(List->AddMenu()->isVisible());
    List->AddPointAction()->trigger();
    List->AddMenu()->hide();
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Please enter a number for X"));
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Please enter a number for Y"));
    EXPECT_EQ(boxes.Boxes[1].Title, QStringLiteral("Value"));
    ASSERT_EQ(QueryLayer->Points().Count(), 1);
    EXPECT_EQ(Row(1), (QStringList{"Typed", "0.000"}));
}

TEST_F(InfoQueryListTest, PastedPointsAreAddedAndRowsThatDoNotReadAreSkipped)
{
    AddRaster(QStringLiteral("Rain"), 1);
    HoverMap(0, 0);
    // The clipboard holds a heading line and two points, and the dialog starts with one empty row.
    // With the heading recognised that makes 1 + 2 = 3 rows, otherwise 1 + 3 = 4. Two points are
    // added both times, because neither the empty row nor the heading reads as numbers.
    struct Case
    {
        bool Header;
        int Rows;   // rows of the multiple-points dialog after pasting
        int Points; // points added
    };
    for (const Case& c : {Case{true, 3, 2}, Case{false, 4, 2}}) {
        SCOPED_TRACE(c.Header);
        // Clears what the previous case added, so that the pasted points start at row 1 again.
        QueryLayer->Points().Clear();
        QApplication::clipboard()->setText(QStringLiteral("x,y,name\n-35.5,15.5,West\n5.5,-5.5,Mid\n"));
        TMsgBoxLog boxes;
        TDialogScript script;
        // Steps are used in the order in which dialogs open. The Paste click inside this one opens
        // the second dialog, whose step must therefore be queued before the action is triggered.
        script.ThenAs<TAddMultipleInfoQueryPointDialog>([&](TAddMultipleInfoQueryPointDialog& D) {
            D.show();
            EXPECT_EQ(D.Items()->Count(), 1) << "one empty row to start";
            QTest::mouseClick(D.PasteButton(), Qt::LeftButton);
            // Counted after the nested paste dialog has closed and handed over its rows.
            EXPECT_EQ(D.Items()->Count(), c.Rows);
            return int(QDialog::Accepted);
        });
        script.ThenAs<TAddMultipleInfoQueryPointPasteDialog>([&](TAddMultipleInfoQueryPointPasteDialog& P) {
            P.show();
            // Three text columns plus a first entry that stands for no column, so entry n chooses
            // the nth column.
            EXPECT_EQ(P.XColumnList()->count(), 4);
            EXPECT_EQ(P.XColumnList()->itemText(1), QStringLiteral("x"));
            P.HeaderBox()->setChecked(c.Header);
            EXPECT_EQ(P.ItemCount(), c.Header ? 2 : 3);
            // The first OK lacks an X column and the second a Y column, each giving one message;
            // the third has both and closes the dialog.
            QTest::mouseClick(P.OKButton(), Qt::LeftButton);
            P.XColumnList()->setCurrentIndex(1);
            QTest::mouseClick(P.OKButton(), Qt::LeftButton);
            P.YColumnList()->setCurrentIndex(2);
            P.LabelColumnList()->setCurrentIndex(3);
            QTest::mouseClick(P.OKButton(), Qt::LeftButton);
            EXPECT_EQ(P.result(), QDialog::Accepted);
            return P.result();
        });
        List->AddMultipleAction()->trigger();
        // Both steps must have been used, which shows that both dialogs were opened.
        EXPECT_TRUE(script.Steps.empty());
        ASSERT_EQ(boxes.Boxes.size(), 2u);
        EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Please select a column for X."));
        EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Please select a column for Y."));
        ASSERT_EQ(QueryLayer->Points().Count(), c.Points);
        EXPECT_EQ(Row(1), (QStringList{"West", "0.000"}));
        EXPECT_EQ(Row(2), (QStringList{"Mid", "20.000"}));
    }
}

TEST(AddMultipleInfoQueryPointDialogTest, RowsFollowTheHeaderAndRemoveThemselves)
{
    TDialogScript script;
    // Queued before the click on the colour shape, which opens the chooser further down.
    script.ChooseColor(0xFF123456);
    TAddMultipleInfoQueryPointDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.Items()->Count(), 2);
    TIQPAItemControl* second = dialog.Items()->Item(1);
    EXPECT_EQ(second->y(), TIQPAItemControl::RowHeight);
    QHeaderView* header = dialog.Items()->Header();
    EXPECT_EQ(second->LabelEdit()->x(), header->sectionPosition(2));
    EXPECT_EQ(second->LabelEdit()->width(), 148);
    // Widening the first section shifts the later ones, and the row's edit fields and buttons must
    // move along with them.
    header->resizeSection(0, 100);
    EXPECT_EQ(second->LabelEdit()->x(), header->sectionPosition(2));
    EXPECT_EQ(second->DeleteButton()->x(), header->sectionPosition(4));
    QTest::mouseClick(second->ColorShape(), Qt::LeftButton);
    EXPECT_EQ(second->ColorShape()->SelectedColor(), 0xFF123456u);
    // The first row is removed from within a click on its own button. The second keeps its
    // identity, so the pointer to it stays usable, and it moves up to the top.
    QTest::mouseClick(dialog.Items()->Item(0)->DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.Items()->Count(), 1);
    EXPECT_EQ(dialog.Items()->Item(0), second);
    EXPECT_EQ(second->y(), 0);
}

TEST(AddMultipleInfoQueryPointPasteDialogTest, ColumnsAndItemsOfTabbedText)
{
    TAddMultipleInfoQueryPointPasteDialog dialog;
    // The last line alone has a third field, yet the preview is three columns wide: the longest
    // line decides. Of the three lines, the first counts as a heading, which leaves two items.
    dialog.LoadFromText(QStringLiteral("lon\tlat\n170.5\t-43.25\n172\t-41\textra\n"));
    EXPECT_EQ(dialog.Preview()->rowCount(), 3);
    EXPECT_EQ(dialog.Preview()->columnCount(), 3);
    EXPECT_EQ(dialog.ItemCount(), 2);
    // X and Y are deliberately crossed, to show that the chosen column decides and not its
    // position or heading. Entry 2 is column index 1, because entry 0 means no column.
    dialog.XColumnList()->setCurrentIndex(2);
    dialog.YColumnList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.XColIndex(), 1);
    EXPECT_EQ(dialog.LabelColIndex(), -1);
    QString x, y, label;
    // Items are numbered from 0 after the heading, so item 1 is the last line. Its fields come
    // back as text, and "extra" is not returned because no label column is chosen.
    ASSERT_TRUE(dialog.GetItem(1, x, y, label));
    EXPECT_EQ(x, QStringLiteral("-41"));
    EXPECT_EQ(y, QStringLiteral("172"));
    EXPECT_TRUE(label.isEmpty());
    // Two items end at index 1; asking for the next one must return false.
    EXPECT_FALSE(dialog.GetItem(2, x, y, label));
}

} // namespace

namespace {

TEST_F(InfoQueryListTest, RowsShowThePointMarkerAndTheValueColours)
{
    TIdrisiMapLayer* rain = AddRaster(QStringLiteral("Rain"), 1);
    // Values stay unknown until the cursor has been on the map, and without a value there would be
    // no colour to look for.
    HoverMap(0, 0);
    ClickMap(25, -15); // cell 30
    QTreeView* view = List->PointListView();
    const QImage image = trvtest::Grab(*view->viewport());

    // The colour swatch is a square inset by 2 pixels, with a side of the row height less 4. For a
    // height of 20 the side is 16 and its centre lies 10 pixels in from the left and the top.
    const QRect value = view->visualRect(view->model()->index(1, 1));
    const int side = value.height() - 4;
    const QPoint swatchCentre(value.left() + 2 + side / 2, value.top() + 2 + side / 2);
    // The swatch must have the colour that the layer's own calculator gives for 30, the value of
    // the clicked cell.
    EXPECT_EQ(image.pixel(swatchCentre), rain->ColorCalc()->GetColor(30));

    const QRect caption = view->visualRect(view->model()->index(1, 0));
    // The marker is inset by 1 pixel. At a height of 20 its size is 18, and the pixel probed is 10
    // across and 7 down, well inside the wide upper part of the triangle.
    const int size = caption.height() - 2;
    // The marker's triangle points down from its top edge.
    EXPECT_EQ(image.pixel(caption.left() + 1 + size / 2, caption.top() + 1 + size / 3), 0xFF00A000u);
    // Past the marker the caption's background is no marker colour.
    EXPECT_NE(image.pixel(caption.left() + caption.height() + 1, caption.top() + 1), 0xFF00A000u);
}

} // namespace
