#include "skvLayersSidebarLayout.h"

#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "skvAppModel.h"
#include "skvMainForm.h"
#include "skvOpenedShapeFile.h"
#include "skvSidebarLayout.h"
#include "skvTestController.h"
#include "skvTestFormOptions.h"
#include "skvToolbarLayout.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// A chooser whose dialog answers with a set colour, or cancels.
class TAnsweringChooser : public trw::TColorChooser
{
public:
    TAnsweringChooser(std::optional<trv::TColor> Answer, trv::TColor* Preset)
        : FAnswer(Answer), FPreset(Preset)
    {}
    bool Execute() override
    {
        *FPreset = GetColor();
        if (!FAnswer)
            return false;
        SetColor(*FAnswer);
        return true;
    }

private:
    std::optional<trv::TColor> FAnswer;
    trv::TColor* FPreset;
};

class LayersSidebarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMainForm::LoadResources();
        const QString dir = trvtest::UserHome() + "/layers-sidebar";
        QDir().mkpath(dir);
        trvtest::WriteTestShapeFile(dir + "/a", trvtest::tstPolyLine, {{{{172.0, -43.0}, {176.0, -39.0}}}});
        File = dir + "/a.shp";
        Bar.resize(220, 200);
        Bar.show();
    }
    TOpenedShpFileList& List() { return Controller.ViewModel().OpenedShapeFiles(); }
    QPoint InRow(int Row, const QRect& Rect)
    {
        return Rect.center() + QPoint(0, Row * TLayersSidebarLayout::RowHeight);
    }
    QImage ListImage()
    {
        QImage img(Bar.LayerList()->size(), QImage::Format_ARGB32);
        Bar.LayerList()->render(&img);
        return img;
    }

    skvtest::TTestController Controller{trvtest::UserHome() + "/layers-store"};
    TLayersSidebarLayout Bar{nullptr, &Controller};
    QString File;
};

TEST_F(LayersSidebarTest, RowsFollowTheOpenedShapefiles)
{
    TOpenedShpFile* a = List().Open(File, "First", "WGS84", trv::TColor(0x0000FF));
    TOpenedShpFile* b = List().Open(File, "Second", "WGS84", trv::TColor(0x00FF00));
    ASSERT_EQ(Bar.ItemData(), (std::vector<TOpenedShpFile*>{a, b}));
    // Each row's swatch in its entry's colour (0x00BBGGRR).
    const QImage img = ListImage();
    EXPECT_EQ(img.pixel(InRow(0, TLayersSidebarLayout::ItemColorBoxRect())), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(InRow(1, TLayersSidebarLayout::ItemColorBoxRect())), qRgb(0, 255, 0));
    List().Delete(0);
    EXPECT_EQ(Bar.ItemData(), (std::vector<TOpenedShpFile*>{b}));
    List().Clear();
    EXPECT_TRUE(Bar.ItemData().empty());
}

TEST_F(LayersSidebarTest, CheckBoxHidesAndSwatchRecolours)
{
    TOpenedShpFile* a = List().Open(File, "First", "WGS84", trv::TColor(0x0000FF));
    const QRect check = TLayersSidebarLayout::ItemCheckBoxRect();
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, InRow(0, check));
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(Bar.SelectedRow(), 0);
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, InRow(0, check));
    EXPECT_TRUE(a->Visible());

    trv::TColor preset = trv::TColor(0);
    const QPoint swatch = InRow(0, TLayersSidebarLayout::ItemColorBoxRect());
    Bar.ChooserFactory = [&] { return std::make_shared<TAnsweringChooser>(std::nullopt, &preset); };
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, swatch);
    EXPECT_EQ(preset, trv::TColor(0x0000FF)) << "the chooser starts from the entry's colour";
    EXPECT_EQ(a->ShpColor(), trv::TColor(0x0000FF)) << "Cancel keeps it";
    Bar.ChooserFactory = [&] { return std::make_shared<TAnsweringChooser>(trv::TColor(0xFF0000), &preset); };
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, swatch);
    EXPECT_EQ(a->ShpColor(), trv::TColor(0xFF0000));
    EXPECT_EQ(ListImage().pixel(swatch), qRgb(0, 0, 255));
    // A press below the last row does nothing.
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, InRow(3, check));
    EXPECT_TRUE(a->Visible());
}

