#include "skvLayersSidebarLayout.h"

#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "skvAppModel.h"
#include "skvMainForm.h"
#include "skvOpenedShapeFile.h"
#include "skvTestController.h"
#include "skvToolbarLayout.h"

#include <QDir>
#include <QTest>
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

} // namespace
