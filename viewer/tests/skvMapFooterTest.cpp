#include "skvMapFooter.h"

#include "skvOpenPanelsFixture.h"
#include "skvTestData.h"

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
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvMainForm.h"
#include "skvMapUtils.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trmSpatialConst.h"

#include "gpnColorClassCalculator.h"
#include "gpnLayerManager.h"
#include "gpnLegendObject.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "skvBasePkg.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapDataLayerLegend.h"
#include "skvTestController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using namespace skv;

namespace trv {
void PrintTo(const TRect& R, std::ostream* Os)
{
    *Os << "(" << R.Left << "," << R.Top << ")-(" << R.Right << "," << R.Bottom << ")";
}
} // namespace trv

namespace {

class MapFooterTest : public skvtest::OpenPanelsTest
{
protected:
    // A plain mouse move over the map at the pixel of a map point.
    void MoveCursorTo(int I, const gpn::TMapPoint& Pt)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        const QPointF pos = map->Viewport()->MapPointToPoint(Pt).ToPoint();
        QMouseEvent move(QEvent::MouseMove, pos, map->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(map, &move);
    }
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
                // The package's value at the point of the pixel under the
                // cursor, which lies within the cell.
                float cell = 0;
                if (ValueAt(*image, C().ViewModel().MapPt(), cell)) {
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
        EXPECT_FALSE(MapValueAt(footer->Layer(), gpn::TMapPoint(o.X, o.Y), mpkPixel, value, color));
        EXPECT_EQ(footer->ColorValue()->Text(), QString());
        EXPECT_FALSE(footer->ColorBox()->IsVisible());
    }
    double value = 0;
    trv::TColor32 color = 0;
    EXPECT_FALSE(MapValueAt(nullptr, gpn::TMapPoint(h.Minx, h.Miny), mpkPixel, value, color));
}

// A map with its own layer manager and object layer, outside any panel.
struct TLoneMap
{
    skvtest::TTestController Controller{trvtest::UserHome() + QStringLiteral("/lone-map-store")};
    gpn::TGeoPaneControl Map{nullptr, gpn::TSpecialLayerAccess{gpn::slSelection, gpn::slObject,
                                                               gpn::slDisableObjectLegendControlOption}};
    TLoneMap()
    {
        Map.SetLayerManager(gpn::TLayerManagerFactory::GetObject());
        Map.CreateWorldAndViewport(gpn::TLatLonWorldSystemFactory::GetObject());
    }

