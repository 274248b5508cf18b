#include "skvMapFooter.h"

#include "TestSupport.h"
#include "gpnBaseColorCalculator.h"
#include "gpnGeoPaneControl.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnTextBoxObject.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkWorld.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvMapUtils.h"
#include "skvPackageSource.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trmSpatialConst.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace skv;

namespace {

class MapFooterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreDir = trvtest::UserHome() + "/mapfooter";
        skvtest::FillStore(StoreDir);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
        ASSERT_TRUE(Form->Created());
        Form->show();
        C().OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
    }

    TAppController& C() { return *Form->Controller(); }
    TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }

    // The image the package gives for what the panel shows, read apart
    // from the panel's own layer.
    std::unique_ptr<idl::TAbstractImage> PackageImage(int I)
    {
        TForecastPanelModel& m = *Panel(I).Model();
        const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
        const sk::TSkVarType* type = m.SelectedSource() == ssHistorical
                                         ? types.GetHistoricalVarType(m.VarName())
                                         : types.GetVarType(m.VarName());
        if (!type)
            return nullptr;
        return C()
            .GetPackageSource()
            ->GetImageProvider(m.SelectedSource())
            ->GetImage(type->ID(), m.SelectedMonthIndex());
    }

    // A plain mouse move over the map at the pixel of a map point.
    void MoveCursorTo(int I, const gpn::TMapPoint& Pt)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        const QPointF pos = map->Viewport()->MapPointToPoint(Pt).ToPoint();
        QMouseEvent move(QEvent::MouseMove, pos, map->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(map, &move);
    }

    QString StoreDir;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(MapFooterTest, ValueUnderTheCursorIsThePackagesCellOnForecastAndClimatologyPanels)
{
    const TForecastPackageType sources[] = {ssForecast, ssHistorical};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Panel(i).Model()->SelectedSource(), sources[i]);
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(i);
        ASSERT_NE(image, nullptr);
        TMapFooter* footer = Panel(i).Footer();
        ASSERT_NE(footer->Layer(), nullptr);
        const idl::TImageHeader& h = *image->Header();
        int valued = 0, empty = 0;
        // Cells spread over the image, the centre of each under the cursor.
        for (int r = 1; r < h.Height; r += std::max(1, h.Height / 7))
            for (int c = 1; c < h.Width; c += std::max(1, h.Width / 7)) {
                SCOPED_TRACE(QString("cell %1,%2").arg(c).arg(r).toStdString());
                float x = 0, y = 0;
                image->CRtoXY(c, r, x, y);
                x += h.ResolutionX / 2;
                y -= h.ResolutionY / 2;
                MoveCursorTo(i, gpn::TMapPoint(x, y));
                const float cell = image->ReadCR(c, r);
                if (trm::TSpatialConst::IsValue(cell)) {
                    ++valued;
                    EXPECT_EQ(footer->ColorValue()->Text(), QString::asprintf("%.2f", double(cell)));
                    EXPECT_TRUE(footer->ColorValue()->IsVisible());
                    EXPECT_TRUE(footer->ColorBox()->IsVisible());
                    EXPECT_EQ(footer->ColorBox()->BackgroundColor(),
                              footer->Layer()->ColorCalc()->GetColor(cell));
                } else {
                    ++empty;
                    EXPECT_EQ(footer->ColorValue()->Text(), QString());
                    EXPECT_FALSE(footer->ColorValue()->IsVisible());
                    EXPECT_FALSE(footer->ColorBox()->IsVisible());
                }
            }
        // The sample covers land and sea: both kinds were under the cursor.
        EXPECT_GT(valued, 0);
        EXPECT_GT(empty, 0);
    }
}

TEST_F(MapFooterTest, HiddenFooterAndPointsOffTheImageShowNoValue)
{
    TMapFooter* footer = Panel(0).Footer();
    std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    ASSERT_NE(image, nullptr);
    const idl::TImageHeader& h = *image->Header();
    // Find a cell with a value and put the cursor on it.
    for (int r = 1; r <= h.Height; ++r)
        for (int c = 1; c <= h.Width; ++c)
            if (trm::TSpatialConst::IsValue(image->ReadCR(c, r))) {
                float x = 0, y = 0;
                image->CRtoXY(c, r, x, y);
                C().ViewModel().SetMapPt(gpn::TMapPoint(x + h.ResolutionX / 2, y - h.ResolutionY / 2));
                r = h.Height + 1;
                break;
            }
    ASSERT_TRUE(footer->ColorValue()->IsVisible());
    footer->SetVisible(false);
    EXPECT_FALSE(footer->ColorValue()->IsVisible());
    EXPECT_FALSE(footer->ColorBox()->IsVisible());
    footer->SetVisible(true);
    EXPECT_TRUE(footer->ColorValue()->IsVisible());

    const struct
    {
        const char* Name;
        double X, Y;
    } outside[] = {
        {"west of the image", h.Minx - 1, (h.Miny + h.Maxy) / 2},
        {"east of the image", h.Maxx + 1, (h.Miny + h.Maxy) / 2},
        {"south of the image", (h.Minx + h.Maxx) / 2, h.Miny - 1},
        {"north of the image", (h.Minx + h.Maxx) / 2, h.Maxy + 1},
    };
    for (const auto& o : outside) {
        SCOPED_TRACE(o.Name);
        C().ViewModel().SetMapPt(gpn::TMapPoint(o.X, o.Y));
        double value = 0;
        trv::TColor32 color = 0;
        EXPECT_FALSE(MapValueAt(footer->Layer(), gpn::TMapPoint(o.X, o.Y), value, color));
        EXPECT_EQ(footer->ColorValue()->Text(), QString());
        EXPECT_FALSE(footer->ColorBox()->IsVisible());
    }
    double value = 0;
    trv::TColor32 color = 0;
    EXPECT_FALSE(MapValueAt(nullptr, gpn::TMapPoint(h.Minx, h.Miny), value, color));
}

} // namespace
