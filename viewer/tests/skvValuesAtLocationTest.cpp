#include "skvCustomModeObject.h"
#include "skvInfoPopupForm.h"
#include "skvInfoPopupLayout.h"

#include "skvOpenPanelsFixture.h"

#include "TestFreshProcess.h"
#include "TestScreens.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "gpnBaseColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnShapeFileLayer.h"
#include "gpnTextBoxObject.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "skvAppButton.h"
#include "skvAppModel.h"
#include "skvBasePkg.h"
#include "skvDialogLayouts.h"
#include "skvEditPlaceForm.h"
#include "skvEditPlaceLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapFooter.h"
#include "skvMapUtils.h"
#include "skvPlace.h"
#include "skvPlaceItemRenderer.h"
#include "skvPlaceStoredValues.h"
#include "skvPlacesSidebarLayout.h"
#include "skvReportModel.h"
#include "skvSidebarLayout.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "trvFloatUtils.h"
#include "trvLonLatExtent.h"
#include "trvMessageBox.h"
#include "trvMonthsType.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <limits>
#include <optional>

using namespace skv;

namespace {

class ValuesAtLocationTest : public skvtest::OpenPanelsTest
{
protected:
    void TearDown() override
    {
        if (Form)
            C().ViewModel().MyPlacesDb().Clear();
    }

    // Clicks panel I's map at the pixel of Pt; gives the centre of the
    // clicked pixel, where the map takes the colour it paints there.
    gpn::TMapPoint ClickMap(int I, const gpn::TMapPoint& Pt) { return ClickPixel(I, PixelOf(I, Pt)); }

    // Clicks panel I's map on Pixel; gives the pixel's centre.
    gpn::TMapPoint ClickPixel(int I, const QPoint& Pixel)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        EXPECT_TRUE(map->rect().contains(Pixel));
        QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, Pixel);
        return map->Viewport()->PointToMapPoint(gpn::TMapPoint(Pixel.x() + 0.5L, Pixel.y() + 0.5L));
    }

    // A cell centre where both panels' packages hold a value, on both maps.
    std::optional<gpn::TMapPoint> CellWithValuesOnBothPanels()
    {
        std::unique_ptr<idl::TAbstractImage> first = PackageImage(0), second = PackageImage(1);
        if (!first || !second)
            return std::nullopt;
        return FindCell(*first, [&](float V, const gpn::TMapPoint& Pt) {
            float other = 0;
            return trm::TSpatialConst::IsValue(V) && ValueAt(*second, Pt, other) &&
                   Panel(0).Map()->rect().contains(PixelOf(0, Pt)) &&
                   Panel(1).Map()->rect().contains(PixelOf(1, Pt));
        });
    }
};

// The toolbar's add-place tool puts every map in the custom mode with a
// cross cursor; a click opens "Add Place" with the clicked point, and OK
// adds the place, in the open package's country, with a pin on every panel.
TEST_F(ValuesAtLocationTest, AClickInAddPlaceModeAddsThePlaceThroughTheDialog)
{
    ClickTool("Add to Places");
    EXPECT_EQ(C().ViewModel().CustomMode(), csmAddPlace);
    for (TForecastPanelLayout* p : Form->ForecastHost()->Panels()) {
        EXPECT_EQ(p->Map()->Mode(), gpn::mdCustom);
        EXPECT_EQ(p->Map()->cursor().shape(), Qt::CrossCursor);
    }
    const auto cell = CellWithValuesOnBothPanels();
    ASSERT_TRUE(cell);
    TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
    const QString country = C().GetPackageSource()->CountryCode();
    ASSERT_FALSE(country.isEmpty());

    struct Case
    {
        bool Ok;
        int Panel;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.Ok);
        const int before = db.Count();
        QString title, lat, lon;
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            auto* form = dynamic_cast<TEditPlaceForm*>(&Dialog);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            title = form->Titlebar()->TitleText();
            lat = form->EditPlaceData()->LatitudeEdit()->text();
            lon = form->EditPlaceData()->LongitudeEdit()->text();
            if (!c.Ok)
                return int(QDialog::Rejected);
            form->EditPlaceData()->NameEdit()->setText(QStringLiteral("Clicked"));
            form->EditPlaceData()->SetGroupName(QStringLiteral("Farms"));
            form->EditPlaceData()->SetPlaceColor(0xFF2080E0);
            form->Validate();
            return form->result();
        });
        const gpn::TMapPoint pt = ClickMap(c.Panel, *cell);
        EXPECT_EQ(title, QStringLiteral("Add Place"));
        EXPECT_EQ(lat, QString::asprintf("%.3f", double(pt.Y)));
        EXPECT_EQ(lon, QString::asprintf("%.3f", double(pt.X)));
        if (!c.Ok) {
            EXPECT_EQ(db.Count(), before);
            continue;
        }
        ASSERT_EQ(db.Count(), before + 1);
        const TPlace* place = db.Item(before);
        EXPECT_EQ(place->Name(), QStringLiteral("Clicked"));
        // Shown with three decimals; left alone, the clicked point is kept whole.
        EXPECT_EQ(place->Latitude(), double(pt.Y));
        EXPECT_EQ(place->Longitude(), double(pt.X));
        EXPECT_EQ(place->CountryCode(), country);
        EXPECT_EQ(place->Group(), QStringLiteral("Farms"));
        EXPECT_EQ(place->Color(), 0xFF2080E0u);
        for (int i = 0; i < 2; ++i) {
            auto* pins = dynamic_cast<gpn::TPinMapLayer*>(Panel(i).LayerManager()->FindLayer("My Places"));
            ASSERT_NE(pins, nullptr);
            ASSERT_EQ(pins->Pins().size(), 1u) << i;
            EXPECT_EQ(pins->Pins().front()->Name(), QStringLiteral("Clicked"));
            EXPECT_EQ(double(pins->Pins().front()->Latitude()), place->Latitude());
        }
    }
    EXPECT_TRUE(Windows().empty());
}