    // Shows the map at that size; the view follows.
    void Resize(int W, int H)
    {
        Map.show();
        Map.resize(W, H);
        QCoreApplication::processEvents();
        ASSERT_EQ(Map.Viewport()->ViewSize(), QSize(W, H));
    }
};

TEST(MapFooterTitle, JoinsTheLabelAndTheUnitsThatAreGiven)
{
    const struct
    {
        const char* Label;
        const char* Units;
        const char* Title;
    } cases[] = {
        {"Rainfall", "mm", "Rainfall (mm)"},
        {"", "mm", "mm"},
        {"Rainfall", "", "Rainfall"},
        {"", "", ""},
    };
    TLoneMap lone;
    TMapFooter footer(&lone.Controller, &lone.Map);
    for (const auto& c : cases) {
        footer.SetLabels(QString::fromUtf8(c.Label), QString::fromUtf8(c.Units));
        EXPECT_EQ(footer.MapTitle()->Text(), QString::fromUtf8(c.Title)) << c.Label << "|" << c.Units;
    }
}

// The parts are measured in a small view and anchored: the band and the
// legend stretch across the map, the colour box and value keep to the
// bottom right, all keep their distance to the bottom. ResetPositions
// measures them afresh and lays them out in the map's view at once.
TEST(MapFooterLayout, PartsKeepTheirAnchoredPlacesInAnyView)
{
    TLoneMap lone;
    TMapFooter footer(&lone.Controller, &lone.Map);
    const auto rects = [&] {
        return std::vector<trv::TRect>{footer.Background()->Rect(), footer.MapTitle()->Rect(),
                                       footer.ColorBox()->Rect(), footer.ColorValue()->Rect(),
                                       footer.Legend()->Rect()};
    };
    // Background, title, colour box, colour value, legend in a W x H view.
    const auto created = [](int W, int H) {
        return std::vector<trv::TRect>{
            gpn::MakeRect(0, H - 80, W, H), gpn::MakeRect(5, H - 73, W - 5, H - 58),
            gpn::MakeRect(W - 33, H - 70, W - 17, H - 54), gpn::MakeRect(W - 40, H - 50, W - 10, H - 35),
            gpn::MakeRect(5, H - 55, W - 45, H + 5)};
    };
    const auto reset = [](int W, int H) {
        return std::vector<trv::TRect>{
            gpn::MakeRect(-2, H - 90, W + 2, H + 2), gpn::MakeRect(5, H - 85, W - 5, H - 70),
            gpn::MakeRect(W - 33, H - 80, W - 17, H - 64), gpn::MakeRect(W - 40, H - 60, W - 10, H - 45),
            gpn::MakeRect(0, H - 65, W - 50, H - 5)};
    };
    for (const QSize size : {QSize(400, 300), QSize(640, 180)}) {
        lone.Resize(size.width(), size.height());
        EXPECT_EQ(rects(), created(size.width(), size.height())) << size.width();
    }
    footer.ResetPositions();
    EXPECT_EQ(rects(), reset(640, 180));
    lone.Resize(300, 250);
    EXPECT_EQ(rects(), reset(300, 250));
    for (gpn::TBaseObjectLayerItem* item : lone.Map.SpecialObjectLayer()->Objects().ToVector())
        EXPECT_TRUE(item->Locked()) << item->GetObjectType().toStdString();
}

TEST(MapDataLayerLegend, StartsHiddenAndLeavesNullClassesOut)
{
    TLoneMap lone;
    TMapDataLayerLegend legend(&lone.Controller, &lone.Map);
    const std::vector<gpn::TBaseObjectLayerItem*> parts{legend.Background(), legend.TitleBox(),
                                                        legend.Legend()};
    for (gpn::TBaseObjectLayerItem* part : parts)
        EXPECT_FALSE(part->IsVisible());
    legend.SetVisible(true);
    for (gpn::TBaseObjectLayerItem* part : parts)
        EXPECT_TRUE(part->IsVisible());
    legend.SetTitle(QStringLiteral("Elevation"));
    EXPECT_EQ(legend.Title(), QStringLiteral("Elevation"));
    EXPECT_EQ(legend.TitleBox()->Text(), QStringLiteral("Elevation"));

    // The box keeps to the top left and grows with the map's height.
    lone.Resize(500, 400);
    EXPECT_EQ(legend.Background()->Rect(), gpn::MakeRect(0, 0, 200, 400));
    EXPECT_EQ(legend.TitleBox()->Rect(), gpn::MakeRect(10, 10, 190, 30));
    EXPECT_EQ(legend.Legend()->Rect(), gpn::MakeRect(10, 35, 190, 390));

    const trv::TColor32 low = 0xFF00C000, missing = 0xFFFF00FF, high = 0xFF0000C0;
    auto layer = std::make_unique<gpn::TIdrisiMapLayer>(lone.Map.LayerManager());
    layer->SetColorCalc(gpn::TColorClassCalculatorFactory::GetObject(
        gpn::TColorClassArray{gpn::TColorClass(QStringLiteral("low"), 0, 10, low),
                              gpn::TColorClass(QStringLiteral("null"), -10000, -9000, missing),
                              gpn::TColorClass(QStringLiteral("high"), 10, 20, high)}));
    legend.SetLayer(layer.get());
    EXPECT_EQ(legend.Layer(), layer.get());
    const QImage drawn = legend.Legend()->RenderContent(QSize(170, 300));
    std::set<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(drawn.pixel(x, y));
    EXPECT_TRUE(colours.count(low));
    EXPECT_TRUE(colours.count(high));
    EXPECT_FALSE(colours.count(missing));

    legend.SetVisible(false);
    for (gpn::TBaseObjectLayerItem* part : parts)
        EXPECT_FALSE(part->IsVisible());
    legend.SetLayer(nullptr);
    EXPECT_EQ(legend.Layer(), nullptr);
}

// A forecast panel titles its footer with the forecast name and units of
// its variable, a climatology panel with the historical ones; a data layer
// hides the footer and shows the data-layer legend with the layer's title.
TEST_F(MapFooterTest, PanelsLabelTheirFooterOrShowTheDataLayerLegend)
{
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    const sk::TSkVarType* forecast = types.GetVarType(Panel(0).Model()->VarName());
    const sk::TSkVarType* historical = types.GetHistoricalVarType(Panel(1).Model()->VarName());
    ASSERT_TRUE(forecast && historical);
    ASSERT_FALSE(forecast->ForecastUnits().isEmpty());
    EXPECT_EQ(Panel(0).Footer()->MapTitle()->Text(),
              forecast->ForecastName() + " (" + forecast->ForecastUnits() + ")");
    EXPECT_EQ(Panel(1).Footer()->MapTitle()->Text(),
              historical->HistoricalName() + " (" + historical->HistoricalUnits() + ")");
    EXPECT_NE(Panel(0).Footer()->MapTitle()->Text(), Panel(1).Footer()->MapTitle()->Text());

    TForecastPanelModel* m = Panel(0).Model();
    const sk::TBasePkg* base = C().GetPackageSource()->BasePkg();
    ASSERT_TRUE(base && base->HasDataLayers());
    const auto footerShown = [&](bool Shown) {
        TMapFooter* f = Panel(0).Footer();
        EXPECT_EQ(f->Visible(), Shown);
        EXPECT_EQ(f->Background()->IsVisible(), Shown);
        EXPECT_EQ(f->MapTitle()->IsVisible(), Shown);
        EXPECT_EQ(f->Legend()->IsVisible(), Shown);
        TMapDataLayerLegend* d = Panel(0).DataLayerLegend();
        EXPECT_EQ(d->Visible(), !Shown);
        EXPECT_EQ(d->Background()->IsVisible(), !Shown);
        EXPECT_EQ(d->Legend()->IsVisible(), !Shown);
    };
    footerShown(true);
    const QString var = m->VarName();
    m->SetDataLayer(base->DataLayers().first());
    m->SetSelectedSource(ssDataLayer);
    m->NotifyUpdated();
    footerShown(false);
    auto* raster = dynamic_cast<gpn::TIdrisiMapLayer*>(Panel(0).LayerManager()->GetLayers().Items(0));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(Panel(0).DataLayerLegend()->Layer(), raster);
    EXPECT_EQ(Panel(0).DataLayerLegend()->Title(), QStringLiteral("Elevation"));
    EXPECT_EQ(Panel(0).Footer()->Layer(), nullptr);

    m->SetSelectedSource(ssForecast);
    m->SetVarName(var);
    m->NotifyUpdated();
    // The variable is drawn on the render pool over the data layer.
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    footerShown(true);
    EXPECT_EQ(Panel(0).Footer()->Legend()->LegendLayer(), Panel(0).Footer()->Layer());
    EXPECT_EQ(Panel(0).DataLayerLegend()->Layer(), nullptr);

    // Closing the package leaves neither on the empty maps.
    C().SetPackageSource(nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Panel(i).Footer()->Background()->IsVisible()) << i;
        EXPECT_FALSE(Panel(i).Footer()->Legend()->IsVisible()) << i;
        EXPECT_FALSE(Panel(i).DataLayerLegend()->Visible()) << i;
    }
}

