/*
 * Tests the legend controls by rendering each one into an image and comparing single pixels and
 * rectangles with colours worked out from the calculator it shows. Geometry is checked too,
 * through the bar, tick and swatch rectangles and the placement of child legends. A test typically
 * makes a calculator, hands it to a control, sizes the control and only then paints or measures
 * it, since the expected coordinates follow from that size. Rectangles of type TRect give left,
 * top, right and bottom with the last two exclusive, while QRect takes a width and height.
 */
#include "gpnGeoPaneBasicPaletteLegendControl.h"
#include "gpnGeoPaneClassPaletteLegendControl.h"
#include "gpnGeoPaneGradientLegendControl.h"
#include "gpnGeoPaneMultipartGradientLegendControl.h"
#include "gpnGeoPanePaletteValueControl.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvGraphics.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <memory>

using namespace gpn;
using trv::Color32;
using trv::TColorConvert;

namespace {

using trvtest::kBlack;
using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kGrey;
using trvtest::kRed;
// Grabbing also delivers a pending resize to a hidden widget, so a test may resize and paint
// without calling show(). The fixed ARGB32 format lets pixels be compared directly with TColor32
// values.
QImage Painted(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TColor32 Face()
{
    return TColorConvert::ToARGB(trv::clBtnFace);
}

// QRect's bottom() and right() are the last pixels inside the area, hence the inclusive loops. The
// area must lie within the image, and an empty one yields true without looking at a pixel.
bool AllControlPixels(const QImage& image, const QRect& area, TColor32 color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != color)
                return false;
    return true;
}

IGradientColorCalculatorPtr Gradient(float mn, float mx, TColor32 from, TColor32 to)
{
    return TGradientColorCalculatorFactory::GetObject(mn, mx, trv::TGradientFactory::GetObject({from, to}));
}

TEST(GradientLegendControlTest, PaintsTheBarOverTheWholeHeight)
{
    // Red belongs to value 0 and blue to 10, so blue is expected at the top of the bar.
    const auto calc = Gradient(0, 10, kRed, kBlue);
    std::unique_ptr<TGeoPaneGradientLegendControl> control(
        TGeoPaneGradientLegendControl::CreateComp(nullptr, calc));
    control->resize(80, 300);
    EXPECT_EQ(control->Gradient(), calc);
    EXPECT_EQ(control->SuggestedHeight(), 300);
    const QImage image = Painted(*control);
    // Row 0 stands for position 1 and row 299 for position 0, so row 150 takes the colour at 1 -
    // 150/299, about 0.498. Rows 1 and 298 stay just inside the frame.
    for (int y : {1, 150, 298})
        EXPECT_EQ(image.pixel(12, y), calc->GetGradient()->GetColor(1.0f - y / 299.0f)) << y;
    const TColor32 text = TColorConvert::ToARGB(trv::clBtnText);
    // Columns 0 and 24 are the frame of the 25 pixel wide bar; the gap beside it keeps the face
    // colour.
    EXPECT_EQ(image.pixel(0, 100), text);
    EXPECT_EQ(image.pixel(24, 100), text);
    EXPECT_TRUE(AllControlPixels(image, QRect(25, 0, 3, 300), Face()));
}

TEST(GradientLegendControlTest, BarAndLabelPlacesFollowTheTicks)
{
    TGeoPaneGradientLegendControl control;
    control.resize(80, 200);
    // A hidden widget gets its resize event when it is shown.
    control.show();
    // The expected values depend on the platform's font, and each h / 2 rounds down separately.
    // With h = 15 the bar runs from 7 to 193, and the low label from 186 to 201, centred on the
    // bar's end to within a pixel.
    const int h = QFontMetrics(control.font()).height();
    EXPECT_EQ(control.BarRect(), (trv::TRect{0, h / 2, 24, 200 - h / 2}));
    EXPECT_EQ(control.TickRect(tkLow), (trv::TRect{28, 200 - h / 2 - h / 2, 80, 200 - h / 2 - h / 2 + h}));
    EXPECT_EQ(control.TickRect(tkHigh), (trv::TRect{28, h / 2 - h / 2, 80, h / 2 - h / 2 + h}));
    const int barHeight = 200 - h / 2 - h / 2;
    EXPECT_EQ(control.TickRect(tkMid).Top, h / 2 + barHeight / 2 - h / 2);
    // Only the end ticks inset the bar, as half of their label reaches beyond it. The middle one
    // alone leaves the full height, and a tick that is off has an empty rectangle.
    control.SetTicks(TickBit(tkMid));
    EXPECT_EQ(control.BarRect(), (trv::TRect{0, 0, 24, 200}));
    EXPECT_EQ(control.TickRect(tkLow), trv::TRect{});
    control.SetTicks(TickBit(tkLow));
    control.SetBarSize(30);
    EXPECT_EQ(control.BarRect(), (trv::TRect{0, 0, 30, 200 - h / 2}));
    // The label starts 4 pixels right of the bar: 30 + 4 = 34, as 24 + 4 = 28 before.
    EXPECT_EQ(control.TickRect(tkLow).Left, 34);
}

TEST(GradientLegendControlTest, GradientWithoutStopsPaintsWithoutError)
{
    const auto calc = TGradientColorCalculatorFactory::GetObject(0, 1, trv::TGradientFactory::GetObject());
    TGeoPaneGradientLegendControl control;
    // Without ticks the bar fills the height, so the checked area is purely its interior.
    control.SetTicks(0);
    control.SetGradient(calc);
    control.resize(40, 100);
    const QImage image = Painted(control);
    EXPECT_TRUE(AllControlPixels(image, QRect(1, 1, 23, 97), Face()));
}

TEST(MultipartLegendControlTest, PartsStackByValue)
{
    // The range of 40 over 200 pixels gives 5 pixels per unit: the part 0 to 10 gets 50 pixels at
    // the bottom, the part 10 to 40 gets 150 above it.
    const auto calc = TMultipartGradientColorCalculatorFactory::GetObject(
        0, 40, {Gradient(0, 10, kRed, kGreen), Gradient(10, 40, kGreen, kBlue)});
    std::unique_ptr<TGeoPaneMultipartGradientLegendControl> control(
        TGeoPaneMultipartGradientLegendControl::CreateComp(nullptr, calc));
    control->resize(80, 200);
    control->show();
    ASSERT_EQ(control->InnerLegends().size(), 2u);
    EXPECT_EQ(control->InnerLegends()[0]->geometry(), QRect(0, 150, 79, 50));
    EXPECT_EQ(control->InnerLegends()[1]->geometry(), QRect(0, 0, 79, 150));
    EXPECT_EQ(control->InnerLegends()[1]->Gradient(), calc->GetGradients()[1]);
    const QImage image = Painted(*control);
    // Each inner legend paints its own bar over its own height.
    EXPECT_EQ(image.pixel(12, 1), calc->GetGradients()[1]->GetGradient()->GetColor(1.0f - 1 / 149.0f));
    // Row 151 is row 1 of the lower legend, which is 50 high, hence the divisor 49.
    EXPECT_EQ(image.pixel(12, 151), calc->GetGradients()[0]->GetGradient()->GetColor(1.0f - 1 / 49.0f));

    // An empty overall range: equal shares, the last part on top.
    control->SetMultipartGradient(TMultipartGradientColorCalculatorFactory::GetObject(
        5, 5, {Gradient(0, 10, kRed, kGreen), Gradient(10, 40, kGreen, kBlue)}));
    ASSERT_EQ(control->InnerLegends().size(), 2u);
    EXPECT_EQ(control->InnerLegends()[0]->geometry(), QRect(0, 100, 79, 100));
    EXPECT_EQ(control->InnerLegends()[1]->geometry(), QRect(0, 0, 79, 100));
    control->SetMultipartGradient(nullptr);
    EXPECT_TRUE(control->InnerLegends().empty());
    // Looks at the Qt children as well as the list, so a legend that was dropped from the list but
    // still parented here would be noticed.
    EXPECT_TRUE(control->findChildren<TGeoPaneGradientLegendControl*>().isEmpty());
}

TEST(PaletteValueControlTest, SwatchBesideTheLabel)
{
    TGeoPanePaletteValueControl control;
    EXPECT_EQ(control.height(), 20);
    control.resize(100, 20);
    // The height of 20 less a margin of 2 on both sides leaves a 16 pixel square. Its last pixel
    // is 17, and a one pixel frame leaves 14 by 14 for the colour.
    EXPECT_EQ(control.ColorRect(), (trv::TRect{2, 2, 18, 18}));
    control.SetValueColor(trv::clRed);
    control.SetValueLabel(QStringLiteral("Rain"));
    QImage image = Painted(control);
    EXPECT_TRUE(AllControlPixels(image, QRect(3, 3, 14, 14), kRed));
    EXPECT_EQ(image.pixel(2, 2), TColorConvert::ToARGB(trv::clBtnShadow));
    EXPECT_EQ(image.pixel(17, 17), TColorConvert::ToARGB(trv::clBtnShadow));
    EXPECT_EQ(image.pixel(0, 0), Face());
    control.SetContentMargin(4);
    EXPECT_EQ(control.ColorRect(), (trv::TRect{4, 4, 16, 16}));
    image = Painted(control);
    EXPECT_EQ(image.pixel(3, 3), Face());
    EXPECT_EQ(image.pixel(10, 10), kRed);
}

// Expects one 20 pixel row per colour, in list order from the top. For k = 2 the box starts at 42,
// its fill covers 43 to 56 and its far frame corner is at 57.
void ExpectBoxes(const QImage& image, const std::vector<TColor32>& colors)
{
    for (size_t k = 0; k < colors.size(); ++k) {
        SCOPED_TRACE(k);
        const int top = int(k) * 20 + 2;
        EXPECT_TRUE(AllControlPixels(image, QRect(3, top + 1, 14, 14), colors[k]));
        EXPECT_EQ(image.pixel(2, top), kBlack);
        EXPECT_EQ(image.pixel(17, top + 15), kBlack);
    }
}

TEST(PaletteLegendControlsTest, BasicPaletteBoxes)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(
        trv::TValueRange::Create(0, 10), {{"", kGrey}, {"", kRed}, {"", kBlue}}, true);
    std::unique_ptr<TGeoPaneBasicPaletteLegendControl> control(
        TGeoPaneBasicPaletteLegendControl::CreateComp(nullptr, calc));
    EXPECT_EQ(control->SuggestedHeight(), 60);
    // Ten pixels more than the three rows need, so that the space below the last box can be
    // checked.
    control->resize(150, 70);
    QImage image = Painted(*control);
    ExpectBoxes(image, {kGrey, kRed, kBlue});
    EXPECT_TRUE(AllControlPixels(image, QRect(0, 62, 150, 8), Face()));
    // Changes inside the same calculator show only with a new one.
    calc->GetColorKey()->GetColors().push_back({"", kGreen});
    // The control still holds the three items it took when the palette was set.
    EXPECT_EQ(control->Items().size(), 3u);
    control->SetPalette(TBasicPaletteColorCalculatorFactory::GetObject(calc));
    EXPECT_EQ(control->Items().size(), 4u);
    control->SetPalette(nullptr);
    EXPECT_EQ(control->SuggestedHeight(), 0);
    EXPECT_TRUE(AllControlPixels(Painted(*control), QRect(0, 0, 150, 70), Face()));
    // A palette with no colours must paint like no palette at all.
    control->SetPalette(
        TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 1), {}, false));
    EXPECT_TRUE(AllControlPixels(Painted(*control), QRect(0, 0, 150, 70), Face()));
}