// Info mode: a click opens a window of its own for the point, listing each
// forecast or climatology panel's value there as the package holds it; a
// panel showing a data layer is left out. Windows stay until closed, then
// free themselves.
TEST_F(ValuesAtLocationTest, AClickInInfoModeListsEachPanelsValueAtThePoint)
{
    ClickTool("Info");
    EXPECT_EQ(C().ViewModel().CustomMode(), csmInfo);
    const auto cell = CellWithValuesOnBothPanels();
    ASSERT_TRUE(cell);
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();

    // The rows a window should hold: panel by panel, the package's value
    // at the point.
    const auto expectRows = [&](TInfoPopupForm* Window, const gpn::TMapPoint& Pt, std::vector<int> Panels) {
        TInfoPopupLayout* layout = Window->Layout();
        ASSERT_EQ(layout->Data().size(), Panels.size());
        ASSERT_EQ(layout->ValueList()->topLevelItemCount(), int(Panels.size()));
        for (size_t row = 0; row < Panels.size(); ++row) {
            SCOPED_TRACE(row);
            TForecastPanelModel* m = Panel(Panels[row]).Model();
            std::unique_ptr<idl::TAbstractImage> image = PackageImage(Panels[row]);
            float cell = 0;
            ASSERT_TRUE(ValueAt(*image, Pt, cell));
            const int month = C().GetPackageSource()
                                  ->GetMonths(m->SelectedSource(), m->VarName(), types)
                                  .at(size_t(m->SelectedMonthIndex()));
            const TValueListData& d = *layout->Data()[row];
            EXPECT_EQ(d.Value, double(cell));
            EXPECT_EQ(d.SourceType, m->SelectedSource());
            EXPECT_EQ(d.MonthIndex, month);
            EXPECT_EQ(d.Color, Panel(Panels[row]).Footer()->Layer()->ColorCalc()->GetColor(cell));
            const QTreeWidgetItem* item = layout->ValueList()->topLevelItem(int(row));
            EXPECT_EQ(item->text(0), trv::TMonthInfoTypes::GetIndexed(month)->FullName());
            EXPECT_EQ(item->text(1), sk::GetSkVarName(m->VarName()));
            EXPECT_EQ(item->text(2), QString::asprintf("%.2f", double(cell)));
        }
    };

    const gpn::TMapPoint first = ClickMap(0, *cell);
    ASSERT_EQ(Windows().size(), 1u);
    QPointer<TInfoPopupForm> one = Windows().front();
    EXPECT_EQ(one->windowTitle(), QStringLiteral("Values at location"));
    EXPECT_EQ(one->size(), QSize(316, 334));
    EXPECT_TRUE(one->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(one->parentWidget(), Form.get());
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(one->Point().X, first.X);
    EXPECT_EQ(one->Point().Y, first.Y);
    EXPECT_EQ(one->Layout()->LatitudeValueLabel()->text(), QString::asprintf("%.2f", double(first.Y)));
    EXPECT_EQ(one->Layout()->LongitudeValueLabel()->text(), QString::asprintf("%.2f", double(first.X)));
    expectRows(one, first, {0, 1});

    // The second panel shows a data layer: only the forecast is listed,
    // and the first window keeps what it showed.
    TForecastPanelModel* m = Panel(1).Model();
    m->SetDataLayer(C().GetPackageSource()->BasePkg()->DataLayers().first());
    m->SetSelectedSource(ssDataLayer);
    m->NotifyUpdated();
    const gpn::TMapPoint second = ClickMap(1, *cell);
    ASSERT_EQ(Windows().size(), 2u);
    TInfoPopupForm* two = Windows().back() == one ? Windows().front() : Windows().back();
    expectRows(two, second, {0});
    EXPECT_EQ(one->Layout()->Data().size(), 2u);

    one->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(one.isNull());
    EXPECT_EQ(Windows().size(), 1u);
}

// Info mode, with real clicks on the pixels along the coasts of each panel's
// map: the window lists the panel's value exactly where the map is
// coloured, and it is the value the package holds at the clicked pixel's
// centre.
TEST_F(ValuesAtLocationTest, AlongTheCoastsAClickListsAValueExactlyWhereTheMapIsColoured)
{
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    ClickTool("Info");
    ASSERT_EQ(C().ViewModel().CustomMode(), csmInfo);
    FinishPanelImages(C());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QImage painted = PaintedRaster(i);
        const std::vector<QPoint> coast = CoastPixels(painted);
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(i);
        ASSERT_NE(image, nullptr);
        const TForecastPackageType source = Panel(i).Model()->SelectedSource();
        int coloured = 0, blank = 0, mismatches = 0;
        // Every third of them, in the order met, keeps the run short.
        for (size_t k = 0; k < coast.size(); k += 3) {
            const QPoint p = coast[k];
            const gpn::TMapPoint centre = ClickPixel(i, p);
            const std::vector<TInfoPopupForm*> windows = Windows();
            ASSERT_EQ(windows.size(), 1u) << p.x() << "," << p.y();
            std::optional<TValueListData> listed;
            for (const auto& d : windows.front()->Layout()->Data())
                if (d->SourceType == source)
                    listed = *d;
            windows.front()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            const bool colouredHere = qAlpha(painted.pixel(p)) != 0;
            (colouredHere ? coloured : blank)++;
            float cell = 0;
            const bool valued = ValueAt(*image, centre, cell);
            const bool right = listed.has_value() == colouredHere && valued == colouredHere &&
                               (!listed || listed->Value == double(cell));
            if (!right && ++mismatches <= 4)
                ADD_FAILURE() << "pixel " << p.x() << "," << p.y() << (colouredHere ? " coloured" : " blank")
                              << ", listed "
                              << (listed ? QString::number(listed->Value).toStdString() : "nothing")
                              << ", the package holds "
                              << (valued ? QString::number(cell).toStdString() : "nothing")
                              << " at its centre";
        }
        EXPECT_EQ(mismatches, 0) << "of " << coloured + blank << " pixels";
        // Both sides of the coasts were clicked.
        EXPECT_GT(coloured, 100);
        EXPECT_GT(blank, 100);
    }
}

// The panels open in the run on a screen at scale 2 only.
class ScaledPointerTest : public ValuesAtLocationTest
{
protected:
    void SetUp() override
    {
        if (trvtest::IsFreshRun())
            ValuesAtLocationTest::SetUp();
    }

    // A mouse event from the window system at device pixel Device of Map:
    // at scale 2 its position in the map's pixels has halves.
    static void AtDevicePixel(gpn::TGeoPaneControl* Map, QEvent::Type Type, QPoint Device,
                              Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        trvtest::SendWindowMouseEvent(*Map, Type, QPointF(Device) / Map->devicePixelRatioF(), Button, Held);
    }
};