// White at alpha 210 laid over an opaque pixel.
QRgb UnderBand(QRgb Below)
{
    const auto mix = [](int C) { return (255 * 210 + C * 45 + 127) / 255; };
    return qRgb(mix(qRed(Below)), mix(qGreen(Below)), mix(qBlue(Below)));
}

bool Near(QRgb A, QRgb B)
{
    return std::abs(qRed(A) - qRed(B)) <= 2 && std::abs(qGreen(A) - qGreen(B)) <= 2 &&
           std::abs(qBlue(A) - qBlue(B)) <= 2;
}

// The footer is painted along the bottom of the map whatever its size: a
// translucent white band and, over a cell with a value, a box in the
// cell's colour at the bottom right; over a cell with no data (-9999) the
// box is not drawn, and a hidden footer draws nothing.
TEST_F(MapFooterTest, FooterIsDrawnAlongTheBottomOfTheMapThroughAResize)
{
    std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    ASSERT_NE(image, nullptr);
    const auto valued =
        FindCell(*image, [](float V, const gpn::TMapPoint&) { return trm::TSpatialConst::IsValue(V); });
    const auto noData = FindCell(*image, [](float V, const gpn::TMapPoint&) { return V == -9999.0f; });
    ASSERT_TRUE(valued && noData);
    TMapFooter* footer = Panel(0).Footer();
    gpn::TGeoPaneControl* map = Panel(0).Map();
    map->SetShowCrosshair(false);
    const auto render = [&] {
        QImage img(map->size(), QImage::Format_ARGB32);
        map->render(&img);
        return img;
    };
    for (const QSize size : {QSize(1100, 700), QSize(1400, 820)}) {
        SCOPED_TRACE(size.width());
        Form->resize(size);
        QCoreApplication::processEvents();
        const int w = map->width(), h = map->height();
        ASSERT_EQ(map->Viewport()->ViewSize(), map->size());
        const QPoint box(w - 25, h - 62), band(2, h - 40);

        C().ViewModel().SetMapPt(*valued);
        ASSERT_TRUE(footer->ColorBox()->IsVisible());
        // The value's box holds the whole text, centred under the colour box.
        const trv::TRect value = footer->ColorValue()->Rect();
        EXPECT_GE(
            gpn::RectWidth(value),
            QFontMetrics(footer->ColorValue()->PaintFont()).horizontalAdvance(footer->ColorValue()->Text()));
        EXPECT_EQ(value.Left + value.Right, 2 * (w - 25));
        EXPECT_EQ(value.Bottom, h - 35);
        const QImage shown = render();
        footer->SetVisible(false);
        const QImage hidden = render();
        footer->SetVisible(true);
        float atValued = 0;
        ASSERT_TRUE(gpn::ImageCellValueAt(*image, valued->X, valued->Y, atValued));
        EXPECT_EQ(shown.pixel(box), footer->Layer()->ColorCalc()->GetColor(atValued));
        EXPECT_TRUE(Near(shown.pixel(band), UnderBand(hidden.pixel(band))))
            << std::hex << shown.pixel(band) << " over " << hidden.pixel(band);
        // Above the band the map is untouched.
        EXPECT_EQ(shown.pixel(band.x(), h - 90), hidden.pixel(band.x(), h - 90));

        C().ViewModel().SetMapPt(*noData);
        EXPECT_FALSE(footer->ColorBox()->IsVisible());
        EXPECT_EQ(footer->ColorValue()->Text(), QString());
        EXPECT_TRUE(Near(render().pixel(box), UnderBand(hidden.pixel(box))));
    }
}

