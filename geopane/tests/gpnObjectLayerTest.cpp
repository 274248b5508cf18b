/*
 * Tests the object layer of the map: how its items are selected, dragged, resized, anchored,
 * reported to subscribers and painted, and how text boxes, rectangles, compass roses, legends and
 * shape keys behave. The fixture supplies Map, Manager and Layer. A test adds items to
 * Layer->Objects(), which owns them, acts on them through simulated mouse input or their setters,
 * and then compares rectangles, event counts and pixels of the rendered map. Most geometry tests
 * use a plain box in one opaque colour, so that a pixel can be compared exactly.
 */
#include "ObjectLayerFixture.h"

#include "gpnBaseLegendControl.h"
#include "gpnBaseRasterMapLayer.h"
#include "gpnBaseShapeLayer.h"
#include "gpnColorClassCalculator.h"
#include "gpnCompassRoseObject.h"
#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnGradientColorCalculator.h"
#include "gpnLegendObject.h"
#include "gpnMultipartGradientColorCalculator.h"
#include "gpnObjectMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"
#include "trvGradient.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvExceptions.h"

#include <QFontMetrics>
#include <QTest>

#include <vector>

using namespace gpn;
using namespace gpntest;
using namespace trv;

namespace {

using trvtest::kBlack;
using trvtest::kGrey;
// Paints an opaque box of its own colour; may be told to fail.
class TBoxItem : public TBaseObjectLayerItem
{
public:
    TBoxItem(TObjectMapLayer* Layer, const TRect& R, QRgb Colour, bool Fails = false)
        : TBaseObjectLayerItem(Layer), FColour(Colour), FFails(Fails)
    {
        SetGrabberOptions({goResizable});
        SetRect(R);
    }
    QString GetObjectType() const override { return QStringLiteral("Box"); }
    QString GetObjectClassType() const override { return QStringLiteral("BOX"); }
    // The fill covers Left to Right - 1 and Top to Bottom - 1, which is why the pixel tests expect
    // white at Right and at Bottom. The grabbers are painted last so that they lie on top of the
    // fill.
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override
    {
        // Throws before anything is drawn, so a failing box leaves its area untouched.
        if (FFails)
            throw EInvalidOperation(QStringLiteral("box cannot paint"));
        TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
        const TRect& r = Rect();
        Canvas.fillRect(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)), QColor::fromRgba(FColour));
        PaintGrabbers(Canvas);
    }

private:
    QRgb FColour;
    bool FFails;
};

// A shape layer that draws nothing; only its name and colour count.
class TPlainShapes : public TBaseShapeLayer
{
public:
    TPlainShapes(const ILayerManagerPtr& Manager, const QString& Name, TColor32 Colour)
        : TBaseShapeLayer(Manager)
    {
        SetLayerName(Name);
        FColor = Colour;
    }
    QString GetLayerTypeName() const override { return QStringLiteral("Shapes"); }
    QString ClassName() const override { return QStringLiteral("TPlainShapes"); }

protected:
    // The routine leaves the buffer as it is, so coloured pixels found in a shape key test come
    // from the key and not from the layers it lists.
    TBufferDrawRoutine CreateDrawRoutine() override
    {
        return [](const TBufferRenderView&, QImage&) {};
    }
};

// Red to blue over 0..10.
IBaseColorCalculatorPtr ObjectRedToBlue()
{
    return std::make_shared<TGradientColorCalculator>(
        0.0f, 10.0f, 0u, TGradientFactory::GetObject({0xFFFF0000u, 0xFF0000FFu}));
}