// On a 2560 x 1440 screen at 200 %, along the coasts of each panel's map,
// a move and a click in Info mode at each of the four device pixels of a
// pixel read that pixel's centre: the footer shows the package's value
// there (none where the map is blank), and the values window opens at that
// point and lists that value.
TEST_F(ScaledPointerTest, AtDoubleScaleTheFooterAndAClickReadThePixelUnderThePointer)
{
    if (trvtest::RanOnScreen({2560, 1440, 2.0}))
        return;
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    ASSERT_EQ(Form->devicePixelRatioF(), 2.0);
    ClickTool("Info");
    ASSERT_EQ(C().ViewModel().CustomMode(), csmInfo);
    FinishPanelImages(C());
    std::optional<QPoint> shotPixel;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        gpn::TGeoPaneControl* map = Panel(i).Map();
        TMapFooter* footer = Panel(i).Footer();
        const TForecastPackageType source = Panel(i).Model()->SelectedSource();
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(i);
        ASSERT_NE(image, nullptr);
        const QImage painted = PaintedRaster(i);
        const std::vector<QPoint> coast = CoastPixels(painted);
        int coloured = 0, blank = 0, mismatches = 0;
        for (size_t k = 0; k < coast.size(); k += std::max<size_t>(1, coast.size() / 40)) {
            const QPoint p = coast[k];
            const gpn::TMapPoint centre = map->Viewport()->PixelToMapPoint(p);
            const bool colouredHere = qAlpha(painted.pixel(p)) != 0;
            (colouredHere ? coloured : blank)++;
            // The shot's pointer stands nearest the middle, clear of the footer.
            const auto fromMiddle = [&](QPoint P) { return (P - map->rect().center()).manhattanLength(); };
            if (i == 0 && colouredHere && (!shotPixel || fromMiddle(p) < fromMiddle(*shotPixel)))
                shotPixel = p;
            float cell = 0;
            const bool valued = ValueAt(*image, centre, cell);
            EXPECT_EQ(valued, colouredHere) << "pixel " << p.x() << "," << p.y();
            const QString value = valued ? QString::asprintf("%.2f", double(cell)) : QString();
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QPoint device = p * 2 + d;
                AtDevicePixel(map, QEvent::MouseMove, device, Qt::NoButton, Qt::NoButton);
                const QString shown =
                    footer->ColorValue()->IsVisible() ? footer->ColorValue()->Text() : QStringLiteral("none");
                AtDevicePixel(map, QEvent::MouseButtonPress, device, Qt::LeftButton, Qt::LeftButton);
                AtDevicePixel(map, QEvent::MouseButtonRelease, device, Qt::LeftButton, Qt::NoButton);
                const std::vector<TInfoPopupForm*> windows = Windows();
                ASSERT_EQ(windows.size(), 1u) << "device pixel " << device.x() << "," << device.y();
                const gpn::TMapPoint clicked = windows.front()->Point();
                std::optional<double> listed;
                for (const auto& row : windows.front()->Layout()->Data())
                    if (row->SourceType == source)
                        listed = row->Value;
                windows.front()->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

                const bool right = shown == (valued ? value : QStringLiteral("none")) &&
                                   clicked.X == centre.X && clicked.Y == centre.Y &&
                                   listed.has_value() == valued && (!listed || *listed == double(cell));
                if (!right && ++mismatches <= 4)
                    ADD_FAILURE() << "device pixel " << device.x() << "," << device.y() << " of pixel "
                                  << p.x() << "," << p.y() << (colouredHere ? " (coloured)" : " (blank)")
                                  << ": the footer shows " << shown.toStdString() << ", the window opens at "
                                  << clicked.ToString().toStdString() << " and lists "
                                  << (listed ? QString::number(*listed).toStdString() : "nothing")
                                  << "; the pixel's centre is " << centre.ToString().toStdString()
                                  << ", where the package holds "
                                  << (valued ? value.toStdString() : std::string("nothing"));
            }
        }
        EXPECT_EQ(mismatches, 0) << "of " << 4 * (coloured + blank) << " positions";
        // Both sides of the coasts were under the pointer.
        EXPECT_GT(coloured, 10);
        EXPECT_GT(blank, 10);
    }

    // To be looked at: the first panel with the pointer on the lower right
    // device pixel of a coloured coast pixel, the crosshair marking it and
    // the footer showing its value.
    ASSERT_TRUE(shotPixel);
    AtDevicePixel(Panel(0).Map(), QEvent::MouseMove, *shotPixel * 2 + QPoint(1, 1), Qt::NoButton,
                  Qt::NoButton);
    ASSERT_TRUE(Panel(0).Footer()->ColorValue()->IsVisible());
    const QImage shot = Panel(0).grab().toImage();
    EXPECT_EQ(shot.size(), Panel(0).size() * 2);
    QDir().mkpath(QStringLiteral(FORECASTDESK_TEST_SHOTS));
    EXPECT_TRUE(shot.save(QStringLiteral(FORECASTDESK_TEST_SHOTS "/footer-on-coast-at-scale-2.png")));
}

// A screen the pointer is checked on, offscreen or in a real window.
struct TPointerScreen
{
    trvtest::TScreenSetup Screen;
    bool Framed;
};

void PrintTo(const TPointerScreen& S, std::ostream* Os)
{
    trvtest::PrintTo(S.Screen, Os);
    *Os << (S.Framed ? " in a real window" : " offscreen");
}

// The panels open in the run on the screen of the parameter only.
class PointerOnScreensTest : public ValuesAtLocationTest, public ::testing::WithParamInterface<TPointerScreen>
{
protected:
    void SetUp() override
    {
        if (trvtest::IsFreshRun())
            ValuesAtLocationTest::SetUp();
    }

    // A mouse event at device pixel Device of the form's window, as the
    // window system gives it, to whichever of its widgets lies there.
    void AtWindowDevicePixel(gpn::TGeoPaneControl* Map, QEvent::Type Type, QPoint Device,
                             Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        const QPointF inMap =
            QPointF(Device) / Form->devicePixelRatioF() - QPointF(Map->mapTo(Form.get(), QPoint()));
        trvtest::SendWindowMouseEvent(*Map, Type, inMap, Button, Held);
    }
};

