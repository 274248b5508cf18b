// The real pointer on the forecast's maps in a real window: an X server with
// a window manager, at the scales desktops set (the program's own factor
// and a screen's), the window moved to several places on the screen. The
// X server moves the pointer (XTEST) as a user's mouse moves it, to every
// device pixel by the class edges and coasts of rows of each panel's map:
// the footer shows a value of the class of the colour the screen shows
// there, read back from the X server; and a click in Info mode lists the
// value the footer shows.

#include "TestScreens.h"
#include "TestSupport.h"
#include "TestXServer.h"
#include "skvInfoPopupLayout.h"
#include "skvMapUtils.h"
#include "skvOpenPanelsFixture.h"

#include <QDir>
#include <QMouseEvent>
#include <QWindow>
#include <functional>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace skv;

namespace {

// A screen scaled by the program's factor (Screen.Scale, QT_SCALE_FACTOR)
// and the screen's own (QT_SCREEN_SCALE_FACTORS, when given).
struct TPointerScale
{
    trvtest::TScreenSetup Screen;
    const char* ScreenFactor;
    // Device pixels to a pixel of the window: both factors.
    double Ratio;
};

void PrintTo(const TPointerScale& S, std::ostream* Os)
{
    *Os << "at " << S.Ratio;
    if (S.ScreenFactor)
        *Os << " (" << S.Screen.Scale << " on a screen of its own " << S.ScreenFactor << ")";
}

// The scales: whole, in quarters and in steps Qt paints a little under
// (110 %, 120 %, 133 %), and a screen's own factor alone and over the
// program's. A screen of 1280 x 800 pixels.
constexpr TPointerScale PointerScales[] = {
    {{1408, 880, 1.1}, nullptr, 1.1},    {{1536, 960, 1.2}, nullptr, 1.2},
    {{1600, 1000, 1.25}, nullptr, 1.25}, {{1703, 1064, 1.33}, nullptr, 1.33},
    {{1920, 1200, 1.5}, nullptr, 1.5},   {{2240, 1400, 1.75}, nullptr, 1.75},
    {{2560, 1600, 2.0}, nullptr, 2.0},   {{3200, 2000, 2.5}, nullptr, 2.5},
    {{1408, 880, 1.0}, "1.1", 1.1},      {{1760, 1100, 1.1}, "1.25", 1.1 * 1.25},
};

// Where the window's own top-left corner is put, in device pixels of the
// screen: whole pixels of the window start there at every fraction.
const QPoint WindowPlaces[] = {{40, 61}, {57, 74}, {83, 99}};

// Counts the mouse and wheel events a widget gets and keeps the last mouse
// event's global position and position in its window.
class TMouseWatch : public QObject
{
public:
    explicit TMouseWatch(QWidget* Watched) { Watched->installEventFilter(this); }
    int Moves = 0, Presses = 0, Releases = 0, Wheels = 0;
    QPointF Global, InWindow;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        const QEvent::Type t = Event->type();
        if (t == QEvent::Wheel)
            ++Wheels;
        if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) {
            Global = static_cast<QMouseEvent*>(Event)->globalPosition();
            InWindow = static_cast<QMouseEvent*>(Event)->scenePosition();
            (t == QEvent::MouseMove ? Moves : t == QEvent::MouseButtonPress ? Presses : Releases)++;
        }
        return false;
    }
};

class PointerUnderXTest : public skvtest::OpenPanelsTest, public ::testing::WithParamInterface<TPointerScale>
{
protected:
    // The main window opens in the run on the screen only.
    void SetUp() override
    {
        if (trvtest::IsFreshRun())
            OpenPanelsTest::SetUp();
    }

    xcb_window_t Window() const { return xcb_window_t(Form->winId()); }

    // True in the test program as run: the test ran on an X server at
    // Scale's factors (RanOnFramedScreen).
    static bool RanAtScale(const TPointerScale& Scale)
    {
        std::vector<std::string> environment;
        if (Scale.ScreenFactor)
            environment.push_back(std::string("QT_SCREEN_SCALE_FACTORS=") + Scale.ScreenFactor);
        return trvtest::RanOnFramedScreen(Scale.Screen, environment);
    }

