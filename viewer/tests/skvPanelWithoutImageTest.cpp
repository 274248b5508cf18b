// A panel whose choice gives no image (a month whose grid cannot be read, a
// variable its source does not hold) shows no map, legend or value of an
// earlier choice under the label of the new one.

#include "skvOpenPanelsFixture.h"

#include "gpnIdrisiMapLayer.h"
#include "gpnLegendObject.h"
#include "gpnRectangleObject.h"
#include "gpnTextBoxObject.h"
#include "skvAppButton.h"
#include "skvDropDown.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvForecastVariableDropLayout.h"
#include "skvMapFooter.h"
#include "skvMapUtils.h"
#include "skvSkyrandelPackage.h"
#include "skvTestData.h"
#include "trvMessageBox.h"

#include <QTest>

using namespace skv;

namespace {

class PanelWithoutImageTest : public skvtest::OpenPanelsTest
{
protected:
    gpn::TIdrisiMapLayer* Raster(int I)
    {
        const auto& layers = Panel(I).LayerManager()->GetLayers();
        return layers.Count() > 0 ? dynamic_cast<gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    }

    // Nothing of a map on panel I: no raster, no footer, and no value of it
    // for the places list or the values window at a land point.
    void ExpectNoMap(int I, const gpn::TMapPoint& Land)
    {
        EXPECT_EQ(Raster(I), nullptr);
        TMapFooter* footer = Panel(I).Footer();
        EXPECT_FALSE(footer->Visible());
        EXPECT_FALSE(footer->Background()->IsVisible());
        EXPECT_FALSE(footer->Legend()->IsVisible());
        EXPECT_FALSE(footer->ColorValue()->IsVisible());
        EXPECT_EQ(footer->Layer(), nullptr);
        for (const TPanelValueAt& v : PanelValuesAt(C(), Land, mpkPixel))
            EXPECT_NE(v.Panel, Panel(I).Model()) << "a value of panel " << I;
    }

    // A land point of what panel I shows now.
    gpn::TMapPoint LandOf(int I)
    {
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(I);
        EXPECT_NE(image, nullptr);
        const auto land =
            image ? FindCell(*image,
                             [](float V, const gpn::TMapPoint&) { return trm::TSpatialConst::IsValue(V); })
                  : std::nullopt;
        EXPECT_TRUE(land);
        return land.value_or(gpn::TMapPoint(0, 0));
    }
};

// Stepping onto a month whose grid cannot be read tells why and takes the
// previous month's map off the panel; the next month shows again.
TEST_F(PanelWithoutImageTest, AMonthThatCannotBeReadLeavesNoOtherMonthUnderItsLabel)
{
    TForecastPanelModel& m = *Panel(0).Model();
    const int month = m.SelectedMonthIndex();
    const trv::TIntegerArray months =
        C().GetPackageSource()->GetMonths(ssForecast, m.VarName(), sk::TSkVarTypes::Instance());
    ASSERT_GE(months.size(), size_t(month + 3));
    const QString damaged = trvtest::UserHome() + "/damaged-month.skpkg";
    // Stored, each month larger than what a file stream keeps read ahead.
    skvtest::WriteDamagedCopy(skvtest::SamplePackage("E2.201311"), damaged, "Info.xml", skvtest::mdNone);
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text;
        return uint32_t(trv::IDOK);
    });
    C().OpenPackage(damaged, psOffline);
    QCoreApplication::processEvents();
    ASSERT_EQ(m.SelectedMonthIndex(), month);
    ASSERT_NE(Raster(0), nullptr) << boxes.join('|').toStdString();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    const gpn::TMapPoint land = LandOf(0);
    C().ViewModel().SetMapPt(land);
    ASSERT_TRUE(Panel(0).Footer()->ColorValue()->IsVisible());
    // The package opened whole and was checked; then the next month's grid is
    // damaged on disk (the forecast's members count its months from 1: the
    // next month's is month + 2), so only reading it finds out.
    const QString member = m.VarName() + QString::asprintf("/%.2d.dat", month + 2);
    skvtest::DamageMemberOnDisk(damaged, member);

    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_EQ(m.SelectedMonthIndex(), month + 1);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.front().startsWith("Error: Failed to create image: ")) << boxes.front().toStdString();
    EXPECT_TRUE(boxes.front().contains("member " + member + " ")) << boxes.front().toStdString();
    EXPECT_EQ(skvtest::HeaderMonth(Panel(0)), months[size_t(month + 1)]);
    ExpectNoMap(0, land);
    // The other panel goes on showing its own month.
    EXPECT_NE(Raster(1), nullptr);

    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_NE(Raster(0), nullptr);
    EXPECT_TRUE(skvtest::MapShowsMonth(*C().GetPackageSource(), Panel(0), months[size_t(month + 2)]));
    EXPECT_TRUE(Panel(0).Footer()->Visible());
    EXPECT_EQ(Panel(0).Footer()->Layer(), Raster(0));
}

// A climatology panel set to a variable the climatology has no normals of
// shows no map, legend or value of the variable before. Its picker does
// not offer such a variable: the panel's model is set to it here.
TEST_F(PanelWithoutImageTest, AVariableTheSourceDoesNotHoldLeavesNoOtherMap)
{
    ASSERT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    const gpn::TMapPoint land = LandOf(1);
    C().ViewModel().SetMapPt(land);
    ASSERT_TRUE(Panel(1).Footer()->ColorValue()->IsVisible());
    TForecastToolbarLayout* bar = Panel(1).Titlebar()->Toolbar();
    const QStringList vars = C().GetPackageSource()->GetVars();
    ASSERT_TRUE(vars.contains("tmax"));
    ASSERT_FALSE(C().GetPackageSource()->Historical()->HasVar(
        TPackageSource::GetPackageVarName(ssHistorical, "tmax", sk::TSkVarTypes::Instance())));
    Panel(1).Model()->SetVarName("tmax");
    Panel(1).Model()->NotifyUpdated();
    EXPECT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    EXPECT_EQ(bar->SelVariableButton()->Caption(), "Maximum temperature");
    ExpectNoMap(1, land);

    // Back to a variable it holds, through the picker, which offers only
    // those: the map, footer and value return.
    QTest::mouseClick(bar->SelVariableButton(), Qt::LeftButton);
    auto* drop = dynamic_cast<TForecastVariableDropLayout*>(bar->VariableDropDown()->GetCurrentContent());
    ASSERT_NE(drop, nullptr);
    QStringList offered;
    for (const TAppButton* b : drop->Buttons())
        offered << b->Caption();
    EXPECT_FALSE(offered.contains("Maximum temperature")) << offered.join(", ").toStdString();
    const sk::TSkVarType* t2m = sk::TSkVarTypes::Instance().GetVarType("t2m");
    ASSERT_NE(t2m, nullptr);
    const int t2mButton = int(offered.indexOf(t2m->Name()));
    ASSERT_GE(t2mButton, 0);
    QTest::mouseClick(drop->Buttons()[size_t(t2mButton)], Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(1)}));
    ASSERT_NE(Raster(1), nullptr);
    EXPECT_TRUE(Panel(1).Footer()->Visible());
    EXPECT_TRUE(Panel(1).Footer()->ColorValue()->IsVisible());
}

} // namespace