// On screens at 100 % to 200 %, each panel's map of class edges and coasts,
// whole-world and zoomed so that a cell spans 40 pixels, is grabbed in
// device pixels; along rows across its class edges and coasts, a move to
// every device pixel within two of an edge shows in the footer a value
// whose legend colour is the colour grabbed there, and no value where the
// map is blank; a click on every fifth of them lists that same value.
TEST_P(PointerOnScreensTest, TheFooterAndAClickGiveTheValueOfTheColourUnderThePointer)
{
    const TPointerScreen& screen = GetParam();
    if (screen.Framed ? trvtest::RanOnFramedScreen(screen.Screen) : trvtest::RanOnScreen(screen.Screen))
        return;
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    const double scale = Form->devicePixelRatioF();
    ASSERT_EQ(scale, screen.Screen.Scale);
    ClickTool("Info");
    ASSERT_EQ(C().ViewModel().CustomMode(), csmInfo);
    ShowRastersAlone();
    std::optional<QPoint> shotAt;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        gpn::TGeoPaneControl* map = Panel(i).Map();
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(i);
        ASSERT_NE(image, nullptr);
        const idl::TImageHeader& h = *image->Header();
        const TForecastPackageType source = Panel(i).Model()->SelectedSource();
        // A coast: a cell with a value west of one without.
        const auto coast = FindCell(*image, [&](float V, const gpn::TMapPoint& Pt) {
            float east = 0;
            return trm::TSpatialConst::IsValue(V) &&
                   !ValueAt(*image, gpn::TMapPoint(Pt.X + h.ResolutionX, Pt.Y), east);
        });
        ASSERT_TRUE(coast);
        for (const bool zoomed : {false, true}) {
            SCOPED_TRACE(zoomed ? "a cell 40 pixels wide" : "the whole world");
            if (zoomed) {
                const auto cellWidth = [&] {
                    const gpn::TWorldViewport& v = *map->Viewport();
                    return v.MapPointToPoint(gpn::TMapPoint(coast->X + h.ResolutionX, coast->Y)).X -
                           v.MapPointToPoint(*coast).X;
                };
                map->Viewport()->SetScale(map->Viewport()->Scale() * 40 / cellWidth());
                ASSERT_NEAR(double(cellWidth()), 40, 1e-6);
                map->SetCenter(gpn::TMapPoint(coast->X + h.ResolutionX / 2, coast->Y));
            } else {
                map->Viewport()->ZoomTo(map->World()->WorldSystem()->Area());
            }
            FinishPanelImages(C());
            // Off the maps: no crosshair in the grab.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(map, &leave);
            QCoreApplication::processEvents();
            const QImage shot = Form->grab().toImage();
            ASSERT_EQ(shot.size(), Form->size() * scale);
            // The map's device pixels, clear of its edges and its footer.
            const QPoint origin = map->mapTo(Form.get(), QPoint());
            const QRect inMap = map->rect().adjusted(2, 2, -2, -2);
            const QRect footer = FooterBox(i);
            const auto onMap = [&](QPoint Device) {
                const QPoint p = (QPointF(Device) / scale).toPoint() - origin;
                return inMap.contains(p) && !footer.contains(p);
            };
            int edges = 0, coasts = 0, checked = 0, mismatches = 0;
            const int top = int(std::ceil(origin.y() * scale)), height = int(map->height() * scale);
            // Every row of the whole world's few pixels of the grid.
            for (int y = top; y < top + height; y += zoomed ? std::max(1, height / 24) : 1) {
                const int left = int(std::ceil(origin.x() * scale)), width = int(map->width() * scale);
                // The device pixels within two of a change of colour.
                const std::vector<int> near = NearColourChanges(shot, y, left, width, onMap, edges, coasts);
                for (const int x : near) {
                    const QPoint device(x, y);
                    if (!onMap(device))
                        continue;
                    const QRgb grabbed = shot.pixel(device);
                    AtWindowDevicePixel(map, QEvent::MouseMove, device, Qt::NoButton, Qt::NoButton);
                    const QString shown = FooterShows(i);
                    bool right =
                        grabbed == kBlank ? shown == QStringLiteral("none") : HasColour(i, shown, grabbed);
                    std::optional<double> listed;
                    if (checked++ % 5 == 0) {
                        AtWindowDevicePixel(map, QEvent::MouseButtonPress, device, Qt::LeftButton,
                                            Qt::LeftButton);
                        AtWindowDevicePixel(map, QEvent::MouseButtonRelease, device, Qt::LeftButton,
                                            Qt::NoButton);
                        const std::vector<TInfoPopupForm*> windows = Windows();
                        ASSERT_EQ(windows.size(), 1u);
                        for (const auto& row : windows.front()->Layout()->Data())
                            if (row->SourceType == source)
                                listed = row->Value;
                        windows.front()->close();
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        right = right && (listed ? QString::asprintf("%.2f", *listed)
                                                 : QStringLiteral("none")) == shown;
                    }
                    // The shot's pointer: on a class edge, nearest the map's middle.
                    const QRgb before = shot.pixel(x - 1, y);
                    const QPoint middle =
                        ((QPointF(origin) + QPointF(map->rect().center())) * scale).toPoint();
                    if (right && zoomed && i == 0 && grabbed != kBlank && before != kBlank &&
                        before != grabbed &&
                        (!shotAt ||
                         (device - middle).manhattanLength() < (*shotAt - middle).manhattanLength()))
                        shotAt = device;
                    if (!right && ++mismatches <= 6)
                        ADD_FAILURE() << "device pixel " << x << "," << y << " shows " << std::hex << grabbed
                                      << std::dec << ": the footer shows " << shown.toStdString()
                                      << (listed ? ", a click lists " + QString::number(*listed).toStdString()
                                                 : std::string());
                }
            }
            EXPECT_EQ(mismatches, 0) << "of " << checked << " device pixels";
            // Both class edges and coasts lay under the pointer.
            EXPECT_GT(edges, 0);
            EXPECT_GT(coasts, 0);
        }
    }

    // To be looked at: the first panel zoomed, the pointer on a coloured
    // device pixel by a class edge or the coast, the footer showing its value.
    ASSERT_TRUE(shotAt);
    AtWindowDevicePixel(Panel(0).Map(), QEvent::MouseMove, *shotAt, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(FooterShows(0), QStringLiteral("none"));
    // The values windows' frames gone from the server.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(FORECASTDESK_TEST_SHOTS));
    const QString name = QString::asprintf(FORECASTDESK_TEST_SHOTS "/footer-across-an-edge-at-%g%s", scale,
                                           screen.Framed ? "-in-a-real-window" : "");
    const QImage shown = screen.Framed ? Form->screen()->grabWindow(0).toImage() : Form->grab().toImage();
    EXPECT_TRUE(shown.save(name + ".png")) << name.toStdString();
    // The device pixels round the pointer, eight times as large.
    const QPoint onShot =
        screen.Framed ? *shotAt + (QPointF(Form->geometry().topLeft()) * scale).toPoint() : *shotAt;
    const QImage close = shown.copy(QRect(onShot - QPoint(12, 12), QSize(25, 25)))
                             .scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_TRUE(close.save(name + "-pointer-close-up.png")) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PointerOnScreensTest,
    ::testing::Values(TPointerScreen{{1600, 1000, 1.0}, false}, TPointerScreen{{2000, 1250, 1.25}, false},
                      TPointerScreen{{2400, 1500, 1.5}, false}, TPointerScreen{{2800, 1750, 1.75}, false},
                      TPointerScreen{{3200, 2000, 2.0}, false}, TPointerScreen{{1600, 1000, 1.0}, true},
                      TPointerScreen{{2000, 1250, 1.25}, true}));