// Three panels in the default window: the footers' legends are crowded, and
// every class bound still reads whole.
TEST_F(MapFooterTest, ACrowdedLegendShowsEveryClassBoundWhole)
{
    ASSERT_EQ(Form->size(), Form->minimumSize()) << "the default window";
    QWidget* three = Form->TitlebarLayout()->Toolbar()->Button(QStringLiteral("Three Panels"));
    ASSERT_NE(three, nullptr);
    QTest::mouseClick(three, Qt::LeftButton, {}, three->rect().center());
    ASSERT_EQ(Form->ForecastHost()->NumPanels(), 3);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        gpn::TLegendObjectLayerItem* legend = Panel(i).Footer()->Legend();
        ASSERT_TRUE(legend->IsVisible());
        const skvtest::TFooterLegendLayout layout = skvtest::FooterLegendLayout(Panel(i));
        ASSERT_GE(layout.Items.size(), 9u);
        EXPECT_TRUE(skvtest::ClassBoundsReadWhole(layout));
        // The painter's own content at that size, drawn as laid out: each
        // box in its colour, ink in each label's rectangle and nowhere but
        // in the boxes and labels.
        const QImage content = legend->RenderContent(layout.Area.size());
        QImage outside = content;
        QPainter cover(&outside);
        cover.setCompositionMode(QPainter::CompositionMode_Source);
        for (size_t k = 0; k < layout.Cells.size(); ++k) {
            SCOPED_TRACE(k);
            const gpn::TPaletteLegendCell& cell = layout.Cells[k];
            ASSERT_TRUE(content.rect().contains(cell.Box));
            EXPECT_EQ(content.pixel(cell.Box.center()), layout.Items[k].Color);
            cover.fillRect(cell.Box, Qt::transparent);
            if (cell.Text.isEmpty())
                continue;
            ASSERT_TRUE(content.rect().contains(cell.Label));
            int ink = 0;
            for (int y = cell.Label.top(); y <= cell.Label.bottom(); ++y)
                for (int x = cell.Label.left(); x <= cell.Label.right(); ++x)
                    ink += qAlpha(content.pixel(x, y)) > 0 ? 1 : 0;
            EXPECT_GT(ink, 0);
            cover.fillRect(cell.Label.adjusted(-1, 0, 1, 0), Qt::transparent);
        }
        cover.end();
        int stray = 0;
        for (int y = 0; y < outside.height(); ++y)
            for (int x = 0; x < outside.width(); ++x)
                stray += qAlpha(outside.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_EQ(stray, 0);
    }
}

} // namespace