    // On the X server: the window shown at Scale's ratio, each map showing
    // its raster alone, drawn.
    void ShowRasters(const TPointerScale& Scale)
    {
        ASSERT_NE(trvtest::XConnection(), nullptr) << "not on an X server";
        ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
        ASSERT_DOUBLE_EQ(Form->windowHandle()->devicePixelRatio(), Scale.Ratio);
        ShowRastersAlone();
        FinishPanelImages(C());
    }

    // What the screen shows of the window, read back from the X server.
    QImage Screen()
    {
        trvtest::DeliverPostedEvents();
        Form->repaint();
        return trvtest::XServerPixels(Window(), QRect(QPoint(), trvtest::XServerGeometry(Window()).size()));
    }

    // Panel I's map in device pixels of the window, as Qt paints it (a
    // little under the window's ratio at 110 %), and its middle.
    QRect DeviceArea(int I)
    {
        const double paint = Form->devicePixelRatioF();
        gpn::TGeoPaneControl* map = Panel(I).Map();
        const QPoint origin = map->mapTo(Form.get(), QPoint());
        return QRect(int(std::ceil(origin.x() * paint)), int(std::ceil(origin.y() * paint)),
                     int(map->width() * paint), int(map->height() * paint));
    }
    QPoint DeviceMiddle(int I)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        return ((QPointF(map->mapTo(Form.get(), QPoint())) + QPointF(map->rect().center())) *
                Form->devicePixelRatioF())
            .toPoint();
    }

    // Whether a device pixel shows panel I's map, clear of its edges and
    // footer, by either ratio (Qt's painting's and the window's, Ratio).
    std::function<bool(QPoint)> OnMap(int I, double Ratio)
    {
        const double paint = Form->devicePixelRatioF();
        gpn::TGeoPaneControl* map = Panel(I).Map();
        const QPoint origin = map->mapTo(Form.get(), QPoint());
        const QRect inMap = map->rect().adjusted(2, 2, -2, -2);
        const QRect footer = FooterBox(I);
        return [=](QPoint Device) {
            for (const double r : {paint, Ratio}) {
                const QPoint p =
                    QPoint(int(std::floor((Device.x() + 0.5) / r)), int(std::floor((Device.y() + 0.5) / r))) -
                    origin;
                if (!inMap.contains(p) || footer.contains(p))
                    return false;
            }
            return true;
        };
    }

    // Whether what panel I's footer shows is of the colour Shown (none on
    // the blank).
    bool FooterShowsClassOf(int I, QRgb Shown)
    {
        const QString value = FooterShows(I);
        return Shown == kBlank ? value == QStringLiteral("none") : HasColour(I, value, Shown);
    }

    // Asks the window manager to put the window's own top-left corner at
    // At, as a user drags it, and waits until the server has it there.
    void PutWindowAt(QPoint At)
    {
        // Static gravity (the window's own corner is placed), x and y
        // given, from the user's side.
        trvtest::AskWindowManager(*Form, "_NET_MOVERESIZE_WINDOW",
                                  {10 | 3 << 8 | 2 << 12, uint32_t(At.x()), uint32_t(At.y()), 0, 0});
        ASSERT_TRUE(trvtest::PumpUntil([&] { return trvtest::XServerGeometry(Window()).topLeft() == At; }))
            << "the window manager left the window at " << trvtest::XServerGeometry(Window()).x() << ","
            << trvtest::XServerGeometry(Window()).y();
    }

    // The real pointer to device pixel Device of the window; waits until
    // Watch's widget has the move there. Qt tells that move's global
    // position (the pointer's on the screen over the window's ratio; the
    // screen lies at the origin) or its position in the window (the device
    // position over the ratio) exactly, and at times the other one rounded
    // through whole pixels.
    void PointAt(QPoint Device, TMouseWatch& Watch)
    {
        const double ratio = Form->windowHandle()->devicePixelRatio();
        const QPoint onScreen = trvtest::XServerGeometry(Window()).topLeft() + Device;
        const auto at = [](QPointF Position, QPoint Pixel) {
            return std::abs(Position.x() - Pixel.x()) < 1e-6 && std::abs(Position.y() - Pixel.y()) < 1e-6;
        };
        const int moves = Watch.Moves;
        trvtest::XMovePointer(onScreen);
        ASSERT_TRUE(trvtest::PumpUntil([&] {
            return Watch.Moves > moves &&
                   (at(Watch.Global * ratio, onScreen) || at(Watch.InWindow * ratio, Device));
        })) << "the map got no move to device pixel "
            << Device.x() << "," << Device.y() << " (" << Watch.Moves - moves << " moves, the last at "
            << (Watch.Global * ratio).x() << "," << (Watch.Global * ratio).y() << " on the screen)";
    }

    // A left click of the real pointer where it is; waits for the release.
    void ClickHere(TMouseWatch& Watch)
    {
        const int releases = Watch.Releases;
        trvtest::XPressButton(1, true);
        trvtest::XPressButton(1, false);
        ASSERT_TRUE(trvtest::PumpUntil([&] { return Watch.Releases > releases; })) << "the click never came";
    }

    // What the values window the last click opened lists for panel I's
    // source; closes it and waits until it is off the screen.
    std::optional<double> ListedAndClosed(int I)
    {
        std::optional<double> listed;
        const std::vector<TInfoPopupForm*> windows = Windows();
        EXPECT_EQ(windows.size(), 1u);
        if (windows.empty())
            return listed;
        for (const auto& row : windows.front()->Layout()->Data())
            if (row->SourceType == Panel(I).Model()->SelectedSource())
                listed = row->Value;
        const xcb_window_t frame = trvtest::XOuterWindow(*windows.front());
        windows.front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(trvtest::PumpUntil([&] { return !trvtest::XViewable(frame); }))
            << "the values window stays on the screen";
        // The window manager gives the main window back its activation in
        // its own time; until then the pointer's next move arrives as one
        // into the window from outside it, with Qt's whole-pixel position.
        EXPECT_TRUE(trvtest::PumpUntil([&] { return Form->isActiveWindow(); }))
            << "the main window is not active again after the values window closed";
        return listed;
    }
};