// The list draws the cell's colour in its colour column, and Copy puts the
// point and one line per row on the clipboard.
TEST_F(ValuesAtLocationTest, TheListShowsTheColoursAndCopyGivesThePointAndRows)
{
    const auto cell = CellWithValuesOnBothPanels();
    ASSERT_TRUE(cell);
    TInfoPopupForm window(Form.get(), &C(), *cell);
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    TInfoPopupLayout* layout = window.Layout();
    ASSERT_EQ(layout->Data().size(), 2u);

    TValueListView* list = layout->ValueList();
    const int widths[] = {90, 100, 60, 50};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->columnWidth(i), widths[i]);
    EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("Color"));
    QImage drawn(list->viewport()->size(), QImage::Format_ARGB32);
    list->viewport()->render(&drawn);
    for (int row = 0; row < 2; ++row) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        EXPECT_GE(r.height(), 24);
        const QPoint inColourColumn(list->header()->sectionPosition(3) + 25, r.center().y());
        EXPECT_EQ(drawn.pixel(inColourColumn), layout->Data()[size_t(row)]->Color) << row;
    }

    QApplication::clipboard()->clear();
    QTest::mouseClick(layout->CopyButton(), Qt::LeftButton, Qt::NoModifier,
                      layout->CopyButton()->rect().center());
    QStringList lines{QStringLiteral("Latitude: ") + QString::asprintf("%.2f", double(cell->Y)),
                      QStringLiteral("Longitude: ") + QString::asprintf("%.2f", double(cell->X))};
    const char* sources[] = {" (Forecast)", " (Historical)"};
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        lines << item->text(0) + QLatin1String(sources[row]) + "    " + item->text(1) + "    " +
                     item->text(2);
    }
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')));
}

// With no panel to list, Copy gives the two coordinate lines only.
TEST(ValuesAtLocation, CopyWithAnEmptyListGivesTheCoordinatesOnly)
{
    skvtest::TTestController controller(trvtest::UserHome() + QStringLiteral("/values-empty-store"));
    TInfoPopupForm window(nullptr, &controller, gpn::TMapPoint(174.776, -36.848));
    EXPECT_TRUE(window.Layout()->Data().empty());
    QApplication::clipboard()->clear();
    TAppButton* copy = window.Layout()->CopyButton();
    window.show();
    QTest::mouseClick(copy, Qt::LeftButton, Qt::NoModifier, copy->rect().center());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Latitude: -36.85\nLongitude: 174.78"));
    EXPECT_DOUBLE_EQ(window.Layout()->Latitude(), -36.85);
    EXPECT_DOUBLE_EQ(window.Layout()->Longitude(), 174.78);
}

// The coordinate rows are centred as pairs, Copy sits at the bottom left
// and the list fills the rest, at any window size.
TEST(ValuesAtLocation, TheWindowIsLaidOutByItsTextsMetrics)
{
    skvtest::TTestController controller(trvtest::UserHome() + QStringLiteral("/values-layout-store"));
    TInfoPopupForm window(nullptr, &controller, gpn::TMapPoint(-3.5, 51.25));
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    TInfoPopupLayout* layout = window.Layout();
    const QFontMetrics plain(layout->LatitudeNameLabel()->font());
    const QFontMetrics bold(layout->LatitudeValueLabel()->font());
    EXPECT_TRUE(layout->LatitudeValueLabel()->font().bold());
    const int latName = plain.horizontalAdvance(QStringLiteral("Latitude: "));
    const int latValue = bold.horizontalAdvance(QStringLiteral("51.25"));
    const int lonName = plain.horizontalAdvance(QStringLiteral("Longitude: "));
    const int lonValue = bold.horizontalAdvance(QStringLiteral("-3.50"));
    for (const QSize size : {QSize(316, 334), QSize(501, 420)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        const int w = size.width(), h = size.height();
        EXPECT_EQ(layout->geometry(), QRect(0, 0, w, h));
        const int latLeft = trv::RoundToInt(w / 2.0 - (latName + latValue) / 2.0);
        const int lonLeft = trv::RoundToInt(w / 2.0 - (lonName + lonValue) / 2.0);
        const int lonTop = plain.height() + 10;
        EXPECT_EQ(layout->LatitudeNameLabel()->geometry(), QRect(latLeft, 5, latName, plain.height()));
        EXPECT_EQ(layout->LatitudeValueLabel()->geometry(),
                  QRect(latLeft + latName, 5, latValue, bold.height()));
        EXPECT_EQ(layout->LongitudeNameLabel()->geometry(), QRect(lonLeft, lonTop, lonName, plain.height()));
        EXPECT_EQ(layout->LongitudeValueLabel()->geometry(),
                  QRect(lonLeft + lonName, lonTop, lonValue, bold.height()));
        EXPECT_EQ(layout->CopyButton()->geometry(), QRect(5, h - 6 - 23, 60, 23));
        const int listTop = 2 * plain.height() + 15;
        EXPECT_EQ(layout->ValueList()->geometry(), QRect(5, listTop, w - 11, h - 6 - 23 - 5 - listTop));
    }
}

} // namespace

namespace {

// A main window with a package of a small grid the test writes, and what
// its places list and a values window show at a point.
class ValuesOfASmallGridTest : public ::testing::Test
{
protected:
    void Open(const std::vector<double>& Lats, const std::vector<double>& Lons,
              const std::vector<int32_t>& Hundredths)
    {
        ShowForm();
        OpenGrid(QStringLiteral("small-grid"), Lats, Lons, Hundredths);
    }

    void ShowForm()
    {
        const QString store = trvtest::UserHome() + "/small-grid-store";
        skvtest::FillStore(store);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(store));
        ASSERT_TRUE(Form->Created());
        C().ViewModel().SetPlacesFileName(trvtest::UserHome() + "/small-grid-places.xml");
        Form->show();
    }

    // Opens a package of the grid in the shown form, written to Name.
    void OpenGrid(const QString& Name, const std::vector<double>& Lats, const std::vector<double>& Lons,
                  const std::vector<int32_t>& Hundredths)
    {
        const QString file = trvtest::UserHome() + "/" + Name + ".skpkg";
        skvtest::WriteGridPackage(file, Lats, Lons, Hundredths);
        C().OpenPackage(file, psOffline);
        QCoreApplication::processEvents();
        ASSERT_GE(Form->ForecastHost()->NumPanels(), 1);
        ASSERT_EQ(Panel().Model()->SelectedSource(), ssForecast);
        ASSERT_EQ(Panel().Model()->VarName(), QStringLiteral("precip"));
        ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    }