// Whether any pixel of the image is dark (text or outline), and the box
// they lie in.
QRect DarkBox(const QImage& Image)
{
    // Starts as a null rectangle, which a union ignores. It stays empty if no dark pixel is found,
    // and callers test for that with isEmpty().
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            // The limits leave room for smoothed glyph edges: a pixel counts when it is more than
            // half opaque and each of its colour channels is below 80.
            if (qAlpha(p) > 128 && qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

class ObjectLayer : public ObjectLayerTest
{
protected:
    // The layer owns the box. The returned pointer is good until the item is removed or the list
    // is cleared.
    TBoxItem* AddBox(const TRect& R, QRgb Colour, bool Fails = false)
    {
        return Layer->Objects().Add(std::make_unique<TBoxItem>(Layer, R, Colour, Fails));
    }

    std::vector<TRect> Rects() const
    {
        std::vector<TRect> result;
        for (TBaseObjectLayerItem* item : Layer->Objects().ToVector())
            result.push_back(item->Rect());
        return result;
    }
};

} // namespace

namespace trv {
// googletest finds PrintTo through the namespace of the argument, so it stands in trv and not in
// the unnamed namespace above. With it a failed comparison shows the four edges.
void PrintTo(const TRect& R, std::ostream* Os)
{
    *Os << "(" << R.Left << "," << R.Top << ")-(" << R.Right << "," << R.Bottom << ")";
}
} // namespace trv

TEST(AnchorData, ReadsFourWholeNumbersOrNothing)
{
    struct TCase
    {
        const char* Text;
        TAnchorData Expected;
    };
    // Parsing is all or nothing: a wrong count, a word, a fraction or an empty text gives the
    // default value. "1,x,3,4" does not keep its three good numbers.
    const TCase cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {"-5,0,17,-2", {-5, 0, 17, -2}},
        {"1,2,3", {}},
        {"1,2,3,4,5", {}},
        {"1,x,3,4", {}},
        {"1.5,2,3,4", {}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAnchorData::Create(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    EXPECT_EQ((TAnchorData{7, -8, 9, 10}.ToString()), "7,-8,9,10");
}

TEST_F(ObjectLayer, TheMapMakesOneObjectLayerAsASpecialLayer)
{
    EXPECT_TRUE(Manager->GetSpecialLayers().Contains(Layer));
    EXPECT_TRUE(Layer->Flags().Contains(lfSpecial));
    EXPECT_TRUE(Layer->UseLegendControl());
    EXPECT_EQ(Layer->GetMouseSupport(), (TMouseSupport{msMouseDown, msMouseUp, msMouseMove, msRightClick}));
    // Without the option the map asks for no legend control.
    TGeoPaneControl other(nullptr, {slObject, slDisableObjectLegendControlOption});
    // The object layer is looked up after the map has been given a manager.
    other.SetLayerManager(TLayerManagerFactory::GetObject());
    ASSERT_NE(other.SpecialObjectLayer(), nullptr);
    EXPECT_FALSE(other.SpecialObjectLayer()->UseLegendControl());
    TGeoPaneControl none(nullptr, {slSelection});
    none.SetLayerManager(TLayerManagerFactory::GetObject());
    // Without slObject among its options the map makes no object layer, and callers have to expect
    // null.
    EXPECT_EQ(none.SpecialObjectLayer(), nullptr);
}

TEST_F(ObjectLayer, ASmallItemLaysItsGrabbersOutOnA26PixelBox)
{
    TBoxItem* box = AddBox(MakeRect(40, 50, 50, 60), kRed);
    // The item is 10 x 10, but its view rectangle is at least 26 x 26 and grows from the top-left
    // corner: 40 + 26 = 66 and 50 + 26 = 76.
    EXPECT_EQ(box->ViewRect(), MakeRect(40, 50, 66, 76));
    const TGrabberRects& g = box->GrabberRects();
    // hw = hh = round(13 - 4) = 9
    EXPECT_EQ(g.TopLeft, MakeRect(40, 50, 48, 58));
    // The grabbers are 8 wide and start at offsets 0, 9 and 18, which gives 40 to 48, 49 to 57 and
    // 58 to 66. One pixel stays free between neighbours, since 3 * 8 + 2 = 26.
    EXPECT_EQ(g.TopCenter, MakeRect(49, 50, 57, 58));
    EXPECT_EQ(g.TopRight, MakeRect(58, 50, 66, 58));
    EXPECT_EQ(g.MiddleLeft, MakeRect(40, 59, 48, 67));
    EXPECT_EQ(g.MiddleRight, MakeRect(58, 59, 66, 67));
    EXPECT_EQ(g.BottomLeft, MakeRect(40, 68, 48, 76));
    EXPECT_EQ(g.BottomCenter, MakeRect(49, 68, 57, 76));
    EXPECT_EQ(g.BottomRight, MakeRect(58, 68, 66, 76));
}

TEST_F(ObjectLayer, AnItemIsDraggedWithTheMouseAndKeepsItsSize)
{
    TBoxItem* box = AddBox(MakeRect(40, 40, 80, 70), kRed);
    int selected = 0;
    const trv::TEventSubscription ObjectSelectedSub =
        Layer->OnObjectSelected().Add([&](TObjectMapLayer*, TBaseObjectLayerItem* Item) {
            EXPECT_EQ(Item, box);
            ++selected;
        });
    // The pointer moves by (70, 30), so the 40 x 30 box goes from (40, 40) to (110, 70).
    Drag(Qt::LeftButton, QPoint(60, 55), QPoint(130, 85));
    // Press, move and release together make one report of the selection.
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(Layer->SelectedObject(), box);
    EXPECT_EQ(box->Rect(), MakeRect(110, 70, 150, 100));
    EXPECT_FALSE(Layer->IsMouseDown());

    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(45, 45), kWhite); // where it was
    EXPECT_EQ(screen.pixel(130, 85), kRed);  // where it is
    // The height of 30 puts the right-hand grabbers at y 70 to 78, 81 to 89 and 92 to 100, so y 80
    // lies in a gap and shows the fill. The last filled column is 149.
    EXPECT_EQ(screen.pixel(149, 80), kRed);  // between two grabbers
    EXPECT_EQ(screen.pixel(151, 80), kWhite);
    // Selected: a grabber (white inside a black frame) at the top-left corner.
    EXPECT_EQ(screen.pixel(110, 74), kBlack);
    EXPECT_EQ(screen.pixel(113, 74), kWhite);
}

TEST_F(ObjectLayer, GrabbersResizeTheItem)
{
    struct TCase
    {
        QPoint From, To;
        TRect Expected;
    };
    // Item (100,50)-(200,110): grabbers 8 pixels at its corners and mid-edges.
    const TCase cases[] = {
        {{196, 106}, {230, 140}, MakeRect(100, 50, 230, 140)}, // bottom-right
        {{102, 52}, {90, 30}, MakeRect(90, 30, 200, 110)},     // top-left
        {{197, 53}, {220, 60}, MakeRect(100, 60, 220, 110)},   // top-right
        {{102, 108}, {120, 150}, MakeRect(120, 50, 200, 150)}, // bottom-left
        {{198, 80}, {250, 10}, MakeRect(100, 50, 250, 110)},   // middle-right moves only Right
        {{101, 80}, {60, 99}, MakeRect(60, 50, 200, 110)},     // middle-left
        {{150, 51}, {10, 20}, MakeRect(100, 20, 200, 110)},    // top-centre
        {{150, 107}, {10, 170}, MakeRect(100, 50, 200, 170)},  // bottom-centre
        {{150, 80}, {160, 90}, MakeRect(110, 60, 210, 120)},   // body: moved
        {{198, 80}, {80, 80}, MakeRect(100, 50, 80, 110)},     // past the opposite edge: not normalised
    };
    for (const TCase& c : cases) {
        // Each case starts with a fresh box, so that a box from an earlier case cannot catch the
        // press. The new box is not selected first: one press both selects it and takes hold of
        // the grabber.
        Layer->Objects().Clear();
        TBoxItem* box = AddBox(MakeRect(100, 50, 200, 110), kRed);
        Drag(Qt::LeftButton, c.From, c.To);
        EXPECT_EQ(box->Rect(), c.Expected) << c.From.x() << "," << c.From.y();
    }
    // A resized item as pixels.
    Layer->Objects().Clear();
    TBoxItem* box = AddBox(MakeRect(100, 50, 200, 110), kRed);
    Drag(Qt::LeftButton, {196, 106}, {250, 150});
    const QImage screen = Screen();
    // Just outside the bottom-right grabber, which now starts at (242, 142), so the fill is seen.
    EXPECT_EQ(screen.pixel(240, 140), kRed);
    EXPECT_EQ(screen.pixel(252, 140), kWhite);
    EXPECT_EQ(box->Rect(), MakeRect(100, 50, 250, 150));
}

TEST_F(ObjectLayer, ADragCutOffByAChangeOfToolLeavesTheItemWhereTheDragBegan)
{
    // The viewer switches to its pan mode while Space is held; the
    // control's own auto-pan switches only the tool in effect.
    struct TCase
    {
        const char* Name;
        QPoint From, To;
        bool AutoPan;
    };
    const TCase cases[] = {
        {"moved, the mode changes", {150, 80}, {230, 130}, false},
        {"resized, the mode changes", {196, 106}, {260, 150}, false},
        {"moved, Space pans", {150, 80}, {230, 130}, true},
        {"resized, Space pans", {196, 106}, {260, 150}, true},
    };
    const TRect start = MakeRect(100, 50, 200, 110);
    // Needed for the two Space cases, in which the control pans while the key is held.
    Map->SetAutoPan(true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Layer->Objects().Clear();
        TBoxItem* box = AddBox(start, kRed);
        // The button goes down and stays down, so that the tool changes in the middle of the drag.
        QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, c.From);
        QTest::mouseMove(Map.get(), c.To);
        // Makes sure that the drag has taken effect. Otherwise the checks for the starting place
        // would prove nothing.
        ASSERT_NE(box->Rect(), start);
        if (c.AutoPan)
            QTest::keyPress(Map.get(), Qt::Key_Space);
        else
            Map->SetMode(mdPan);
        // The item must be back as soon as the tool changes, before the button is released.
        EXPECT_EQ(box->Rect(), start);
        EXPECT_FALSE(Layer->IsMouseDown());
        // The rest of the gesture reaches the map under the pan tool. It must neither take up the
        // old drag again nor pan the map, which the translation check below covers.
        QTest::mouseMove(Map.get(), c.To + QPoint(10, 10));
        QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, c.To + QPoint(10, 10));
        // Undoes the change of tool, so that the next case can drag again.
        if (c.AutoPan)
            QTest::keyRelease(Map.get(), Qt::Key_Space);
        else
            Map->SetMode(mdNone);
        EXPECT_EQ(box->Rect(), start);
        EXPECT_EQ(Map->Viewport()->Translation(), QPoint(0, 0));
        const QImage screen = Screen();
        EXPECT_EQ(screen.pixel(150, 100), kRed);   // where it began
        // Moved by (80, 50) the box would cover (180,100)-(280,160), and resized it would cover
        // (100,50)-(260,150). This pixel lies in both, while (205, 80) below lies in the resized
        // one alone.
        EXPECT_EQ(screen.pixel(255, 140), kWhite); // where the drag took it
        EXPECT_EQ(screen.pixel(205, 80), kWhite);
    }
}

