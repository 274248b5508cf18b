/*
 * Checks the selection and ruler layers both by their state and events and by the pixels they
 * paint. The tests share a fixture whose lat/lon view puts longitude L and latitude B at pixel (L
 * + 180, 90 - B), so expected pixels can be worked out by hand. A test builds a layer on the
 * fixture's manager, changes it through its own calls while handlers record events, and may then
 * paint it onto a fresh white image. Painting reflects the layer's state at that moment, so the
 * calls made before PaintLayer decide what the image shows.
 */
#include "gpnLayerManager.h"
#include "gpnRulersMapLayer.h"
#include "gpnSelectionMapLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include "TestSupport.h"
#include "trvExceptions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

using namespace gpn;
using namespace trv;

namespace {

class ToolLayers : public ::testing::Test
{
protected:
    // No scale is set here, so the pixel expectations below rely on the viewport starting at one
    // pixel per degree.
    ToolLayers() : World(TLatLonWorldSystemFactory::GetObject()), Viewport(&World)
    {
        Viewport.SetViewSize({360, 180});
        Viewport.SetTranslation({0, 0});
    }

    QImage PaintLayer(TBaseMapLayer& Layer)
    {
        QImage image(360, 180, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; the tests read 0xFFFFFFFF as "nothing painted
        // here".
        image.fill(Qt::white);
        QPainter painter(&image);
        Layer.Paint(World, Viewport, painter);
        return image;
    }

    ILayerManagerPtr Manager = TLayerManagerFactory::GetObject();
    // Must stay above Viewport: members are built in declaration order and Viewport is given
    // World's address.
    TWorld World;
    TWorldViewport Viewport;
};

} // namespace

TEST_F(ToolLayers, SelectionStartsAtAPointAndAdjustsOnlyItsEndCorner)
{
    TSelectionMapLayer selection(Manager);
    EXPECT_FALSE(selection.Enabled());
    EXPECT_FALSE(selection.GetShowsInLayersList());
    EXPECT_EQ(selection.GetLayerTypeName(), "Selection");
    int invalidated = 0;
    const trv::TEventSubscription InvalidatedSub =
        selection.OnInvalidated().Add([&](TBaseMapLayer*) { ++invalidated; });

    selection.StartSelection(TMapPoint(5, 6));
    EXPECT_TRUE(selection.Enabled());
    EXPECT_TRUE(selection.SelectedRect().Equals(TMapArea(5, 6, 5, 6)));
    // Starting both enables the layer and sets two corners, yet listeners hear of it once.
    EXPECT_EQ(invalidated, 1);

    selection.Adjust(TMapPoint(-5, -6));
    EXPECT_TRUE(selection.TopLeft().Equals(TMapPoint(5, 6)));
    EXPECT_TRUE(selection.SelectedRect().Equals(TMapArea(5, 6, -5, -6)));
    EXPECT_EQ(invalidated, 2);
    // Neither call changes anything, the corner being the same and the layer already enabled, so
    // the count must stay at 2.
    selection.Adjust(TMapPoint(-5, -6));
    selection.SetEnabled(true);
    EXPECT_EQ(invalidated, 2);

    // Dragged right to left and upwards: the pixel rectangle is still ordered.
    const TMapArea pixels = Viewport.GetRect(selection.SelectedRect());
    EXPECT_LE(pixels.Left, pixels.Right);
    EXPECT_LE(pixels.Top, pixels.Bottom);
    // The left pixel edge comes from the dragged corner, -5 + 180 = 175, but the top one from the
    // starting corner, 90 - 6 = 84.
    EXPECT_EQ(pixels.ToRect().Left, 175);
    EXPECT_EQ(pixels.ToRect().Top, 84);
}

TEST_F(ToolLayers, SelectionDrawsADottedFrameOnlyWhileEnabled)
{
    TSelectionMapLayer selection(Manager);
    selection.StartSelection(TMapPoint(-20, 20));
    selection.Adjust(TMapPoint(20, -20));
    selection.SetEnabled(false);
    const QImage off = PaintLayer(selection);
    EXPECT_EQ(off.pixel(160, 70), 0xFFFFFFFFu);

    selection.SetEnabled(true);
    const QImage on = PaintLayer(selection);
    // Frame from pixel (160, 70) to (200, 110); inside untouched.
    int black = 0;
    for (int x = 160; x <= 200; ++x) {
        black += on.pixel(x, 70) == 0xFF000000u;
        black += on.pixel(x, 110) == 0xFF000000u;
    }
    for (int y = 70; y <= 110; ++y) {
        black += on.pixel(160, y) == 0xFF000000u;
        black += on.pixel(200, y) == 0xFF000000u;
    }
    // The loops take 4 * 41 = 164 samples, counting the corners twice. A solid frame would give
    // 164 and a missing one 0; a dotted one lands near half, and the bounds leave room for where
    // the dots fall.
    EXPECT_GT(black, 60);
    EXPECT_LT(black, 100);
    EXPECT_EQ(on.pixel(180, 90), 0xFFFFFFFFu);
    EXPECT_EQ(on.pixel(159, 90), 0xFFFFFFFFu);
}

TEST_F(ToolLayers, ConfirmingPlacingAppendsACyanRulerOfThePlacingKind)
{
    TRulerMapLayer rulers(Manager);
    EXPECT_EQ(rulers.GetLayerTypeName(), "Rulers");
    std::vector<TRulerItem*> added;
    const trv::TEventSubscription RulerAddedSub =
        rulers.OnRulerAdded().Add([&](QObject* Sender, TRulerItem* Item) {
            EXPECT_EQ(Sender, &rulers);
            added.push_back(Item);
        });

    // With no placing under way the value is dropped, so PlacingValue stays 0.
    rulers.SetPlacingValue(3);
    EXPECT_EQ(rulers.PlacingValue(), 0.0L);

    rulers.StartPlacing(pmVertical, 12.5);
    EXPECT_TRUE(rulers.IsPlacing());
    TRulerItem* item = rulers.ConfirmPlacing();
    EXPECT_FALSE(rulers.IsPlacing());
    ASSERT_EQ(rulers.VRulers().size(), 1u);
    EXPECT_TRUE(rulers.HRulers().empty());
    EXPECT_EQ(rulers.VRulers()[0].get(), item);
    EXPECT_EQ(item->Location, 12.5L);
    EXPECT_EQ(item->Color, 0xFF00FFFFu);
    EXPECT_EQ(item->Orientation, roVertical);
    EXPECT_EQ(added, std::vector<TRulerItem*>{item});

    rulers.StartPlacing(pmHorizontal, 1);
    rulers.SetPlacingValue(7);
    rulers.CancelPlacing();
    EXPECT_FALSE(rulers.IsPlacing());
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(ToolLayers, RulersAreAddedToTheListOfTheirKindAndRemovedWithAnEvent)
{
    TRulerMapLayer rulers(Manager);
    std::vector<long double> removed;
    // The handler reads the item, so it must still be alive when the event fires. The location is
    // copied out because the test does not touch the item after Delete.
    const trv::TEventSubscription RulerRemovedSub =
        rulers.OnRulerRemoved().Add([&](QObject*, TRulerItem* Item) { removed.push_back(Item->Location); });

    auto h = std::make_unique<TRulerItem>();
    h->Orientation = roHorizontal;
    h->Location = 40;
    TRulerItem* hItem = rulers.Add(std::move(h));
    ASSERT_EQ(rulers.HRulers().size(), 1u);
    EXPECT_TRUE(rulers.VRulers().empty());

    rulers.Delete(hItem);
    EXPECT_TRUE(rulers.HRulers().empty());
    EXPECT_EQ(removed, std::vector<long double>{40});
    // Deleting an item no list holds changes nothing.
    TRulerItem stranger;
    rulers.Delete(&stranger);
    EXPECT_EQ(removed.size(), 1u);

    EXPECT_TRUE(trvtest::ThrowsWithMessage<EExArgumentNilException>([&] { rulers.Add(nullptr); }, "Item"));
}

TEST_F(ToolLayers, RulersAreLinesAcrossTheWholeViewHorizontalKindFirst)
{
    TRulerMapLayer rulers(Manager);
    // Nothing to draw: nothing drawn.
    EXPECT_EQ(PaintLayer(rulers).pixel(180, 90), 0xFFFFFFFFu);

    // The kind names the axis Location is measured on, not the way the line runs: a roHorizontal
    // ruler fixes X and is drawn as a column, a roVertical one fixes Y and is drawn as a row.
    auto across = std::make_unique<TRulerItem>();
    across->Orientation = roHorizontal;
    across->Location = 10; // map X 10: pixel column 190
    across->Color = 0xFFFF0000;
    rulers.Add(std::move(across));
    auto along = std::make_unique<TRulerItem>();
    along->Orientation = roVertical;
    along->Location = -30; // map Y -30: pixel row 120
    along->Color = 0xFF0000FF;
    rulers.Add(std::move(along));
    // Never confirmed, so it is in neither list, yet it is painted, in the same cyan that a
    // confirmed ruler gets.
    rulers.StartPlacing(pmVertical, 45); // row 45

    const QImage image = PaintLayer(rulers);
    EXPECT_EQ(image.pixel(190, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(190, 179), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(191, 10), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(0, 120), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(359, 120), 0xFF0000FFu);
    // Vertical-kind rulers are drawn over horizontal-kind ones.
    EXPECT_EQ(image.pixel(190, 120), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(10, 45), 0xFF00FFFFu);
    EXPECT_EQ(image.pixel(10, 46), 0xFFFFFFFFu);
}