    void TearDown() override
    {
        if (Form)
            C().ViewModel().MyPlacesDb().Clear();
    }

    TAppController& C() { return *Form->Controller(); }
    TForecastPanelLayout& Panel() { return *Form->ForecastHost()->Panels().at(0); }

    struct TShown
    {
        std::optional<double> Value;
        QString Text;
    };

    // The forecast's value in the places list for a place at (Lat, Lon),
    // and the text the list draws for it.
    TShown PlacesListValue(double Lat, double Lon)
    {
        TMyPlacesDatabase& db = C().ViewModel().MyPlacesDb();
        auto place = std::make_unique<TPlace>(&db);
        place->SetName(QStringLiteral("Point"));
        place->SetLatitude(Lat);
        place->SetLongitude(Lon);
        place->SetCountryCode(C().GetPackageSource()->CountryCode());
        TPlace* added = db.Add(std::move(place));
        TShown shown;
        if (const TPlaceStoredValues* values = Form->Sidebar()->PlacesLayout()->PlaceValues(added))
            for (const TPlaceStoredValue& v : values->Items())
                if (v.SourceType == ssForecast) {
                    shown.Value = v.Value;
                    // The number, before the units.
                    shown.Text = PlaceValueText(v).section(QLatin1Char(' '), 0, 0);
                }
        db.Remove(added);
        return shown;
    }

    // The first month of the forecast's chart of the report for a place at
    // (Lat, Lon); none when the chart leaves the place out.
    std::optional<double> ReportValue(double Lat, double Lon)
    {
        TPlace place(nullptr);
        place.SetName(QStringLiteral("Point"));
        place.SetLatitude(Lat);
        place.SetLongitude(Lon);
        TReportModel report({&place}, &sk::TSkVarTypes::Instance());
        report.BuildReport(C().GetPackageSource());
        const TReportModelData* data = report.Data(Panel().Model()->VarName());
        EXPECT_NE(data, nullptr);
        if (!data || !data->ForecastData() || data->ForecastData()->Series.size() != 1)
            return std::nullopt;
        const auto* series = dynamic_cast<const TLineChartSeries*>(data->ForecastData()->Series[0].get());
        if (!series || !series->IsVisible || series->Data.empty())
            return std::nullopt;
        return series->Data[0].Value;
    }

    // The forecast's row in a values window opened at the point, and the
    // text of its value column.
    TShown ValuesWindowValue(double Lat, double Lon, bool OnMap = true)
    {
        TInfoPopupForm window(Form.get(), &C(), gpn::TMapPoint(Lon, Lat), OnMap);
        TShown shown;
        const auto& rows = window.Layout()->Data();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->SourceType == ssForecast) {
                shown.Value = rows[i]->Value;
                shown.Text = window.Layout()->ValueList()->topLevelItem(int(i))->text(2);
            }
        return shown;
    }

    // The value of the cell the map paints at (Lat, Lon), read from the
    // package apart from the panel's layer, the longitude written whichever
    // way round, up to three turns on or back, lies on the grid: what a
    // click there lists. None off the grid or on a flag.
    std::optional<double> PaintedCell(double Lat, double Lon)
    {
        const std::unique_ptr<idl::TAbstractImage> image =
            skvtest::PanelPackageImage(*C().GetPackageSource(), *Panel().Model());
        // A longitude that names no place lies on no grid.
        if (!image || !trv::IsPlaceLongitude(Lon))
            return std::nullopt;
        for (const int turns : {0, 1, -1, 2, -2, 3, -3}) {
            float v = 0;
            if (gpn::ImageCellValueAt(*image, Lon + 360.0 * turns, Lat, v))
                return trm::TSpatialConst::IsValue(v) ? std::optional<double>(v) : std::nullopt;
        }
        return std::nullopt;
    }

    // A values window at (Lat, Lon) lists the painted cell there, none
    // where the grid has no value.
    void ExpectWindowListsThePaintedCell(const TShown& Window, double Lat, double Lon, bool Valued)
    {
        const std::optional<double> cell = PaintedCell(Lat, Lon);
        ASSERT_EQ(cell.has_value(), Valued);
        ASSERT_EQ(Window.Value.has_value(), Valued);
        if (!Valued)
            return;
        EXPECT_EQ(*Window.Value, *cell);
        EXPECT_EQ(Window.Text, QString::asprintf("%.2f", *cell));
    }

    struct TCase
    {
        const char* What;
        double Lat, Lon;
        // None where the package holds no value.
        std::optional<double> Expected;
    };

    // Each case through the places list (Expected) and a values window (the
    // painted cell); prints the table of what was expected and what was
    // shown.
    void ExpectShown(const std::vector<TCase>& Cases)
    {
        for (const TCase& c : Cases) {
            SCOPED_TRACE(c.What);
            const TShown list = PlacesListValue(c.Lat, c.Lon);
            const TShown window = ValuesWindowValue(c.Lat, c.Lon);
            std::printf(
                "%-44s %8.2f %8.2f  expected %8s  places list %8s  values window %8s\n", c.What, c.Lat, c.Lon,
                c.Expected ? qPrintable(QString::asprintf("%.2f", *c.Expected)) : "none",
                list.Value ? qPrintable(list.Text) : "none", window.Value ? qPrintable(window.Text) : "none");
            ExpectWindowListsThePaintedCell(window, c.Lat, c.Lon, c.Expected.has_value());
            ASSERT_EQ(list.Value.has_value(), c.Expected.has_value());
            if (!c.Expected)
                continue;
            EXPECT_NEAR(*list.Value, *c.Expected, 1e-4);
            EXPECT_EQ(list.Text, QString::asprintf("%.2f", *c.Expected));
        }
    }

    std::unique_ptr<TMainForm> Form;
};

