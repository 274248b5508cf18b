/*
 * Checks the buttons and legend controls of a layer panel by painting them to images and sending
 * them mouse clicks. The button test compares painted pixels with the shared icon images. The
 * legend tests run the same checks on two legend classes through one parameterised fixture, whose
 * Make builds the control. Colour choosers and message boxes are answered by scoped objects, so
 * such a scope must be alive before the click that opens a dialog. The last test works on real
 * files in a temporary folder, because the control looks for a table beside its shapefile.
 */
#include "gpnAssets.h"
#include "gpnMapLayerToggleButtons.h"
#include "gpnShapeFileLayerLegendControl.h"
#include "gpnVectorFileLayerLegendControl.h"

#include "ExploreImage.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "trvBaseToggleButton.h"
#include "trvExternalResources.h"
#include "trvGraphics.h"
#include "trvMessageBox.h"
#include "trvShapeFile.h"
#include "trwColorChooserDialog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace gpn;

namespace {

using gpntest::RegisterExploreImage;

// The fixed format lets the tests compare pixels with plain 0xAARRGGBB numbers, whatever format
// the grab returns.
QImage Grabbed(QWidget& W)
{
    return W.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Rounds up for even sizes, unlike QRect::center(): x 4 and width 20 give 14 here and 13 there.
QPoint Centre(const QRect& R)
{
    return QPoint(R.x() + R.width() / 2, R.y() + R.height() / 2);
}

TEST(LayerPanelButtonsTest, EachButtonDrawsItsIconCentredWithItsHint)
{
    const auto& assets = TGeoPaneAssets::GetInstance().LayerPanelAssets();
    ASSERT_EQ(assets.size(), 6u);
    for (const QImage& image : assets)
        EXPECT_EQ(image.size(), QSize(12, 12));
    // No two icons the buttons use look alike.
    for (int a : {0, 1, 2, 3, 5})
        for (int b : {0, 1, 2, 3, 5})
            if (a < b) {
                // With a < b a pair is compared once, ten pairs for five icons. Index 4 is left
                // out because none of the buttons below draws it.
                EXPECT_NE(assets[size_t(a)], assets[size_t(b)]) << a << " " << b;
            }

    struct Case
    {
        std::function<trw::TBaseToggleButton*()> Make;
        const char* Hint;
        // Indexes into assets. The menu button has 5 twice because it looks the same in both
        // states.
        int Unselected, Selected;
    } cases[] = {
        {[] { return new TLayerOpenCloseToggleButton(); }, "Toggle layer information", 0, 1},
        {[] { return new TLayerVisibilityToggleButton(); }, "Toggle layer visibility", 2, 3},
        {[] { return new TShowMenuButton(); }, "Layer menu", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hint);
        std::unique_ptr<trw::TBaseToggleButton> button(c.Make());
        button->resize(21, 17);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.Hint));
        for (bool selected : {false, true}) {
            button->SetSelected(selected);
            QImage painted(button->size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, so it is cleared before the button paints over
            // it.
            painted.fill(0);
            {
                QPainter p(&painted);
                button->PaintTo(p);
            }
            // The icon over the button's background, at the centring point.
            const QPoint at = button->GetRenderPoint(QSize(12, 12));
            // Copying the painted part gives an image of the right size and format. The fill below
            // detaches it, so actual keeps the painted pixels.
            QImage expected = painted.copy(QRect(at, QSize(12, 12)));
            const QImage actual = expected;
            // The corner pixel stands for the button's background, which holds as long as the icon
            // does not reach the corner.
            expected.fill(painted.pixel(0, 0));
            {
                // The inner scope ends the painter before the image is compared.
                QPainter p(&expected);
                p.drawImage(0, 0, assets[size_t(selected ? c.Selected : c.Unselected)]);
            }
            EXPECT_EQ(actual, expected) << "selected " << selected;
        }
    }
}

// Shared by a test and the runner made by Answer: the test sets Swatch before a click and reads
// Runs after it.
struct TChooserAnswer
{
    int Swatch = -1; // -1 cancels
    int Runs = 0;
};

// Answers every colour chooser: a basic swatch and OK, or Cancel.
std::unique_ptr<trv::TModalDialogRunnerScope> Answer(TChooserAnswer& A)
{
    // A is captured by reference, so a test can change the answer between clicks, and A must
    // outlive the returned scope.
    return std::make_unique<trv::TModalDialogRunnerScope>([&A](QDialog& D) {
        ++A.Runs;
        auto& dialog = dynamic_cast<trw::TColorChooserDialog&>(D);
        dialog.show();
        if (A.Swatch >= 0) {
            QTest::mouseClick(dialog.BasicColorSwatch(A.Swatch), Qt::LeftButton);
            QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        }
        // Read after the click on OK or Cancel, which is what sets the result.
        return dialog.result();
    });
}

class VectorLegendTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { RegisterExploreImage(); }
    // The vector legend, or the shapefile legend when the parameter says so.
    std::unique_ptr<TVectorFileLayerLegendControl> Make(trv::TColor Color)
    {
        // The parent is null, so the unique_ptr is the owner. The shapefile legend also gets a
        // null file, as these tests leave its explore button alone.
        std::unique_ptr<TVectorFileLayerLegendControl> c(
            GetParam() ? static_cast<TVectorFileLayerLegendControl*>(
                             TShapeFileLayerLegendControl::CreateComp(nullptr, nullptr, Color))
                       : TVectorFileLayerLegendControl::CreateComp(nullptr, Color));
        c->resize(200, c->GetSuggestedHeight());
        c->show();
        return c;
    }
};