namespace {

// The package's value at a map point for a panel's variable, source and
// month; false off the image or on a flag.
bool PackageValueAt(const TPackageSource& Source, const TForecastPanelModel& Model, const gpn::TMapPoint& Pt,
                    float& Value)
{
    const std::unique_ptr<idl::TAbstractImage> image = skvtest::PanelPackageImage(Source, Model);
    return image && gpn::ImageCellValueAt(*image, Pt.X, Pt.Y, Value) && trm::TSpatialConst::IsValue(Value);
}

// The cursor resting on a land point while the panel steps its month and
// switches its variable: the footer reads the cell of the image now shown,
// in the title of what it shows, whether the image arrives from the render
// pool or is finished at once for a copy.
TEST_F(MapFooterTest, ValueFollowsTheShownImageWhileTheCursorRests)
{
    TForecastPanelModel& m = *Panel(0).Model();
    const TPackageSource& source = *C().GetPackageSource();
    const QStringList vars = source.Forecast()->Info()->Vars;
    const int var = int(vars.indexOf(m.VarName()));
    ASSERT_GE(var, 0);
    const QString nextVar = vars[(var + 1) % vars.size()];
    const int month = m.SelectedMonthIndex();
    // What the panel shows in turn: the month, the next month, the next
    // variable in that month, and the month before again.
    const struct
    {
        QString Var;
        int Month;
    } shows[] = {{m.VarName(), month}, {m.VarName(), month + 1}, {nextVar, month + 1}, {nextVar, month}};
    std::vector<std::unique_ptr<idl::TAbstractImage>> images;
    for (const auto& s : shows) {
        TForecastPanelModel shown;
        shown.SetVarName(s.Var);
        shown.SetSelectedMonthIndex(s.Month);
        images.push_back(skvtest::PanelPackageImage(source, shown));
        ASSERT_NE(images.back(), nullptr);
    }
    // A land cell whose value reads differently at every step, so that a
    // stale value shows.
    const auto land = FindCell(*images[0], [&](float, const gpn::TMapPoint& Pt) {
        QString last;
        for (const auto& image : images) {
            float v = 0;
            if (!ValueAt(*image, Pt, v) || QString::asprintf("%.2f", double(v)) == last)
                return false;
            last = QString::asprintf("%.2f", double(v));
        }
        return true;
    });
    ASSERT_TRUE(land);
    TMapFooter* footer = Panel(0).Footer();
    const auto expectFooterShows = [&](const char* Step) {
        SCOPED_TRACE(Step);
        float cell = 0;
        ASSERT_TRUE(PackageValueAt(source, m, C().ViewModel().MapPt(), cell));
        EXPECT_EQ(footer->ColorValue()->Text(), QString::asprintf("%.2f", double(cell)));
        EXPECT_TRUE(footer->ColorValue()->IsVisible());
        ASSERT_NE(footer->Layer(), nullptr);
        EXPECT_EQ(footer->ColorBox()->BackgroundColor(), footer->Layer()->ColorCalc()->GetColor(cell));
        const sk::TSkVarType* type = sk::TSkVarTypes::Instance().GetVarType(m.VarName());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(footer->MapTitle()->Text(), type->ForecastName() + " (" + type->ForecastUnits() + ")");
    };
    MoveCursorTo(0, *land);
    expectFooterShows("before");

    TForecastToolbarLayout* bar = Panel(0).Titlebar()->Toolbar();
    QTest::mouseClick(bar->MonthNext(), Qt::LeftButton);
    ASSERT_EQ(m.SelectedMonthIndex(), month + 1);
    // The new month arrives from the render pool.
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    expectFooterShows("month step");

    QTest::mouseClick(bar->SelVarNext(), Qt::LeftButton);
    ASSERT_EQ(m.VarName(), nextVar);
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel(0)}));
    expectFooterShows("variable switch");

    // A copy taken before the render pool delivers finishes the image at
    // once: the footer it holds reads that image too.
    C().MoveMonthBy(-1, &m);
    ASSERT_TRUE(Panel(0).IsDrawingImage());
    TAppController::MapImageForCopy(*Panel(0).Map());
    ASSERT_FALSE(Panel(0).IsDrawingImage());
    expectFooterShows("copy");
}

} // namespace