// Nine nodes half a degree apart, north to south, one without data:
//   -40.0:  10  20  --
//   -40.5:  40  50  60
//   -41.0:  70  80  90
// Worked by hand: blended along the longitudes first, then along the
// latitudes; a node without data stands aside for its neighbour. A place
// gets that blend; a values window (a click) lists the cell the map paints
// there.
TEST_F(ValuesOfASmallGridTest, ThePlacesListShowsTheGridsBlendAtThePointAndTheValuesWindowThePaintedCell)
{
    Open({-40, -40.5, -41}, {175, 175.5, 176}, {1000, 2000, -9999, 4000, 5000, 6000, 7000, 8000, 9000});
    ExpectShown({
        {"on a node", -40, 175.5, 20},
        {"on the node south of it", -40.5, 175.5, 50},
        {"on the south-west corner", -41, 175, 70},
        {"on the east edge", -40.5, 176, 60},
        {"amid four nodes", -40.75, 175.25, 60},
        {"a fifth of a step from a node", -40.9, 175.1, 66},
        {"between nodes along a row", -41, 175.75, 85},
        {"beside the node without data", -40.25, 175.75, 37.5},
        {"nearer the node without data", -40.12, 175.88, 29.024},
        {"west edge between rows", -40.75, 175, 55},
        {"west of the grid", -40.5, 174.9, std::nullopt},
        {"south of the grid", -41.1, 175.5, std::nullopt},
    });
}

// Zoomed in, the node's colour surrounds the node on every side: the cell
// drawn for it is centred on it.
TEST_F(ValuesOfASmallGridTest, ANodesColourSurroundsTheNodeOnTheMap)
{
    // 400 on the node amid nodes of 10: the cells half-way between hold 205
    // and, diagonally, 107.5.
    Open({-40, -40.5, -41}, {175, 175.5, 176}, {1000, 1000, 1000, 1000, 40000, 1000, 1000, 1000, 1000});
    gpn::TGeoPaneControl* map = Panel().Map();
    ASSERT_TRUE(map->Viewport()->ZoomTo(gpn::TMapArea(175.25, -40.25, 175.75, -40.75)));
    map->update();
    QCoreApplication::processEvents();
    const gpn::IBaseColorCalculatorPtr& calc = Panel().Footer()->Layer()->ColorCalc();
    ASSERT_NE(calc, nullptr);
    const trv::TColor32 node = calc->GetColor(400);
    // The cells around it differ in colour, so a cell drawn off the node
    // shows.
    for (const float neighbour : {205.0f, 107.5f})
        ASSERT_NE(calc->GetColor(neighbour), node) << neighbour;
    const QImage drawn = map->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QStringLiteral(FORECASTDESK_TEST_SHOTS));
    EXPECT_TRUE(drawn.save(QStringLiteral(FORECASTDESK_TEST_SHOTS "/zoomed-node.png")));
    // The cell reaches an eighth of a degree from the node each way.
    for (const double dx : {-0.1, 0.0, 0.1})
        for (const double dy : {-0.1, 0.0, 0.1}) {
            const QPoint pixel =
                map->Viewport()->MapPointToPoint(gpn::TMapPoint(175.5 + dx, -40.5 + dy)).ToPoint();
            ASSERT_TRUE(drawn.rect().contains(pixel));
            EXPECT_EQ(drawn.pixel(pixel), node) << dx << ", " << dy;
        }
}

// Longitudes round the whole globe: the degree from 179.5 east to -179.5
// is blended across like any other gap between nodes.
//   -40:  11  12  13  14  15
//   -41:   1   2   3   4   5   (at -179.5, -90, 0, 90, 179.5)
TEST_F(ValuesOfASmallGridTest, AGlobalGridsValuesWrapAcrossTheSeam)
{
    Open({-40, -41}, {-179.5, -90, 0, 90, 179.5}, {1100, 1200, 1300, 1400, 1500, 100, 200, 300, 400, 500});
    ExpectShown({
        {"on the last node", -41, 179.5, 5},
        {"a quarter across the seam from the east", -41, 179.75, 4},
        {"on the seam", -40.5, 180, 8},
        {"on the seam from the west", -40.5, -180, 8},
        {"a quarter across the seam from the west", -40, -179.75, 12},
        {"on the first node", -40, -179.5, 11},
        {"between inner nodes", -40.5, 45, 8.5},
    });
    // A view may reach past the world's edges, where the map is blank: a
    // click there lists no value, though the longitude falls on the grid a
    // turn away. A place written there is the place on the grid, with its
    // blend.
    const struct
    {
        double Lon, Blend;
    } turnsAway[] = {{180.0 + 360, 8}, {-179.75 - 360, 7}, {45.0 + 720, 8.5}};
    for (const auto& away : turnsAway) {
        SCOPED_TRACE(away.Lon);
        const gpn::TMapPoint clicked(away.Lon, -40.5);
        EXPECT_FALSE(ValuesWindowValue(-40.5, away.Lon, OnMapWorld(*Panel().Map(), clicked)).Value);
        const TShown list = PlacesListValue(-40.5, away.Lon);
        ASSERT_TRUE(list.Value);
        EXPECT_NEAR(*list.Value, away.Blend, 1e-4);
    }
}