TEST_P(VectorLegendTest, LaysOutTheLabelAndSwatchAndPaintsTheColour)
{
    for (const QString& label :
         {QStringLiteral("Color: "), QStringLiteral("A label wider than the whole control")}) {
        SCOPED_TRACE(label.toStdString());
        auto c = Make(trv::clBlue);
        c->SetColorLabelText(label);
        const QFontMetrics fm = c->fontMetrics();
        // The swatch is a square as high as the text but at least 20: a font height of 15 gives
        // 20, and 26 gives 26.
        const int a = std::max(20, fm.height());
        EXPECT_EQ(c->GetSuggestedHeight(), 2 * fm.height() + 10);
        EXPECT_EQ(c->LabelRect(), QRect(4, 4, fm.horizontalAdvance(label), a));
        // The margin is 4 and the gap after the label 2, so a label 50 wide puts the swatch at x =
        // 56.
        EXPECT_EQ(c->ColorRect(), QRect(4 + fm.horizontalAdvance(label) + 2, 4, a, a));
        struct Hit
        {
            QPoint At;
            TShapeFileLayerLegendControlElement Want;
        } hits[] = {{Centre(c->LabelRect()), ceColorLabel},
                    {Centre(c->ColorRect()), ceColor},
                    {QPoint(1, 1), ceNone},
                    {QPoint(c->ColorRect().x(), c->height() - 1), ceNone}};
        for (const Hit& h : hits)
            EXPECT_EQ(c->HitTest(h.At), h.Want) << h.At.x() << "," << h.At.y();
        // The long label can push the swatch past the right edge, where the grabbed image has no
        // pixels to read.
        if (c->ColorRect().right() < c->width()) {
            const QImage image = Grabbed(*c);
            EXPECT_EQ(image.pixel(Centre(c->ColorRect())), 0xFF0000FFu);
            EXPECT_EQ(image.pixel(c->ColorRect().topLeft()), 0xFF000000u); // black frame
            EXPECT_EQ(image.pixel(c->ColorRect().bottomRight()), 0xFF000000u);
        }
    }
}

TEST_P(VectorLegendTest, ClickOnTheSwatchChoosesAColourForTheHandler)
{
    auto c = Make(trv::clBlue);
    std::vector<trv::TColor> reported;
    c->SetOnColorChanged([&](QObject* Sender, trv::TColor Color) {
        EXPECT_EQ(Sender, c.get());
        reported.push_back(Color);
    });
    TChooserAnswer answer;
    auto runner = Answer(answer);

    answer.Swatch = 4; // red
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, Centre(c->ColorRect()));
    EXPECT_EQ(answer.Runs, 1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], trv::clRed);
    EXPECT_EQ(c->ShapeColor(), trv::clBlue); // the layer decides, not the control

    answer.Swatch = -1; // cancelled: no call
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, Centre(c->ColorRect()));
    EXPECT_EQ(answer.Runs, 2);
    EXPECT_EQ(reported.size(), 1u);

    // The label and the empty space open no chooser.
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, Centre(c->LabelRect()));
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c->width() - 2, c->height() - 2));
    EXPECT_EQ(answer.Runs, 2);

    // Confirmed without a handler: nothing changes.
    c->SetOnColorChanged(nullptr);
    answer.Swatch = 4;
    QTest::mouseClick(c.get(), Qt::LeftButton, Qt::NoModifier, Centre(c->ColorRect()));
    EXPECT_EQ(answer.Runs, 3);
    EXPECT_EQ(c->ShapeColor(), trv::clBlue);
}

// Bool() runs each test of the fixture twice, with false for the vector legend and true for the
// shapefile legend.
INSTANTIATE_TEST_SUITE_P(VectorAndShapeFile, VectorLegendTest, ::testing::Bool());

TEST(ShapeFileLegendTest, ExploreButtonSendsTheTableOrSaysItIsMissing)
{
    RegisterExploreImage();
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("roads"));
    // The first click below relies on this leaving no .dbf beside the .shp.
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {trvtest::TTestShapeRecord{{{0, 0}, {1, 1}}}});
    std::unique_ptr<trv::TShpFile> file = trv::TShpFile::LoadFromFile(stem + ".shp");
    // The control keeps a plain pointer to the file. It is declared after the file, so it is
    // destroyed first.
    std::unique_ptr<TShapeFileLayerLegendControl> c(
        TShapeFileLayerLegendControl::CreateComp(nullptr, file.get(), trv::clRed));
    c->resize(200, c->GetSuggestedHeight());
    c->show();
    EXPECT_EQ(c->ShpFile(), file.get());
    trw::TPngButton* button = c->ExploreButton();
    EXPECT_EQ(button->toolTip(), "Explore shape file");
    EXPECT_EQ(button->size(), QSize(16, 16));
    const QRect swatch = c->ColorRect();
    // The button sits 4 to the right of the swatch and level with its middle: a swatch at y 4 and
    // 20 high gives 4 + 10 - 8 = 6.
    EXPECT_EQ(button->pos(), QPoint(swatch.x() + swatch.width() + 4,
                                    swatch.y() + swatch.height() / 2 - button->height() / 2));

    QStringList explored;
    const trv::TEventSubscription ExploreShapeFileSub =
        c->OnExploreShapeFile().Add([&](QObject*, const QString& Dbf) { explored << Dbf; });
    std::vector<trv::TMsgBoxRequest> boxes;
    // Records the request and returns at once, so no box waits for a user.
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes.push_back(R);
        return 1u;
    });
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_TRUE(explored.isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Unable to find file: " + stem + ".dbf");
    EXPECT_EQ(boxes[0].Title, "File not found");

    // An empty file is enough, since the button goes by the table's existence and not by its
    // content.
    QFile dbf(stem + ".dbf");
    ASSERT_TRUE(dbf.open(QIODevice::WriteOnly));
    dbf.close();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(explored, QStringList{stem + ".dbf"});
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