// Every month of the sample forecast (its land masked) in an 800 x 600 map:
// each pixel the forecast layer paints is one where the footer shows a value
// at the pixel's centre (read as the footer reads it), and each it leaves
// blank one where it shows none, along the coasts as everywhere.
TEST_F(MapFooterTest, EveryMonthTheMapIsColouredExactlyWhereTheFooterShowsAValue)
{
    gpn::TGeoPaneControl* map = Panel(0).Map();
    map->resize(800, 600);
    ASSERT_EQ(map->Viewport()->ViewSize(), QSize(800, 600));
    TForecastPanelModel& model = *Panel(0).Model();
    const size_t months =
        C().GetPackageSource()
            ->GetMonths(model.SelectedSource(), model.VarName(), sk::TSkVarTypes::Instance())
            .size();
    ASSERT_GT(months, 1u);
    for (size_t m = 0; m < months; ++m) {
        SCOPED_TRACE(m);
        C().MoveToMonthIndex(int32_t(m), &model);
        FinishPanelImages(C());
        gpn::TIdrisiMapLayer* layer = Panel(0).Footer()->Layer();
        ASSERT_NE(layer, nullptr);
        QImage painted(map->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            layer->Paint(*map->World(), *map->Viewport(), painter);
        }
        int coloured = 0, blank = 0, mismatches = 0;
        for (int py = 0; py < painted.height(); ++py)
            for (int px = 0; px < painted.width(); ++px) {
                const gpn::TMapPoint at =
                    map->Viewport()->PointToMapPoint(gpn::TMapPoint(px + 0.5L, py + 0.5L));
                // As the footer reads it.
                double value = 0;
                trv::TColor32 colour = 0;
                const bool shown = OnMapWorld(*map, at) && MapValueAt(layer, at, mpkPixel, value, colour);
                const bool isColoured = qAlpha(painted.pixel(px, py)) != 0;
                (isColoured ? coloured : blank)++;
                if (shown != isColoured && ++mismatches <= 4)
                    ADD_FAILURE() << "pixel " << px << "," << py << " at " << double(at.X) << ", "
                                  << double(at.Y)
                                  << (isColoured ? " is coloured, no value shown"
                                                 : " is blank, a value shown");
            }
        EXPECT_EQ(mismatches, 0);
        // Land and sea both lie in the view.
        EXPECT_GT(coloured, 10000);
        EXPECT_GT(blank, 10000);
    }
}

// A view may reach past the world's longitudes, where the map is blank: the
// footer shows no value there, though the point lies a turn from a valued one.
TEST_F(MapFooterTest, PastTheWorldsLongitudesNoValueIsShown)
{
    std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    ASSERT_NE(image, nullptr);
    const auto valued =
        FindCell(*image, [](float V, const gpn::TMapPoint&) { return trm::TSpatialConst::IsValue(V); });
    ASSERT_TRUE(valued);
    TMapFooter* footer = Panel(0).Footer();
    C().ViewModel().SetMapPt(*valued);
    ASSERT_TRUE(footer->ColorBox()->IsVisible());
    gpn::TGeoPaneControl* map = Panel(0).Map();
    const gpn::TMapArea world = map->WorldSystem()->Area();
    for (const long double turns : {-1.0L, 1.0L}) {
        const gpn::TMapPoint past(valued->X + 360 * turns, valued->Y);
        ASSERT_TRUE(past.X < world.Left || past.X > world.Right);
        // As the map hands on the point under the pointer.
        map->OnMouseCursorLocationChanged(map, QPoint(), past);
        EXPECT_FALSE(footer->ColorBox()->IsVisible()) << double(past.X);
        EXPECT_EQ(footer->ColorValue()->Text(), QString());
    }
}

