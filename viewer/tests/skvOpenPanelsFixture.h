#pragma once

// A main window with the sample forecast open in two panels (forecast and
// climatology), and what the package itself holds for each panel, read
// apart from the panel's own layer.

#include "TestSupport.h"
#include "gpnGeoPaneControl.h"
#include "gpnRegriddedImage.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkWorld.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvPackageSource.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trmSpatialConst.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace skvtest {

class OpenPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreDir = trvtest::UserHome() + "/open-panels";
        FillStore(StoreDir);
        Form = std::make_unique<skv::TMainForm>(TestFormOptions(StoreDir));
        ASSERT_TRUE(Form->Created());
        Form->show();
        C().OpenPackage(SamplePackage("E2.201311"), skv::psOffline);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
    }

    skv::TAppController& C() { return *Form->Controller(); }
    skv::TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }

    // The image the package gives for what panel I shows.
    std::unique_ptr<idl::TAbstractImage> PackageImage(int I)
    {
        skv::TForecastPanelModel& m = *Panel(I).Model();
        const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
        const sk::TSkVarType* type = m.SelectedSource() == skv::ssHistorical
                                         ? types.GetHistoricalVarType(m.VarName())
                                         : types.GetVarType(m.VarName());
        if (!type)
            return nullptr;
        return C()
            .GetPackageSource()
            ->GetImageProvider(m.SelectedSource())
            ->GetImage(type->ID(), m.SelectedMonthIndex());
    }

    // The centre of the first cell of Image, from the middle outwards, whose
    // value and centre pass Accept; none when no cell does.
    static std::optional<gpn::TMapPoint>
    FindCell(idl::TAbstractImage& Image, const std::function<bool(float, const gpn::TMapPoint&)>& Accept)
    {
        const idl::TImageHeader& h = *Image.Header();
        for (int d = 0; d < std::max(h.Width, h.Height); ++d)
            for (int r = h.Height / 2 - d; r <= h.Height / 2 + d; ++r)
                for (int c = h.Width / 2 - d; c <= h.Width / 2 + d; ++c) {
                    if (r < 1 || c < 1 || r > h.Height || c > h.Width)
                        continue;
                    float x = 0, y = 0;
                    Image.CRtoXY(c, r, x, y);
                    const gpn::TMapPoint centre(x + h.ResolutionX / 2, y - h.ResolutionY / 2);
                    if (Accept(Image.ReadCR(c, r), centre))
                        return centre;
                }
        return std::nullopt;
    }

    // The value of Image at a map point; false off the image or on a flag.
    static bool ValueAt(idl::TAbstractImage& Image, const gpn::TMapPoint& Pt, float& Value)
    {
        return gpn::ImageValueAt(Image, Pt.X, Pt.Y, Value) && trm::TSpatialConst::IsValue(Value);
    }

    // The pixel of panel I's map at a map point.
    QPoint PixelOf(int I, const gpn::TMapPoint& Pt)
    {
        return Panel(I).Map()->Viewport()->MapPointToPoint(Pt).ToPoint();
    }

    QString StoreDir;
    std::unique_ptr<skv::TMainForm> Form;
};

} // namespace skvtest