TEST_F(LayersSidebarTest, DeleteRemovesTheSelectedEntry)
{
    List().Open(File, "First", "WGS84", trv::TColor(0));
    TOpenedShpFile* b = List().Open(File, "Second", "WGS84", trv::TColor(0));
    QTest::mouseClick(Bar.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(List().Count(), 2) << "nothing selected";
    QTest::mouseClick(Bar.LayerList(), Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseClick(Bar.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List().Item(0), b);
    EXPECT_EQ(Bar.SelectedRow(), -1);
}

// The main window at its size and at others, with ten overlays in colours
// of their own: the rows that the list cannot show at once scroll.
class LayersInTheMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TMainForm>(
            skvtest::TestFormOptions(trvtest::UserHome() + QStringLiteral("/layers-main-store")));
        ASSERT_TRUE(Form->Created());
        Form->show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
        ASSERT_TRUE(Form->ToggleSidebar());
        const QString dir = trvtest::UserHome() + QStringLiteral("/layers-main");
        QDir().mkpath(dir);
        trvtest::WriteTestShapeFile(dir + "/line", trvtest::tstPolyLine,
                                    {{{{172.0, -43.0}, {176.0, -39.0}}}});
        for (int k = 0; k < 10; ++k)
            Form->Controller()->ViewModel().OpenedShapeFiles().Open(
                dir + "/line.shp", QString("Layer %1").arg(k), "WGS84", RowColour(k));
        // The scroll bar shows or hides from the event loop.
        QCoreApplication::processEvents();
    }
    static trv::TColor RowColour(int Row)
    {
        return trv::ColorFromRGB(uint8_t(20 * Row), 40, uint8_t(250 - 20 * Row));
    }
    static QRgb RowRgb(int Row) { return qRgb(20 * Row, 40, 250 - 20 * Row); }
    TLayersSidebarLayout& Layers() { return *Form->Sidebar()->LayersLayout(); }
    // Where a point of row Row lies in the window.
    QPoint InWindow(int Row, const QRect& Rect)
    {
        return Layers().LayerList()->mapTo(Form.get(),
                                           Rect.center() + QPoint(0, Row * TLayersSidebarLayout::RowHeight));
    }
    // The part of the window where the list shows its rows.
    QRect ShownList()
    {
        QWidget* viewport = Layers().LayerScroll()->viewport();
        return QRect(viewport->mapTo(Form.get(), QPoint(0, 0)), viewport->size());
    }
    // A wheel turned over the window's point At: to the widget there, and on
    // to its parents while none takes it, as the window delivers a wheel
    // (an event sent from code is not passed on by itself).
    void WheelAt(QPoint At, int Delta)
    {
        for (QWidget* target = Form->childAt(At); target; target = target->parentWidget()) {
            const QPointF local = target->mapFrom(Form.get(), At);
            QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, Delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            if (event.isAccepted() || target == Form.get())
                return;
        }
    }
    // A click where the window shows At, delivered as the window delivers it.
    void ClickAt(QPoint At) { QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, {}, At); }

    std::unique_ptr<TMainForm> Form;
};

// Each row is brought into view with the wheel turned over the list, shows
// its colour where it lies, and its check box hides its overlay.
TEST_F(LayersInTheMainWindowTest, EveryRowIsReachedWithTheWheelAtEveryWindowSize)
{
    // The least the window takes, taller, and tall enough for every row.
    const QSize sizes[] = {Form->minimumSize(), QSize(1100, 820), QSize(1300, 1400)};
    TOpenedShpFileList& list = Form->Controller()->ViewModel().OpenedShapeFiles();
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.height());
        Form->resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->size(), size);
        const QRect shown = ShownList();
        ASSERT_GE(shown.height(), TLayersSidebarLayout::RowHeight) << "room for a row";
        EXPECT_EQ(Layers().LayerScroll()->verticalScrollBar()->isVisible(),
                  list.Count() * TLayersSidebarLayout::RowHeight > shown.height());
        for (int k = 0; k < list.Count(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(list.Item(k)->Visible());
            // Up for the rows above, down for those below.
            for (int turn = 0;
                 turn < 20 && !shown.contains(InWindow(k, TLayersSidebarLayout::ItemCheckBoxRect()));
                 ++turn) {
                WheelAt(shown.center(), InWindow(k, {}).y() < shown.top() ? 120 : -120);
                QCoreApplication::processEvents();
            }
            const QPoint check = InWindow(k, TLayersSidebarLayout::ItemCheckBoxRect());
            const QPoint swatch = InWindow(k, TLayersSidebarLayout::ItemColorBoxRect());
            ASSERT_TRUE(shown.contains(check) && shown.contains(swatch)) << "out of reach";
            EXPECT_EQ(trvtest::Grab(*Form).pixel(swatch), RowRgb(k));
            ClickAt(check);
            EXPECT_FALSE(list.Item(k)->Visible());
        }
        for (int k = 0; k < list.Count(); ++k)
            list.Item(k)->SetVisible(true);
    }
}

// At the window's size the list cannot show ten rows: its scroll bar shows,
// and a click on its lower end brings the next rows up.
TEST_F(LayersInTheMainWindowTest, TheScrollBarMovesTheRows)
{
    QScrollBar* bar = Layers().LayerScroll()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QRect shown = ShownList();
    ASSERT_LT(shown.height(), 10 * TLayersSidebarLayout::RowHeight);
    EXPECT_EQ(bar->maximum(), 10 * TLayersSidebarLayout::RowHeight - shown.height());
    const QPoint top(InWindow(0, TLayersSidebarLayout::ItemColorBoxRect()));
    EXPECT_EQ(trvtest::Grab(*Form).pixel(top), RowRgb(0));
    ClickAt(bar->mapTo(Form.get(), QPoint(bar->width() / 2, bar->height() - 3)));
    ASSERT_EQ(bar->value(), TLayersSidebarLayout::RowHeight) << "one row a step";
    EXPECT_EQ(trvtest::Grab(*Form).pixel(top), RowRgb(1)) << "the second row where the first was";
    // The last row at the bottom once the bar is at its end.
    bar->setValue(bar->maximum());
    EXPECT_EQ(trvtest::Grab(*Form).pixel(InWindow(9, TLayersSidebarLayout::ItemColorBoxRect())), RowRgb(9));
    EXPECT_TRUE(shown.contains(InWindow(9, TLayersSidebarLayout::ItemColorBoxRect())));
}

} // namespace