namespace {

// The real pointer (the platform's cursor, through the window) on pixels
// along the coasts of the sample forecast, each one beside a pixel
// the map paints differently: the footer shows a value exactly where the
// map is coloured.
TEST_F(MapFooterTest, AlongTheCoastsThePointerFindsAValueExactlyWhereTheMapIsColoured)
{
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    gpn::TGeoPaneControl* map = Panel(0).Map();
    TMapFooter* footer = Panel(0).Footer();
    ASSERT_NE(footer->Layer(), nullptr);
    const QImage painted = PaintedRaster(0);
    const auto isColoured = [&](QPoint P) { return qAlpha(painted.pixel(P)) != 0; };
    const std::vector<QPoint> coast = CoastPixels(painted);
    int coloured = 0, blank = 0, mismatches = 0;
    // Every third of them, in the order met, keeps the run short.
    for (size_t k = 0; k < coast.size(); k += 3) {
        const QPoint p = coast[k];
        QTest::mouseMove(map, p);
        // The move reached the map: the point read lies on that pixel.
        const gpn::TMapPoint read = map->Viewport()->MapPointToPoint(C().ViewModel().MapPt());
        ASSERT_TRUE(std::fabs(read.X - (p.x() + 0.5L)) <= 0.5001L &&
                    std::fabs(read.Y - (p.y() + 0.5L)) <= 0.5001L)
            << p.x() << "," << p.y();
        const bool shown = footer->ColorValue()->IsVisible();
        const bool colouredHere = isColoured(p);
        (colouredHere ? coloured : blank)++;
        if (shown != colouredHere && ++mismatches <= 4)
            ADD_FAILURE() << "pixel " << p.x() << "," << p.y()
                          << (colouredHere ? " is coloured, no value shown" : " is blank, a value shown");
    }
    EXPECT_EQ(mismatches, 0) << "of " << coloured + blank << " pixels";
    // Both sides of the coasts were under the pointer.
    EXPECT_GT(coloured, 100);
    EXPECT_GT(blank, 100);
}

// A shown main window over a store with the climatology, which opens a
// package of the grid a test gives (written to Name.skpkg) and waits for
// its panels' images.
class MapFooterGridTest : public ::testing::Test
{
protected:
    void Open(const QString& Name, const std::vector<double>& Lats, const std::vector<double>& Lons,
              const std::vector<int32_t>& Hundredths)
    {
        const QString store = trvtest::UserHome() + "/" + Name + "-store";
        skvtest::FillStore(store);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(store));
        ASSERT_TRUE(Form->Created());
        Form->show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
        const QString file = trvtest::UserHome() + "/" + Name + ".skpkg";
        skvtest::WriteGridPackage(file, Lats, Lons, Hundredths);
        Form->Controller()->OpenPackage(file, psOffline);
        QCoreApplication::processEvents();
        ASSERT_GE(Form->ForecastHost()->NumPanels(), 1);
        ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    }

    std::unique_ptr<TMainForm> Form;
};

using MapFooterAcrossWorlds = MapFooterGridTest;
using MapFooterBeforeThePointer = MapFooterGridTest;