// Places written either way round the globe, and whole turns further round,
// on grids measured from 0 and from -180 and on one across the date line, each package opened after the
// others in either order and with an overlay on the maps: the places list
// and the report give the grid's blend at each place, a values window the
// cell the map paints there (none off the grid), and the map takes the grid's own world. Two rows of four (or
// three) nodes, the -41 row 40 above the -40 row, so that at -40.5 the blend is the -40 row's blend along the
// longitudes plus 20:
//   from 0:          0: 10   90: 20   180: 30   270: 40   (360: 10)
//   from -180:    -180: 10  -90: 20     0: 30    90: 40   (180: 10)
//   date line:     170: 10  180: 20   190: 30
TEST_F(ValuesOfASmallGridTest, EveryPlaceHasItsValueWhicheverWayItsLongitudeIsWritten)
{
    enum TGridKind
    {
        gkFromZero,
        gkFromWest,
        gkDateLine,
    };
    struct TGrid
    {
        const char* Name;
        std::vector<double> Lons;
        std::vector<int32_t> Row;
        gpn::IWorldSystemPtr World;
    };
    const gpn::IWorldSystemPtr fromWest = gpn::TLatLonWorldSystemFactory::GetObject();
    const gpn::IWorldSystemPtr fromZero = gpn::TLatLonAntimeridianWorldSystemFactory::GetObject();
    const TGrid grids[] = {
        {"from 0", {0, 90, 180, 270}, {1000, 2000, 3000, 4000}, fromZero},
        {"from -180", {-180, -90, 0, 90}, {1000, 2000, 3000, 4000}, fromWest},
        {"across the date line", {170, 180, 190}, {1000, 2000, 3000}, fromZero},
    };
    struct TPlaceCase
    {
        const char* What;
        // The longitude written both ways, and further round: two turns
        // back from the west, a turn on from the east.
        double West, East;
        // By grid kind; none off the grid.
        std::optional<double> Expected[3];
    };
    const TPlaceCase places[] = {
        // 3.44 of 90 degrees past 180 (from 0), past -180 (from -180); 3.44
        // of 10 past 180.
        {"the Chatham Islands", -176.56, 183.44, {50.382222, 30.382222, 43.44}},
        // 15.99 of 90 degrees past 270, past -90.
        {"New York", -74.01, 285.99, {54.67, 41.776667, std::nullopt}},
        // 89.99 of 90 degrees past 270, past -90.
        {"Greenwich's west", -0.01, 359.99, {30.003333, 49.998889, std::nullopt}},
        // A place file is outside input: a longitude that names no place has
        // no value anywhere.
        {"a longitude past any turn", -1e300, 1e300, {std::nullopt, std::nullopt, std::nullopt}},
        {"a longitude that is no number",
         -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::quiet_NaN(),
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    const double lat = -40.5;

    const auto expectEveryPlace = [&](TGridKind Kind) {
        const TGrid& grid = grids[Kind];
        SCOPED_TRACE(grid.Name);
        EXPECT_EQ(Panel().Map()->WorldSystem(), grid.World);
        for (const TPlaceCase& p : places)
            for (const double lon : trv::IsPlaceLongitude(p.West)
                                        ? std::vector<double>{p.West - 720, p.West, p.East, p.East + 360}
                                        : std::vector<double>{p.West, p.East}) {
                SCOPED_TRACE(std::string(p.What) + " at " + QString::number(lon, 'g', 17).toStdString());
                const std::optional<double>& expected = p.Expected[Kind];
                const TShown list = PlacesListValue(lat, lon);
                const std::optional<double> report = ReportValue(lat, lon);
                if (lon == p.West || lon == p.East)
                    ExpectWindowListsThePaintedCell(ValuesWindowValue(lat, lon), lat, lon,
                                                    expected.has_value());
                ASSERT_EQ(list.Value.has_value(), expected.has_value());
                ASSERT_EQ(report.has_value(), expected.has_value());
                if (!expected)
                    continue;
                EXPECT_NEAR(*list.Value, *expected, 1e-4);
                EXPECT_NEAR(*report, *expected, 1e-4);
                EXPECT_EQ(list.Text, QString::asprintf("%.2f", *expected));
            }
    };
    const auto open = [&](TGridKind Kind, int Opening) {
        const TGrid& grid = grids[Kind];
        std::vector<int32_t> hundredths = grid.Row;
        for (const int32_t v : grid.Row)
            hundredths.push_back(v + 4000);
        OpenGrid(QStringLiteral("grid-%1").arg(Opening), {-40, -41}, grid.Lons, hundredths);
    };

    ASSERT_NO_FATAL_FAILURE(ShowForm());
    int opening = 0;
    for (const TGridKind kind : {gkFromZero, gkFromWest, gkDateLine, gkFromWest, gkFromZero}) {
        ASSERT_NO_FATAL_FAILURE(open(kind, ++opening));
        expectEveryPlace(kind);
    }
    // An overlay lies on the maps before each package's grid.
    const QString dir = trvtest::UserHome() + "/date-line-overlay";
    QDir().mkpath(dir);
    trvtest::WriteTestShapeFile(dir + "/line", trvtest::tstPolyLine, {{{{172.0, -43.0}, {176.0, -39.0}}}});
    ASSERT_NE(
        C().ViewModel().OpenedShapeFiles().Open(dir + "/line.shp", "Line", "WGS84", trv::TColor(0x0000FF)),
        nullptr);
    for (const TGridKind kind : {gkDateLine, gkFromZero, gkDateLine, gkFromWest, gkFromZero}) {
        ASSERT_NO_FATAL_FAILURE(open(kind, ++opening));
        ASSERT_NE(Panel().ShapeOverlay(C().ViewModel().OpenedShapeFiles().Item(0)), nullptr);
        expectEveryPlace(kind);
    }

    // The panel switched to the climatology, the store's grid of New
    // Zealand measured from -180: the map takes that world, and the place
    // at the view's centre stays where it was shown.
    ASSERT_NE(C().GetPackageSource()->Historical(), nullptr);
    gpn::TGeoPaneControl* map = Panel().Map();
    ASSERT_EQ(map->WorldSystem(), fromZero);
    const gpn::TMapPoint centre = map->Viewport()->GetCenter();
    const QPoint pixel = map->Viewport()->MapPointToPoint(centre).ToPoint();
    Panel().Model()->SetSelectedSource(ssHistorical);
    Panel().Model()->NotifyUpdated();
    ASSERT_TRUE(skvtest::WaitForPanelImages({&Panel()}));
    ASSERT_NE(Panel().Footer()->Layer(), nullptr);
    EXPECT_EQ(map->WorldSystem(), fromWest);
    const double centreWest = double(centre.X) > 180 ? double(centre.X) - 360 : double(centre.X);
    const QPoint now = map->Viewport()->MapPointToPoint(gpn::TMapPoint(centreWest, centre.Y)).ToPoint();
    EXPECT_LE((now - pixel).manhattanLength(), 1) << double(centre.X);
}

// A click in the values mode over the copy of the world past its edge reads
// the place a turn away, which the copy shows: the window stands there and
// lists what a values window there lists.
TEST_F(ValuesOfASmallGridTest, AClickPastTheWorldsEdgeReadsThePlaceATurnAway)
{
    Open({-40, -41}, {-180, -90, 0, 90}, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000});
    TIconButtonGroupItem* info = Form->TitlebarLayout()->Toolbar()->Button(QLatin1String("Info"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton, Qt::NoModifier, info->rect().center());
    gpn::TGeoPaneControl* map = Panel().Map();
    ASSERT_EQ(map->WorldSystem(), gpn::TLatLonWorldSystemFactory::GetObject());
    map->SetCenter(gpn::TMapPoint(180, -40.5));
    const QPoint pixel = map->Viewport()->MapPointToPoint(gpn::TMapPoint(200, -40.5)).ToPoint();
    ASSERT_TRUE(map->rect().contains(pixel));

    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, pixel);
    std::vector<TInfoPopupForm*> windows;
    for (QObject* child : Form->children())
        if (auto* w = dynamic_cast<TInfoPopupForm*>(child))
            windows.push_back(w);
    ASSERT_EQ(windows.size(), 1u);
    const gpn::TMapPoint at = windows[0]->Point();
    EXPECT_NEAR(double(at.X), 200 - 360, 1 / double(map->Viewport()->Scale()));
    const TShown there = ValuesWindowValue(double(at.Y), double(at.X));
    std::optional<double> listed;
    for (const auto& row : windows[0]->Layout()->Data())
        if (row->SourceType == ssForecast)
            listed = row->Value;
    EXPECT_EQ(listed, there.Value);
}

} // namespace