TEST_F(ObjectLayer, AFixedAspectItemKeepsItsAspectAtTheCorners)
{
    auto* rose = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    rose->SetRect(MakeRect(10, 10, 110, 60)); // 2:1
    // Bottom-right corner to a point 40 lower: the height sets the width.
    Drag(Qt::LeftButton, {106, 56}, {150, 100});
    // The new height is 100 - 10 = 90, and at 2:1 the width becomes 180, so Right is 190 although
    // the pointer stopped at x 150.
    EXPECT_EQ(rose->Rect(), MakeRect(10, 10, 190, 100));
    // Mid-edge grabbers are not offered: a press there moves the item.
    Drag(Qt::LeftButton, {186, 55}, {196, 65});
    // The press was on the middle of the right edge, yet both edges moved by (10, 10) and the size
    // stayed 180 x 90.
    EXPECT_EQ(rose->Rect(), MakeRect(20, 20, 200, 110));
}

TEST_F(ObjectLayer, APressSelectsTheTopmostUnlockedItemUnderIt)
{
    TBoxItem* lower = AddBox(MakeRect(20, 20, 120, 120), kRed);
    TBoxItem* upper = AddBox(MakeRect(60, 60, 160, 160), kBlue);
    // Pressing and releasing at one point is a click: it selects without moving. (30, 30) lies in
    // the lower box alone.
    Drag(Qt::LeftButton, {30, 30}, {30, 30});
    EXPECT_TRUE(lower->IsSelected());
    // In the overlap the later item wins and the earlier one is deselected.
    Drag(Qt::LeftButton, {80, 80}, {80, 80});
    EXPECT_TRUE(upper->IsSelected());
    EXPECT_FALSE(lower->IsSelected());
    // A locked upper item lets the press through to the item below it.
    upper->SetLocked(true);
    Drag(Qt::LeftButton, {80, 80}, {80, 80});
    // Upper was selected when it was locked, and loses the selection because the press went to the
    // item below.
    EXPECT_FALSE(upper->IsSelected());
    EXPECT_TRUE(lower->IsSelected());
    // Where only the locked item is, nothing is selected.
    Drag(Qt::LeftButton, {150, 150}, {150, 150});
    // The press found no unlocked item, which also clears the selection of the lower box.
    EXPECT_EQ(Layer->SelectedObject(), nullptr);
    // Locked items are still selected by the host.
    Layer->SetSelectedObject(upper);
    EXPECT_TRUE(upper->IsSelected());
    EXPECT_FALSE(lower->IsSelected());
}

TEST_F(ObjectLayer, APressOnAGrabberOutsideTheRectangleDeselects)
{
    // 10 x 10 item: its grabbers lie on a 26 x 26 box, mostly outside it.
    TBoxItem* box = AddBox(MakeRect(40, 40, 50, 50), kRed);
    Layer->SetSelectedObject(box);
    // (62, 62) is inside the bottom-right grabber at (58,58)-(66,66) but outside the 10 x 10
    // rectangle. The press is matched against the rectangle, so it hits nothing.
    Drag(Qt::LeftButton, {62, 62}, {80, 80});
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(box->Rect(), MakeRect(40, 40, 50, 50));
}