// A forecast across the date line, its grid measured from 0, beside the
// store's climatology measured from -180: with the pointer on either map,
// each footer shows its own grid's value at the place under the pointer,
// wherever its map measures that longitude, and the other map marks the
// place where it shows it.
TEST_F(MapFooterAcrossWorlds, EachFooterShowsItsGridsValueAtThePlaceUnderThePointer)
{
    std::vector<int32_t> hundredths;
    for (int i = 0; i < 4 * 5; ++i)
        hundredths.push_back(1000 + 100 * i);
    ASSERT_NO_FATAL_FAILURE(
        Open("across-the-date-line", {-38, -40, -42, -44}, {170, 175, 180, 185, 190}, hundredths));
    const std::vector<TForecastPanelLayout*>& panels = Form->ForecastHost()->Panels();
    ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
    ASSERT_EQ(panels[0]->Model()->SelectedSource(), ssForecast);
    ASSERT_EQ(panels[1]->Model()->SelectedSource(), ssHistorical);
    ASSERT_EQ(panels[0]->Map()->WorldSystem(), gpn::TLatLonAntimeridianWorldSystemFactory::GetObject());
    ASSERT_EQ(panels[1]->Map()->WorldSystem(), gpn::TLatLonWorldSystemFactory::GetObject());

    // The value a panel's package holds at a place, its longitude written
    // whichever way round lies on the panel's grid.
    const auto expected = [&](int Panel, const gpn::TMapPoint& Place) -> std::optional<double> {
        const std::unique_ptr<idl::TAbstractImage> image = skvtest::PanelPackageImage(
            *Form->Controller()->GetPackageSource(), *panels[size_t(Panel)]->Model());
        for (const long double x : {Place.X, Place.X + 360, Place.X - 360}) {
            float v = 0;
            if (gpn::ImageCellValueAt(*image, x, Place.Y, v) && trm::TSpatialConst::IsValue(v))
                return v;
        }
        return std::nullopt;
    };
    const struct
    {
        const char* What;
        int Panel; // the map under the pointer
        long double Lon, Lat;
        bool Forecast, Climatology; // whether each has a value there
    } cases[] = {
        {"east of 180 on the climatology's map", 1, -177.2L, -40.3L, true, false},
        {"east of 180 on the forecast's map", 0, 182.8L, -40.3L, true, false},
        {"on both grids, on the climatology's map", 1, 175.6L, -40.3L, true, true},
        {"on both grids, on the forecast's map", 0, 175.6L, -40.3L, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        gpn::TGeoPaneControl* map = panels[size_t(c.Panel)]->Map();
        gpn::TGeoPaneControl* other = panels[size_t(1 - c.Panel)]->Map();
        map->SetCenter(gpn::TMapPoint(c.Lon, c.Lat));
        const QPoint pixel = map->Viewport()->MapPointToPoint(gpn::TMapPoint(c.Lon, c.Lat)).ToPoint();
        ASSERT_TRUE(map->rect().contains(pixel));
        // No crosshair while the pointer is off the maps.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(map, &leave);
        const QImage otherBefore = trvtest::Grab(*other);
        QTest::mouseMove(map, pixel);
        const gpn::TMapPoint place =
            map->Viewport()->PointToMapPoint(gpn::TMapPoint(pixel.x() + 0.5L, pixel.y() + 0.5L));
        // The other map shows the place with its longitude written the way
        // round that lies on its world.
        const gpn::TMapArea otherWorld = other->WorldSystem()->Area();
        const long double otherX = place.X < otherWorld.Left    ? place.X + 360
                                   : place.X > otherWorld.Right ? place.X - 360
                                                                : place.X;
        const QPoint otherPixel =
            other->Viewport()->MapPointToPoint(gpn::TMapPoint(otherX, place.Y)).ToPoint();
        ASSERT_TRUE(other->rect().adjusted(10, 10, -10, -10).contains(otherPixel));
        EXPECT_GT(skvtest::CrosshairPixels(trvtest::Grab(*other), otherBefore, otherPixel), 20);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const std::optional<double> value = expected(i, place);
            ASSERT_EQ(value.has_value(), i == 0 ? c.Forecast : c.Climatology)
                << double(place.X) << "," << double(place.Y);
            TMapFooter* footer = panels[size_t(i)]->Footer();
            EXPECT_EQ(footer->ColorValue()->IsVisible(), value.has_value());
            EXPECT_EQ(footer->ColorValue()->Text(), value ? QString::asprintf("%.2f", *value) : QString());
        }
    }
}

// A package opened while the pointer has not been on a map, whose grid
// holds a value at the map point nothing has set (0° N 0° E): no footer
// shows a value until the pointer comes onto a map.
TEST_F(MapFooterBeforeThePointer, NoValueIsShownUntilThePointerHasBeenOnAMap)
{
    // One-degree cells round the origin, each holding 2.5.
    ASSERT_NO_FATAL_FAILURE(
        Open("round-the-origin", {2, 1, 0, -1, -2}, {-2, -1, 0, 1, 2}, std::vector<int32_t>(25, 250)));
    const std::vector<TForecastPanelLayout*>& panels = Form->ForecastHost()->Panels();
    ASSERT_NE(panels[0]->Footer()->Layer(), nullptr);
    for (int i = 0; i < Form->ForecastHost()->NumPanels(); ++i) {
        SCOPED_TRACE(i);
        TMapFooter* footer = panels[size_t(i)]->Footer();
        EXPECT_EQ(footer->ColorValue()->Text(), QString());
        EXPECT_FALSE(footer->ColorValue()->IsVisible());
        EXPECT_FALSE(footer->ColorBox()->IsVisible());
    }

    gpn::TGeoPaneControl* map = panels[0]->Map();
    QTest::mouseMove(map, map->Viewport()->MapPointToPoint(gpn::TMapPoint(0.25L, 0.25L)).ToPoint());
    EXPECT_EQ(panels[0]->Footer()->ColorValue()->Text(), QStringLiteral("2.50"));
    EXPECT_TRUE(panels[0]->Footer()->ColorBox()->IsVisible());
}

} // namespace