TEST(PaletteLegendControlsTest, ColorClassBoxes)
{
    const auto calc =
        TColorClassCalculatorFactory::GetObject(TColorClassArray{{"Wet", 0, 5, kBlue}, {"", 5, 10, kRed}});
    std::unique_ptr<TGeoPaneClassPaletteLegendControl> control(
        TGeoPaneClassPaletteLegendControl::CreateComp(nullptr, calc));
    EXPECT_EQ(control->SuggestedHeight(), 40);
    // A class without a label of its own shows its bounds, with three decimals.
    EXPECT_EQ(control->Items()[1].Text, QStringLiteral("5.000 - 10.000"));
    control->resize(150, 40);
    ExpectBoxes(Painted(*control), {kBlue, kRed});
    control->SetColorClasses(nullptr);
    EXPECT_TRUE(AllControlPixels(Painted(*control), QRect(0, 0, 150, 40), Face()));
}

TEST(LegendControlNamesTest, EveryInstanceHasItsOwnName)
{
    TGeoPaneGradientLegendControl a, b;
    TGeoPaneClassPaletteLegendControl c;
    EXPECT_TRUE(a.objectName().startsWith(QStringLiteral("TGeoPaneGradientLegendControl_")));
    EXPECT_NE(a.objectName(), b.objectName());
    EXPECT_TRUE(c.objectName().startsWith(QStringLiteral("TGeoPaneClassPaletteLegendControl_")));
    EXPECT_EQ(TBaseLegendControl().SuggestedHeight(), 0);
}

} // namespace