// Every device pixel within two of a change of colour along rows of each
// panel's whole map, at three places of the window, the pointer coming from
// the pixel before or from the other map: the footer shows a value whose
// legend colour is the colour the screen shows under the pointer, none where
// the map is blank; and a click on an edge lists the value the footer shows.
TEST_P(PointerUnderXTest, TheFooterAndAClickGiveTheValueOfTheColourTheScreenShowsUnderThePointer)
{
    const TPointerScale& scale = GetParam();
    if (RanAtScale(scale))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowRasters(scale));
    ClickTool("Info");
    ASSERT_EQ(C().ViewModel().CustomMode(), csmInfo);
    std::vector<std::unique_ptr<TMouseWatch>> watches;
    for (int i = 0; i < 2; ++i)
        watches.push_back(std::make_unique<TMouseWatch>(Panel(i).Map()));

    std::optional<QPoint> shotAt;
    int checked = 0, mismatches = 0;
    for (const QPoint place : WindowPlaces) {
        SCOPED_TRACE(QString::asprintf("the window at %d,%d", place.x(), place.y()).toStdString());
        ASSERT_NO_FATAL_FAILURE(PutWindowAt(place));
        // The screen as it shows with the pointer off the maps: no
        // crosshair.
        trvtest::XMovePointer(QPoint(0, 0));
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !C().ViewModel().CursorOnMap(); }));
        const QImage screen = Screen();
        ASSERT_FALSE(screen.isNull());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const std::function<bool(QPoint)> onMap = OnMap(i, scale.Ratio);
            const QPoint otherMiddle = DeviceMiddle(1 - i);
            const QRect area = DeviceArea(i);
            const int top = area.top(), height = area.height(), left = area.left(), width = area.width();
            int edges = 0, coasts = 0;
            // Rows a little apart, at each place of the window other ones.
            for (int y = top + height / 8 + place.x() % 7; y < top + height * 7 / 8; y += height / 5) {
                const std::vector<int> near = NearColourChanges(screen, y, left, width, onMap, edges, coasts);
                for (const int x : near) {
                    const QPoint device(x, y);
                    if (!onMap(device))
                        continue;
                    const QRgb shown = screen.pixel(device);
                    // Every other one the pointer comes from the other map,
                    // as it comes into a map from the widgets round it.
                    if (checked % 2 == 1) {
                        ASSERT_NO_FATAL_FAILURE(PointAt(otherMiddle, *watches[size_t(1 - i)]));
                    }
                    ASSERT_NO_FATAL_FAILURE(PointAt(device, *watches[size_t(i)]));
                    const QString value = FooterShows(i);
                    const bool right = FooterShowsClassOf(i, shown);
                    ++checked;
                    const QRgb west = screen.pixel(x - 1, y);
                    const QPoint middle = DeviceMiddle(i);
                    if (right && i == 0 && shown != kBlank && west != kBlank && west != shown &&
                        (!shotAt ||
                         (device - middle).manhattanLength() < (*shotAt - middle).manhattanLength()))
                        shotAt = device;
                    if (!right && ++mismatches <= 6)
                        ADD_FAILURE() << "device pixel " << x << "," << y << " shows " << std::hex << shown
                                      << std::dec << ": the footer shows " << value.toStdString();
                }
            }
            // Both class edges and coasts lay under the pointer.
            EXPECT_GT(edges, 0);
            EXPECT_GT(coasts, 0);
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << checked << " device pixels";
    std::printf("%d device pixels under the real pointer, %d read another class\n", checked, mismatches);

    // To be looked at: the whole screen, the pointer on a class edge of the
    // first panel (the crosshair marks it), the footer showing its value;
    // and the device pixels round the pointer, eight times as large.
    ASSERT_TRUE(shotAt);
    ASSERT_NO_FATAL_FAILURE(PointAt(*shotAt, *watches[0]));
    ASSERT_NE(FooterShows(0), QStringLiteral("none"));
    trvtest::DeliverPostedEvents();
    Form->repaint();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(trvtest::XConnection())).data->root;
    const QImage whole =
        trvtest::XServerPixels(root, QRect(QPoint(), QSize(scale.Screen.Width, scale.Screen.Height)));
    const QString dir = QStringLiteral(FORECASTDESK_FRAMED_SHOTS "/pointer");
    QDir().mkpath(dir);
    const QString name = dir + QString::asprintf("/footer-across-an-edge-at-%g", scale.Ratio) +
                         (scale.ScreenFactor ? QStringLiteral("-screen-factor") : QString());
    EXPECT_TRUE(whole.save(name + ".png")) << name.toStdString();
    const QPoint onScreen = trvtest::XServerGeometry(Window()).topLeft() + *shotAt;
    EXPECT_TRUE(whole.copy(QRect(onScreen - QPoint(12, 12), QSize(25, 25)))
                    .scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(name + "-close-up.png"))
        << name.toStdString();

    // A click there in Info mode lists the value the footer shows. One
    // click, last: once a values window has closed, X and the window
    // manager settle in their own time which window holds the pointer, and
    // meanwhile Qt may not hear the pointer's next move on the map at all.
    const QString footer = FooterShows(0);
    ASSERT_NO_FATAL_FAILURE(ClickHere(*watches[0]));
    const std::optional<double> listed = ListedAndClosed(0);
    ASSERT_TRUE(listed) << "the values window lists no value where the footer shows " << footer.toStdString();
    EXPECT_EQ(QString::asprintf("%.2f", *listed), footer);
}