TEST_F(ObjectLayer, ItemsKeepTheirAnchoredDistancesThroughAViewResize)
{
    struct TCase
    {
        TAnchors Anchors;
        // in a view of W x H = 300 x 200
        TRect Expected;
    };
    // In the 100 x 80 design view the item is 5 from the left, 7 from the top, 5 from the right
    // and 58 from the bottom, and measures 90 x 15. In a 300 x 200 view an anchored right edge
    // lands on 295 and an anchored bottom edge on 142. With both opposite sides anchored the item
    // stretches; with one it keeps its size; with neither it stays where it was.
    const TCase cases[] = {
        {akLeft | akTop, MakeRect(5, 7, 95, 22)},
        {akLeft | akRight | akBottom, MakeRect(5, 127, 295, 142)},
        {akRight | akTop, MakeRect(205, 7, 295, 22)},
        {akBottom, MakeRect(5, 127, 95, 142)},
        {akLeft | akTop | akRight | akBottom, MakeRect(5, 7, 295, 142)},
        {{}, MakeRect(5, 7, 95, 22)},
    };
    // Qt holds back the resize event of a hidden widget until it is shown, so the map has to be
    // visible for the items to follow at once.
    Map->show();
    for (const TCase& c : cases) {
        Layer->Objects().Clear();
        // Goes back to the starting size before the design size is set, so that the later resize
        // to 300 x 200 is the one that moves the item.
        Map->resize(360, 180);
        // The host places items against a design size of 100 x 80.
        Layer->SetPreviousViewSize({100, 80});
        auto* box = AddBox(MakeRect(5, 7, 95, 22), kRed);
        box->SetAnchors(c.Anchors);
        Map->resize(300, 200);
        const TRect& e = c.Expected;
        EXPECT_EQ(box->Rect(), e) << int(c.Anchors);
        const QImage screen = Screen();
        // The first and last filled pixels at two opposite corners, followed by one pixel just
        // outside each of the four edges, so that a shift of one pixel on any side shows.
        EXPECT_EQ(screen.pixel(e.Left, e.Top), kRed) << int(c.Anchors);
        EXPECT_EQ(screen.pixel(e.Right - 1, e.Bottom - 1), kRed) << int(c.Anchors);
        EXPECT_EQ(screen.pixel(e.Left - 1, e.Top), kWhite) << int(c.Anchors);
        EXPECT_EQ(screen.pixel(e.Right, e.Bottom - 1), kWhite) << int(c.Anchors);
        EXPECT_EQ(screen.pixel(e.Left, e.Top - 1), kWhite) << int(c.Anchors);
        EXPECT_EQ(screen.pixel(e.Left, e.Bottom), kWhite) << int(c.Anchors);
    }

    // The stretched one, alone on the map, as pixels, through a second resize.
    Layer->Objects().Clear();
    Layer->SetPreviousViewSize({100, 80});
    auto* box = AddBox(MakeRect(5, 7, 95, 22), kRed);
    box->SetAnchors(akLeft | akRight | akBottom);
    Map->resize(400, 250);
    // Right is 400 - 5 = 395 and Bottom is 250 - 58 = 192. The top is not anchored, so it follows
    // at the height of 15.
    EXPECT_EQ(box->Rect(), MakeRect(5, 177, 395, 192));
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(5, 177), kRed);
    EXPECT_EQ(screen.pixel(394, 191), kRed);
    EXPECT_EQ(screen.pixel(4, 177), kWhite);
    EXPECT_EQ(screen.pixel(395, 191), kWhite);
    EXPECT_EQ(screen.pixel(200, 176), kWhite);
    EXPECT_EQ(screen.pixel(200, 192), kWhite);
}

TEST_F(ObjectLayer, NewAnchorsAreMeasuredFromWhereTheItemIsNow)
{
    Map->show();
    TBoxItem* box = AddBox(MakeRect(10, 10, 30, 30), kRed);
    Map->resize(400, 200);
    // An item anchored left and top by default does not move when the view grows.
    EXPECT_EQ(box->Rect(), MakeRect(10, 10, 30, 30));
    // Anchored right now: it keeps its present distance (370) to the right.
    box->SetAnchors(akRight);
    // In the 400 x 200 view the distances are 400 - 30 = 370 to the right and 200 - 30 = 170 to
    // the bottom.
    EXPECT_EQ(box->AnchorData(), (TAnchorData{10, 10, 370, 170}));
    Map->resize(500, 200);
    // Right is 500 - 370 = 130 with the width of 20 kept. A distance left over from the 360 wide
    // starting view would be 330 and would put Right at 170.
    EXPECT_EQ(box->Rect(), MakeRect(110, 10, 130, 30));
}

TEST_F(ObjectLayer, ItemChangesAreReportedOnceForAnUpdate)
{
    auto* text = Layer->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(Layer));
    int changed = 0;
    const trv::TEventSubscription ObjectChangedSub =
        Layer->OnObjectChanged().Add([&](TObjectMapLayer*, TBaseObjectLayerItem* Item) {
            EXPECT_EQ(Item, text);
            ++changed;
        });
    text->SetText(QStringLiteral("a"));
    text->SetText(QStringLiteral("a")); // no change, no report
    EXPECT_EQ(changed, 1);
    // Between BeginUpdate and EndUpdate changes are gathered, so the three setters below lead to
    // one report, sent by EndUpdate.
    text->BeginUpdate();
    text->SetText(QStringLiteral("b"));
    text->SetFontSize(12);
    text->SetShowBorder(true);
    EXPECT_EQ(changed, 1);
    text->EndUpdate();
    EXPECT_EQ(changed, 2);
}

