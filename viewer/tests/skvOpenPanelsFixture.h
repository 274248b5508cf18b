#pragma once

// A main window with the sample forecast open in two panels (forecast and
// climatology), and what the package itself holds for each panel, read
// apart from the panel's own layer.

#include "TestSupport.h"
#include "gpnBaseColorCalculator.h"
#include "gpnGeoPaneControl.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnLegendObject.h"
#include "gpnRectangleObject.h"
#include "gpnRegriddedImage.h"
#include "gpnTextBoxObject.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "nrkWorld.h"
#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvInfoPopupForm.h"
#include "skvMainForm.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapFooter.h"
#include "skvPackageSource.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trmSpatialConst.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace skvtest {

// The pixels of a panel crosshair's 21 x 21 box round At that differ from
// Base.
inline int CrosshairPixels(const QImage& Image, const QImage& Base, QPoint At)
{
    int differing = 0;
    for (int y = At.y() - 10; y <= At.y() + 10; ++y)
        for (int x = At.x() - 10; x <= At.x() + 10; ++x)
            differing += Image.pixel(x, y) != Base.pixel(x, y);
    return differing;
}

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

    // The value of the cell of Image the map paints a map point from, as
    // the pointer reads it; false off the image or on a flag.
    static bool ValueAt(idl::TAbstractImage& Image, const gpn::TMapPoint& Pt, float& Value)
    {
        return gpn::ImageCellValueAt(Image, Pt.X, Pt.Y, Value) && trm::TSpatialConst::IsValue(Value);
    }

    // The pixel of panel I's map at a map point.
    QPoint PixelOf(int I, const gpn::TMapPoint& Pt)
    {
        return Panel(I).Map()->Viewport()->MapPointToPoint(Pt).ToPoint();
    }

    // What panel I's forecast raster paints over its map, alone, on a
    // transparent image of the map's size.
    QImage PaintedRaster(int I)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        QImage painted(map->size(), QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        if (gpn::TIdrisiMapLayer* layer = Panel(I).Footer()->Layer()) {
            QPainter painter(&painted);
            layer->Paint(*map->World(), *map->Viewport(), painter);
        }
        return painted;
    }

    // The pixels of Painted beside one painted differently (coloured beside
    // blank): both sides of the coasts, row by row.
    static std::vector<QPoint> CoastPixels(const QImage& Painted)
    {
        const auto isColoured = [&](QPoint P) { return qAlpha(Painted.pixel(P)) != 0; };
        std::vector<QPoint> coast;
        for (int y = 0; y < Painted.height(); ++y)
            for (int x = 0; x < Painted.width(); ++x) {
                const QPoint p(x, y);
                for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                    if (Painted.rect().contains(p + d) && isColoured(p + d) != isColoured(p)) {
                        coast.push_back(p);
                        break;
                    }
            }
        return coast;
    }

    // Picks a main toolbar tool with a real click on its button.
    void ClickTool(const char* Hint)
    {
        skv::TIconButtonGroupItem* button = Form->TitlebarLayout()->Toolbar()->Button(QLatin1String(Hint));
        ASSERT_NE(button, nullptr) << Hint;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    // The values windows open, which Info mode's clicks open.
    std::vector<skv::TInfoPopupForm*> Windows() const
    {
        std::vector<skv::TInfoPopupForm*> result;
        for (QObject* child : Form->children())
            if (auto* w = dynamic_cast<skv::TInfoPopupForm*>(child))
                result.push_back(w);
        return result;
    }

    // Where a blank part of a map shows, a colour no legend here uses.
    static constexpr QRgb kBlank = 0xFF01FE7F;

    // Each panel's map shows its raster alone, over kBlank: pins and names
    // would cover it.
    void ShowRastersAlone()
    {
        for (skv::TForecastPanelLayout* panel : Form->ForecastHost()->Panels()) {
            gpn::TGeoPaneControl* map = panel->Map();
            map->SetBackgroundColor(kBlank);
            const gpn::TMapLayerList& layers = map->LayerManager()->GetLayers();
            for (int k = 1; k < layers.Count(); ++k)
                layers.Items(k)->SetIsVisible(false);
        }
    }

    // What panel I's footer shows: its value, or "none".
    QString FooterShows(int I)
    {
        skv::TMapFooter* footer = Panel(I).Footer();
        return footer->ColorValue()->IsVisible() ? footer->ColorValue()->Text() : QStringLiteral("none");
    }

    // Whether a value shown as Shown ("%.2f") has the colour Colour by
    // panel I's legend: the value shown stands for any value that rounds to
    // it.
    bool HasColour(int I, const QString& Shown, QRgb Colour)
    {
        bool ok = false;
        const double v = Shown.toDouble(&ok);
        gpn::IBaseColorCalculator& calc = *Panel(I).Footer()->Layer()->ColorCalc();
        if (!ok)
            return false;
        for (const double d : {0.0, -0.005, 0.005})
            if (qRgb(qRed(calc.GetColor(v + d)), qGreen(calc.GetColor(v + d)), qBlue(calc.GetColor(v + d))) ==
                (Colour | 0xFF000000))
                return true;
        return false;
    }

    // The union of panel I's footer decorations, which cover the map.
    QRect FooterBox(int I)
    {
        skv::TMapFooter* footer = Panel(I).Footer();
        QRect box;
        for (const trv::TRect& r :
             {footer->Background()->Rect(), footer->Legend()->Rect(), footer->MapTitle()->Rect(),
              footer->ColorValue()->Rect(), footer->ColorBox()->Rect()})
            box |= QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
        return box.adjusted(-2, -2, 2, 2);
    }

    // The device pixels of row Y of Shot, from Left on for Width, within two
    // of a change of colour between two pixels OnMap; counts the changes
    // between two colours (Edges) and between a colour and kBlank (Coasts).
    static std::vector<int> NearColourChanges(const QImage& Shot, int Y, int Left, int Width,
                                              const std::function<bool(QPoint)>& OnMap, int& Edges,
                                              int& Coasts)
    {
        std::vector<int> near;
        for (int x = Left + 1; x < Left + Width; ++x) {
            const QRgb before = Shot.pixel(x - 1, Y), here = Shot.pixel(x, Y);
            if (!OnMap(QPoint(x - 1, Y)) || !OnMap(QPoint(x, Y)) || before == here)
                continue;
            ((before == kBlank) != (here == kBlank) ? Coasts : Edges)++;
            for (int d = -2; d <= 1; ++d)
                if (near.empty() || near.back() < x + d)
                    near.push_back(x + d);
        }
        return near;
    }

    // Panel I shows its month Index, once the render pool has drawn it.
    void ShowMonth(int I, int Index)
    {
        skv::TForecastPanelModel& m = *Panel(I).Model();
        C().MoveMonthBy(Index - m.SelectedMonthIndex(), &m);
        ASSERT_TRUE(WaitForPanelImages({&Panel(I)}));
        ASSERT_EQ(m.SelectedMonthIndex(), Index);
    }

    // Pairs of pixels of Shot either side of a change between two colours
    // (neither transparent nor kBlank), along Rows rows spread over Area,
    // each pair at least Spacing right of the one before on its row, both
    // pixels passing Accept.
    static std::vector<QPoint> ClassEdgePixels(const QImage& Shot, const QRect& Area, int Rows, int Spacing,
                                               const std::function<bool(QPoint)>& Accept)
    {
        const auto coloured = [&](QPoint P) { return qAlpha(Shot.pixel(P)) != 0 && Shot.pixel(P) != kBlank; };
        std::vector<QPoint> pixels;
        for (int k = 1; k <= Rows; ++k) {
            const int y = Area.top() + Area.height() * k / (Rows + 1);
            for (int x = Area.left() + 1; x <= Area.right(); ++x) {
                const QPoint west(x - 1, y), here(x, y);
                if (!coloured(west) || !coloured(here) || Shot.pixel(west) == Shot.pixel(here) ||
                    !Accept(west) || !Accept(here))
                    continue;
                pixels.push_back(west);
                pixels.push_back(here);
                x += Spacing - 1;
            }
        }
        return pixels;
    }

    QString StoreDir;
    std::unique_ptr<skv::TMainForm> Form;
};

} // namespace skvtest