// The wheel turned, or the month stepped, under the real pointer resting on
// a class edge of the forecast's map, and nothing moves the pointer: the
// footer shows a value of the class of the colour the screen now shows under
// the pointer, read back from the X server.
TEST_P(PointerUnderXTest, AfterAChangeUnderTheRestingPointerTheFooterGivesTheColourTheScreenShowsThere)
{
    const TPointerScale& scale = GetParam();
    if (RanAtScale(scale))
        return;
    ASSERT_NO_FATAL_FAILURE(ShowRasters(scale));
    ASSERT_NO_FATAL_FAILURE(PutWindowAt(WindowPlaces[0]));
    gpn::TGeoPaneControl* map = Panel(0).Map();
    TForecastPanelModel& m = *Panel(0).Model();
    TMouseWatch watch(map), otherWatch(Panel(1).Map());
    const int month = m.SelectedMonthIndex();
    const long double zoom = map->Viewport()->Scale();
    const QPoint translation = map->Viewport()->Translation();

    // The screen with the pointer off the maps: no crosshair.
    trvtest::XMovePointer(QPoint(0, 0));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !C().ViewModel().CursorOnMap(); }));
    const QImage before = Screen();
    ASSERT_FALSE(before.isNull());
    const QRect area = DeviceArea(0);
    const std::vector<QPoint> edges = ClassEdgePixels(
        before, area.adjusted(area.width() / 5, 0, -area.width() / 5, 0), 3, 30, OnMap(0, scale.Ratio));
    ASSERT_GE(edges.size(), 8u);

    // Notches of the real wheel (buttons 4 and 5) where the pointer is.
    const auto wheel = [&](int Notches) {
        const int wheels = watch.Wheels;
        for (int k = 0; k < std::abs(Notches); ++k) {
            trvtest::XPressButton(Notches > 0 ? 4 : 5, true);
            trvtest::XPressButton(Notches > 0 ? 4 : 5, false);
        }
        ASSERT_TRUE(trvtest::PumpUntil([&] { return watch.Wheels >= wheels + std::abs(Notches); }))
            << watch.Wheels - wheels << " of " << std::abs(Notches) << " notches reached the map";
    };
    const struct
    {
        const char* What;
        std::function<void()> Change;
    } changes[] = {
        {"a notch of the wheel in", [&] { wheel(1); }},
        {"ten notches out", [&] { wheel(-10); }},
        {"the next month", [&] { ShowMonth(0, month + 1); }},
    };
    int checked = 0, mismatches = 0, otherColour = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.What);
        for (const QPoint device : edges) {
            if (m.SelectedMonthIndex() != month) {
                ASSERT_NO_FATAL_FAILURE(ShowMonth(0, month));
            }
            map->Viewport()->SetScale(zoom);
            map->Viewport()->SetTranslation(translation);
            // From the other map, so that the pointer moves onto the pixel.
            ASSERT_NO_FATAL_FAILURE(PointAt(DeviceMiddle(1), otherWatch));
            ASSERT_NO_FATAL_FAILURE(PointAt(device, watch));
            const int moves = watch.Moves;

            ASSERT_NO_FATAL_FAILURE(change.Change());
            trvtest::DeliverPostedEvents();
            ASSERT_EQ(watch.Moves, moves) << "the pointer moved";
            // What the screen shows there, the crosshair taken off it.
            for (int i = 0; i < 2; ++i)
                Panel(i).Map()->SetShowCrosshair(false);
            Form->repaint();
            const QImage shot = trvtest::XServerPixels(Window(), QRect(device, QSize(1, 1)));
            ASSERT_FALSE(shot.isNull());
            const QRgb shown = shot.pixel(0, 0) | 0xFF000000;
            ++checked;
            otherColour += shown != before.pixel(device);
            if (!FooterShowsClassOf(0, shown) && ++mismatches <= 6)
                ADD_FAILURE() << "device pixel " << device.x() << "," << device.y() << " shows " << std::hex
                              << shown << std::dec << ": the footer shows " << FooterShows(0).toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << checked << " device pixels";
    // The changes brought other colours under the resting pointer.
    EXPECT_GT(otherColour, 0);
    std::printf("%d changes under the resting pointer, %d left another class in the footer\n", checked,
                mismatches);
}

// The scales the tests run at: every one in the ordinary build; under the
// sanitizers, where a walk costs several times as much, 110 % (a step Qt
// paints a little under) and 200 % (a whole one).
std::vector<TPointerScale> TestedScales()
{
    std::vector<TPointerScale> scales;
    for (const TPointerScale& s : PointerScales) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (s.ScreenFactor || (s.Ratio != 1.1 && s.Ratio != 2.0))
            continue;
#endif
        scales.push_back(s);
    }
    return scales;
}

INSTANTIATE_TEST_SUITE_P(Scales, PointerUnderXTest, ::testing::ValuesIn(TestedScales()));

} // namespace