TEST_F(ObjectLayer, ListChangesAreReportedAndASubscriberMayChangeTheListMeanwhile)
{
    std::vector<QString> log;
    TBoxItem* a = AddBox(MakeRect(0, 0, 10, 10), kRed);
    TBoxItem* b = AddBox(MakeRect(0, 0, 10, 10), kBlue);
    // Declared ahead of the assignment because the lambda uses it to unsubscribe itself.
    trv::TEventSubscription once;
    // Removes itself and the other item while the removal of one is sent.
    once = Layer->OnObjectRemoved().Add([&](TObjectMapLayer* L, TBaseObjectLayerItem* Item) {
        log.push_back(Item == a ? "a" : "b");
        // The report is sent after the item has left the list.
        EXPECT_FALSE(L->Objects().Contains(Item));
        L->OnObjectRemoved().Remove(once);
        L->Objects().Remove(b);
    });
    const trv::TEventSubscription ObjectRemovedSub = Layer->OnObjectRemoved().Add(
        [&](TObjectMapLayer*, TBaseObjectLayerItem* Item) { log.push_back(Item == a ? "A" : "B"); });
    Layer->Objects().Remove(a);
    EXPECT_TRUE(Layer->Objects().IsEmpty());
    // Removing a calls the first subscriber, which logs "a", unsubscribes and removes b. That
    // inner removal reaches the second subscriber alone and logs "B". Then the outer report goes
    // on to the second subscriber, which logs "A".
    EXPECT_EQ(log, (std::vector<QString>{"a", "B", "A"}));
}

TEST_F(ObjectLayer, ASubscriberErrorReachesTheSenderAndStopsTheRest)
{
    bool second = false;
    const trv::TEventSubscription ObjectAddedSub = Layer->OnObjectAdded().Add(
        [](TObjectMapLayer*, TBaseObjectLayerItem*) { throw EInvalidOperation(QStringLiteral("no room")); });
    const trv::TEventSubscription ObjectAddedSub2 =
        Layer->OnObjectAdded().Add([&](TObjectMapLayer*, TBaseObjectLayerItem*) { second = true; });
    // The exception passes out through the call that added the item, and subscribers later in the
    // list are not called.
    EXPECT_EQ(trvtest::MessageOf([&] { AddBox(MakeRect(0, 0, 10, 10), kRed); }), "no room");
    EXPECT_FALSE(second);
    // The item entered the list before the report.
    EXPECT_EQ(Layer->Objects().Count(), 1);
}

TEST_F(ObjectLayer, AnItemThatFailsToPaintLeavesTheOthersDrawn)
{
    AddBox(MakeRect(10, 10, 50, 50), kRed);
    AddBox(MakeRect(60, 10, 100, 50), kBlue, true);
    AddBox(MakeRect(110, 10, 150, 50), kRed);
    // The middle box throws while painting. The error must stay with that item: its place remains
    // white and the box after it is still drawn.
    const QImage painted = Painted();
    EXPECT_EQ(painted.pixel(30, 30), kRed);
    EXPECT_EQ(painted.pixel(80, 30), kWhite);
    EXPECT_EQ(painted.pixel(130, 30), kRed);
}

TEST_F(ObjectLayer, LeavingTheManagerEmptiesTheLayerWithReports)
{
    AddBox(MakeRect(0, 0, 10, 10), kRed);
    AddBox(MakeRect(0, 0, 10, 10), kRed);
    int removed = 0;
    const trv::TEventSubscription ObjectRemovedSub =
        Layer->OnObjectRemoved().Add([&](TObjectMapLayer*, TBaseObjectLayerItem*) { ++removed; });
    // The old layer leaves its manager along with the map and reports each of its two items as
    // removed. The map then has a new object layer that the old manager does not know.
    Map->SetLayerManager(TLayerManagerFactory::GetObject());
    EXPECT_EQ(removed, 2);
    EXPECT_NE(Map->SpecialObjectLayer(), nullptr);
    EXPECT_FALSE(Manager->GetSpecialLayers().Contains(Map->SpecialObjectLayer()));
}

TEST_F(ObjectLayer, ARectangleIsAGreyFramedBoxWithItsGrabbersFromTheStart)
{
    auto* rect = Layer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(Layer));
    EXPECT_EQ(rect->GetObjectType(), "Rectangle");
    EXPECT_EQ(rect->GetObjectClassType(), "RECTANGLE");
    EXPECT_EQ(rect->Rect(), MakeRect(0, 0, 100, 100));
    // The grabbers are in place before any SetRect call or painting.
    EXPECT_EQ(rect->GrabberRects().BottomRight, MakeRect(92, 92, 100, 100));
    // Measured in the fixture's 360 x 180 view: 360 - 100 = 260 to the right and 180 - 100 = 80 to
    // the bottom.
    EXPECT_EQ(rect->AnchorData(), (TAnchorData{0, 0, 260, 80}));
    rect->SetRect(MakeRect(20, 30, 70, 60));
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(45, 45), kGrey);
    EXPECT_EQ(screen.pixel(20, 45), kBlack);
    // The frame is drawn on Right and Bottom themselves, so this item reaches one pixel further
    // than the plain test box. White starts at y 61.
    EXPECT_EQ(screen.pixel(70, 45), kBlack);
    EXPECT_EQ(screen.pixel(45, 30), kBlack);
    EXPECT_EQ(screen.pixel(45, 60), kBlack);
    EXPECT_EQ(screen.pixel(45, 61), kWhite);
    // Selected through a click, its grabbers show.
    Drag(Qt::LeftButton, {45, 45}, {45, 45});
    // The inside of the bottom-right grabber, which covers (62,52)-(70,60).
    EXPECT_EQ(Screen().pixel(67, 57), kWhite);
}

TEST_F(ObjectLayer, ATextBoxIsListedByItsTextCutAfter27Characters)
{
    struct TCase
    {
        QString Text;
        QString Listed;
    };
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    // The whole entry is at most 30 characters long. "Text: " takes 6, so 24 characters fit
    // exactly; with 25 the entry would have 31, so it is cut to 27 and "..." brings it back to 30.
    const TCase cases[] = {
        {QString(), QStringLiteral("Text: ")},
        {QStringLiteral("Wellington"), QStringLiteral("Text: Wellington")},
        {forty.left(24), QStringLiteral("Text: ") + forty.left(24)}, // exactly 30
        {forty.left(25), QStringLiteral("Text: ") + forty.left(21) + QStringLiteral("...")},
        {forty, QStringLiteral("Text: ") + forty.left(21) + QStringLiteral("...")},
    };
    for (const TCase& c : cases) {
        TTextBoxObjectLayerItem text(Layer, c.Text, QStringLiteral("Arial"), 10, clBlack, {}, taLeftJustify);
        EXPECT_EQ(text.GetObjectType(), c.Listed);
    }
}

TEST_F(ObjectLayer, ATextBoxWrapsItsTextAndAlignsItInsideItsRectangle)
{
    for (TAlignment align : {taLeftJustify, taCenter, taRightJustify}) {
        Layer->Objects().Clear();
        auto* text = Layer->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(
            Layer, QStringLiteral("MMM MMM"), QStringLiteral("Arial"), 12, clRed, TFontStyles(), align));
        text->SetRect(MakeRect(20, 20, 220, 120));
        const QFontMetrics metrics(text->PaintFont());
        const int word = metrics.horizontalAdvance(QStringLiteral("MMM MMM"));
        // The text must fit on one line of the 200 pixel wide box, or the slots worked out below
        // would not apply.
        ASSERT_LT(word, 200);
        // Where the line should start: at the left edge, with half of the free width before it, or
        // so that it ends at 220.
        const int left = align == taLeftJustify ? 20 : align == taCenter ? 20 + (200 - word) / 2 : 220 - word;
        const QImage screen = Screen();
        int minX = 1000, maxX = -1, maxY = -1;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (qRed(screen.pixel(x, y)) > 200 && qGreen(screen.pixel(x, y)) < 100) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
        // The text lies in its slot (a pixel of slack for the glyphs' bearings).
        EXPECT_GE(minX, left - 1) << int(align);
        EXPECT_LE(maxX, left + word + 1) << int(align);
        // The text starts at the top of the box and takes up one line.
        EXPECT_LT(maxY, 20 + metrics.height() + 1) << int(align);
    }
    // Too long for one line: it wraps onto a second line within the box.
    Layer->Objects().Clear();
    auto* text = Layer->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(
        Layer, QStringLiteral("MMM MMM"), QStringLiteral("Arial"), 12, clRed, TFontStyles(), taLeftJustify));
    const QFontMetrics metrics(text->PaintFont());
    // Wide enough for one "MMM" with 4 pixels to spare but not for both words, so the line has to
    // break at the space.
    text->SetRect(MakeRect(20, 20, 20 + metrics.horizontalAdvance(QStringLiteral("MMM")) + 4, 120));
    const QImage screen = Screen();
    bool secondLine = false;
    // Looks for red in the band of the second line, from one to two line spacings below the top of
    // the box.
    for (int x = 20; x < text->Rect().Right; ++x)
        for (int y = 20 + metrics.lineSpacing(); y < 20 + 2 * metrics.lineSpacing(); ++y)
            if (qRed(screen.pixel(x, y)) > 200 && qGreen(screen.pixel(x, y)) < 100)
                secondLine = true;
    EXPECT_TRUE(secondLine);
}

TEST_F(ObjectLayer, ACompassRoseRedrawsItsCacheOnlyForANewSize)
{
    auto* rose = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    EXPECT_EQ(rose->GetObjectType(), "Compass rose");
    EXPECT_EQ(rose->GetObjectClassType(), "COMPASSROSE");
    ASSERT_EQ(rose->Cache().size(), QSize(256, 256));
    // The rose has already been drawn by now, so redraws are counted from this value.
    const int drawn = rose->Redraws();
    rose->SetRect(MakeRect(0, 0, 128, 128));
    EXPECT_EQ(rose->Redraws(), drawn + 1);
    EXPECT_EQ(rose->Cache().size(), QSize(128, 128));
    rose->SetRect(MakeRect(0, 0, 128, 128));
    rose->SetRect(MakeRect(10, 10, 138, 138)); // moved, same size
    // The same rectangle again, and a move that keeps 128 x 128, can both use the cached image.
    EXPECT_EQ(rose->Redraws(), drawn + 1);

    // The north triangles: dark on the left of the needle, light on the right,
    // at 3/8 of the height (design y 192 of 512).
    rose->SetDarkColor(0xFF0000FF);
    rose->SetLightColor(0xFF00FF00);
    // The design is rebuilt with the new colours first and then drawn into the cache; in the other
    // order the cache would be drawn from the old design.
    rose->ReCreateCompassRoseVector();
    rose->ReDrawCompassRose();
    const QImage screen = Screen();
    // The rose starts at (10, 10) and is 128 wide, so its centre line is at offset 64. Offsets 60
    // and 68 lie just to the left and right of it.
    EXPECT_EQ(screen.pixel(10 + 60, 10 + 48), 0xFF0000FF);
    EXPECT_EQ(screen.pixel(10 + 68, 10 + 48), 0xFF00FF00);
    EXPECT_EQ(screen.pixel(10 + 2, 10 + 2), kWhite); // the corners stay clear
}

TEST_F(ObjectLayer, NewTextBoxesStartFromTranslucentWhiteOptions)
{
    TGeneralOptions options;
    // Set to another colour first, so that the next check shows the default overwriting it.
    options.SetBgColor(0xFF123456);
    TTextBoxObjectLayerItem::SetDefaultGeneralOptions(options);
    EXPECT_EQ(options.BgColor(), 0xC8FFFFFFu);

    TRectangleObjectTypeItem rect(Layer);
    options.SetShowBg(false);
    options.SetLockObject(true);
    options.SetShowBorder(true);
    options.SetBorderColor(0xFF00FF00);
    options.SetIsVisible(false);
    options.UpdateObject(rect);
    // A fresh set of options, so that the values checked below must have travelled through the
    // rectangle.
    TGeneralOptions read;
    read.UpdateOptions(rect);
    EXPECT_FALSE(read.ShowBg());
    EXPECT_TRUE(read.LockObject());
    // The background colour is carried over even though showing the background is switched off.
    EXPECT_EQ(read.BgColor(), 0xC8FFFFFFu);
    EXPECT_TRUE(read.ShowBorder());
    EXPECT_EQ(read.BorderColor(), 0xFF00FF00u);
    EXPECT_FALSE(read.IsVisible());
}

TEST_F(ObjectLayer, ALegendIsListedAndSizedByItsLayerAndOrientation)
{
    auto* raster = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    raster->SetLayerName(QStringLiteral("Rain"));
    TLegendObjectLayerItem vertical(Layer, raster, loVertical);
    EXPECT_EQ(vertical.Rect(), MakeRect(0, 0, 150, 500));
    EXPECT_EQ(vertical.GetObjectType(), "Legend: Rain");
    EXPECT_EQ(vertical.GetObjectClassType(), "LEGEND");
    TLegendObjectLayerItem horizontal(Layer, raster, loHorizontal);
    EXPECT_EQ(horizontal.Rect(), MakeRect(0, 0, 500, 150));
    TLegendObjectLayerItem unbound(Layer);
    // Without a layer the legend starts as a 150 square, although its orientation reads as
    // horizontal.
    EXPECT_EQ(unbound.Rect(), MakeRect(0, 0, 150, 150));
    EXPECT_EQ(unbound.GetObjectType(), "Legend: ");
    EXPECT_EQ(unbound.Orientation(), loHorizontal);

    TGeneralOptions options;
    // Both options are set against the legend defaults, so that the call has to change each of
    // them.
    options.SetShowBg(false);
    options.SetBgColor(0xFF000000);
    TLegendObjectLayerItem::SetDefaultGeneralOptions(options);
    EXPECT_TRUE(options.ShowBg());
    EXPECT_EQ(options.BgColor(), 0xC8FFFFFFu);
}

TEST_F(ObjectLayer, ALegendDrawsItsLayersCalculatorOrSaysWhyNot)
{
    auto* raster = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    auto* legend =
        Layer->Objects().Add(std::make_unique<TLegendObjectLayerItem>(Layer, raster, loHorizontal));
    legend->SetRect(MakeRect(10, 10, 210, 80));
    // The rectangle is 200 x 70 and the content is inset by 5 on each side, which leaves 190 x 60.
    // Content point (x, y) therefore appears on the screen at (15 + x, 15 + y).
    const QSize content(190, 60);
    const QFont font = LegendFont(legend->FontName(), legend->FontSize());
    const QFontMetrics metrics(font);
    // The place a message must take up when it is centred in the content, with 2 pixels of slack
    // on each side.
    auto centredText = [&](const QString& Text) {
        const int w = metrics.horizontalAdvance(Text);
        return QRect((content.width() - w) / 2 - 2, (content.height() - metrics.height()) / 2 - 2, w + 4,
                     metrics.height() + 4);
    };

    // A plain gradient: the bar from the left, red at the minimum.
    raster->SetColorCalc(ObjectRedToBlue());
    QImage screen = Screen();
    // Sampled just inside both ends of the bar. The colours there are close to pure red and blue
    // but not exact, hence the limits of 240 and 15.
    const QRgb low = screen.pixel(15 + 2, 15 + 15), high = screen.pixel(15 + 186, 15 + 15);
    EXPECT_TRUE(qRed(low) > 240 && qBlue(low) < 15) << std::hex << low;
    EXPECT_TRUE(qBlue(high) > 240 && qRed(high) < 15) << std::hex << high;

    // Its marks are drawn on the bar: a green circle at the middle value.
    auto marks = std::make_shared<TGradientLegendMarkArray>(1);
    (*marks)[0].Value = 5;
    (*marks)[0].FillColor = 0xFF00FF00u;
    (*marks)[0].StrokeColor = 0xFF000000u;
    legend->SetGradientLegendMarks(marks);
    const QImage marked = legend->RenderContent(content);
    // Value 5 on a scale of 0 to 10 falls near the middle of the 190 pixel wide content, at about
    // x 95, so columns 80 to 109 are searched. A red to blue gradient holds no pure green.
    bool markSeen = false;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 80; x < 110; ++x)
            markSeen = markSeen || marked.pixel(x, y) == 0xFF00FF00u;
    EXPECT_TRUE(markSeen);
    // Taken away again because the colour class below uses the same green, and a mark left on
    // would satisfy that search.
    legend->SetGradientLegendMarks(nullptr);

    // Colour classes: the first box in the class colour.
    raster->SetColorCalc(TColorClassCalculatorFactory::GetObject(
        TColorClassArray{TColorClass(QStringLiteral("a"), 0, 5, 0xFF00FF00u)}));
    const QImage classes = legend->RenderContent(content);
    bool classColour = false;
    for (int y = 0; y < classes.height(); ++y)
        for (int x = 0; x < classes.width(); ++x)
            classColour = classColour || classes.pixel(x, y) == 0xFF00FF00u;
    EXPECT_TRUE(classColour);

    // A multipart gradient has no legend view here.
    raster->SetColorCalc(std::make_shared<TMultipartGradientColorCalculator>(0.0f, 10.0f));
    const QRect none = DarkBox(legend->RenderContent(content));
    // Tells a blank picture, where no message was drawn, from one with its text in the wrong
    // place.
    ASSERT_FALSE(none.isEmpty());
    EXPECT_TRUE(centredText(QStringLiteral("No view for legend")).contains(none));

    // A painter that fails gives the error text instead.
    raster->SetColorCalc(TColorClassCalculatorFactory::GetObject(
        TColorClassArray{TColorClass(QStringLiteral("a"), 0, 5, 0xFF00FF00u)}));
    // The filter is called while the legend is painted, so this exception is thrown in the middle
    // of painting. RenderContent must still return a picture.
    legend->SetPalettePainterFilterCallback([](int, const TPaletteValueColorItem&) -> bool {
        throw EInvalidOperation(QStringLiteral("filter"));
    });
    const QRect error = DarkBox(legend->RenderContent(content));
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(centredText(QStringLiteral("Error displaying legend")).contains(error));
    // The error text is wider than the other message and sticks out of that one's slot. This shows
    // that the wording has changed and not just that some text is centred.
    EXPECT_FALSE(centredText(QStringLiteral("No view for legend")).contains(error));
}

TEST_F(ObjectLayer, ACalculatorChangeRepaintsTheLegend)
{
    auto* raster = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    Layer->Objects().Add(std::make_unique<TLegendObjectLayerItem>(Layer, raster, loVertical));
    int invalidated = 0;
    // Subscribed after the legend was added, so that adding it is not counted.
    const trv::TEventSubscription InvalidatedSub =
        Layer->OnInvalidated().Add([&](TBaseMapLayer*) { ++invalidated; });
    raster->SetColorCalc(ObjectRedToBlue());
    // At least one repaint is required; how many is left open.
    EXPECT_GE(invalidated, 1);
}

TEST_F(ObjectLayer, ALegendUnbindsItselfWhenItsLayerLeavesOrIsFreed)
{
    auto* raster = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    raster->SetColorCalc(ObjectRedToBlue());
    auto* legend = Layer->Objects().Add(std::make_unique<TLegendObjectLayerItem>(Layer, raster, loVertical));
    int changed = 0;
    const trv::TEventSubscription ObjectChangedSub =
        Layer->OnObjectChanged().Add([&](TObjectMapLayer*, TBaseObjectLayerItem*) { ++changed; });
    Manager->GetLayers().Remove(raster);
    // The legend must let go of the layer by itself when the layer leaves the manager. Its list
    // name loses the layer's name, and the change is reported once.
    EXPECT_EQ(legend->LegendLayer(), nullptr);
    EXPECT_EQ(legend->GetObjectType(), "Legend: ");
    EXPECT_EQ(changed, 1);
    Painted(); // draws "No view for legend", touching nothing freed

    // A layer outside any manager, freed while bound.
    auto loose = std::make_unique<TPlainRaster>(Manager);
    legend->SetLegendLayer(loose.get());
    EXPECT_EQ(legend->LegendLayer(), loose.get());
    // This layer is not in the manager's list, so no removal can tell the legend about it. The
    // legend has to learn of it from the destruction of the layer.
    loose.reset();
    EXPECT_EQ(legend->LegendLayer(), nullptr);
    Painted();
    // Rebinding and freeing the legend first leaves the layer's list clean.
    auto* again = Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    // The layer may have subscribers of its own, so the legend's is measured as a difference of
    // one.
    const int subscribers = again->OnLegendComponentChanged().Count();
    legend->SetLegendLayer(again);
    EXPECT_EQ(again->OnLegendComponentChanged().Count(), subscribers + 1);
    // Frees the legend, so its pointer must not be used after this.
    Layer->Objects().Remove(legend);
    EXPECT_EQ(again->OnLegendComponentChanged().Count(), subscribers);
    // Sends the event once more; a subscription left behind by the freed legend would be called
    // here.
    again->SetColorCalc(ObjectRedToBlue());
}

TEST_F(ObjectLayer, AShapeKeyListsTheShapeLayersInTheirColours)
{
    Manager->GetLayers().Add(std::make_unique<TPlainShapes>(Manager, QStringLiteral("Rivers"), 0xFF0000FFu));
    Manager->GetLayers().Add(std::make_unique<TPlainRaster>(Manager));
    auto* roads = Manager->GetLayers().Add(
        std::make_unique<TPlainShapes>(Manager, QStringLiteral("Roads"), 0xFFFF0000u));
    auto* key = Layer->Objects().Add(std::make_unique<TShapeLegendObjectLayerItem>(Layer));
    EXPECT_EQ(key->GetObjectType(), "Shape key");
    EXPECT_EQ(key->GetObjectClassType(), "SHAPELEGEND");
    key->SetRect(MakeRect(20, 20, 220, 120));
    // The raster layer added between the two shape layers is left out.
    EXPECT_EQ(key->ListedLayers().size(), 2u);

    // The key's content is its 200 x 100 rectangle less 10 on each side. Font metrics depend on
    // the resolution of the device, so the row height is measured on an image and not on the
    // screen.
    QImage probe(180, 80, QImage::Format_ARGB32);
    const int h = QFontMetrics(TShapeLegendObjectLayerItem::KeyFont(), &probe).height();
    const int row = h + 4;
    const QImage screen = Screen();
    // Lines from x 0 to 50 across the middle of rows 1 and 2, inside the
    // translucent white box, drawn at the rectangle's top-left + (10, 10).
    EXPECT_EQ(screen.pixel(30 + 25, 30 + row + row / 2), 0xFF0000FFu);
    // The layers keep their order in the manager. Row 0 is not a layer row, so Rivers is on row 1
    // and Roads on row 2.
    EXPECT_EQ(screen.pixel(30 + 25, 30 + 2 * row + row / 2), 0xFFFF0000u);
    // Two pixels past the end of the line at x 50.
    EXPECT_EQ(screen.pixel(30 + 52, 30 + row + row / 2), kWhite);

    // Only chosen layers when ShowAll is off; none gives the bare box.
    key->SetShowAll(false);
    key->Layers().push_back(roads);
    ASSERT_EQ(key->ListedLayers().size(), 1u);
    // Now that Roads is the one listed layer, it moves up to row 1, where Rivers was.
    EXPECT_EQ(Screen().pixel(30 + 25, 30 + row + row / 2), 0xFFFF0000u);
    key->Layers().clear();
    // The frames of the grabbers are black and would count as dark pixels in the check below.
    Layer->SetSelectedObject(nullptr);
    const QImage bare = Painted();
    EXPECT_TRUE(DarkBox(bare.copy(20, 20, 200, 100)).isEmpty());
    // Translucent white over the white map stays white.
    EXPECT_EQ(bare.pixel(100, 60), kWhite);

    // 20 pixels wide: only the base painting, no white box and no marks.
    key->SetShowAll(true);
    // With an inset of 10 on each side, a width of 20 leaves nothing to draw the key in.
    key->SetRect(MakeRect(20, 20, 40, 120));
    key->SetShowBackground(true);
    // An opaque green shows the base background plainly; the key's translucent white box on top
    // would change the colour.
    key->SetBackgroundColor(0xFF00FF00u);
    // Selected on purpose: the corner pixel checked below would be black if the selection were
    // drawn.
    Layer->SetSelectedObject(key);
    const QImage narrow = Painted();
    EXPECT_EQ(narrow.pixel(30, 60), 0xFF00FF00u);
    EXPECT_EQ(narrow.pixel(20, 20), 0xFF00FF00u); // no selection outline
}
