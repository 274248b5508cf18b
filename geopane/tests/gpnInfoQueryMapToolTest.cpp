/*
 * Simulated mouse clicks on a map control become query points, and the outcome is read back from
 * the layer's point list, its added event, grabbed pixels and a saved map document. A click counts
 * only once the control is in mdInfoQuery mode, and only while its manager still lists the special
 * query layer. The control and the manager hand out the same layer object, so the tests compare
 * pointers. Pixel positions are plain literals, which works because the fixture sets the
 * translation to zero before any click.
 */
#include "gpnInfoQueryMapTool.h"
#include "MapControlFixture.h"

#include "gpnInfoQueryPointsLayer.h"
#include "gpnLayerFactory.h"
#include "gpnMapDoc.h"
#include "gpnMapDocLayerPersist.h"

#include <QTemporaryDir>

using namespace gpn;
using namespace gpntest;

namespace {

// The query-point layer as the manager lists it: the one the control made.
TInfoQueryPointLayer* QueryLayer(const ILayerManagerPtr& Manager)
{
    // A layer of another class comes out of the cast as null, just as a null from the manager
    // does, so one null check covers both.
    return dynamic_cast<TInfoQueryPointLayer*>(Manager->GetSpecialLayerWithType("InfoQueryPointLayer"));
}

// A marker's tip is on its point and its body above it: a pixel 12 rows up
// lies well inside the fill, one 3 rows down is outside the marker.
void ExpectMarker(const QImage& Image, QPoint Tip, QRgb Colour)
{
    // Image rows grow downwards, so a tip at (100, 100) is probed at (100, 88) for the fill and at
    // (100, 103) for the background.
    EXPECT_EQ(Image.pixel(Tip - QPoint(0, 12)), Colour) << Tip.x() << "," << Tip.y();
    EXPECT_EQ(Image.pixel(Tip + QPoint(0, 3)), kWhite) << Tip.x() << "," << Tip.y();
}

class InfoQueryMapToolTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        MapControlTest::SetUp();
        Map->CreateWorldAndViewport(TLatLonWorldSystemFactory::GetObject());
        // The viewport is fetched after CreateWorldAndViewport has run, and the later tests rely
        // on this translation when they name pixels.
        Map->Viewport()->SetTranslation({0, 0});
    }
    void Click(QPoint At, Qt::MouseButton Button = Qt::LeftButton)
    {
        QTest::mousePress(Map.get(), Button, Qt::NoModifier, At);
        QTest::mouseRelease(Map.get(), Button, Qt::NoModifier, At);
    }
};

} // namespace

TEST_F(InfoQueryMapToolTest, AClickInInfoQueryModeMarksAQueryPointThere)
{
    TInfoQueryPointLayer* layer = QueryLayer(Manager);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Map->SpecialInfoQueryPointsLayer(), layer);
    EXPECT_TRUE(layer->Flags().Contains(lfSpecial));
    std::vector<TInfoQueryPoint*> added;
    // Declared after the vector that its handler fills, so the subscription is destroyed before
    // the vector.
    const trv::TEventSubscription AddedSub =
        layer->OnAdded().Add([&](TInfoQueryPointLayer*, TInfoQueryPoint* P) { added.push_back(P); });

    // Other modes and other buttons place nothing.
    Click({100, 100});
    Map->SetMode(mdInfoQuery);
    EXPECT_EQ(Map->cursor().shape(), Qt::ArrowCursor);
    Click({100, 100}, Qt::RightButton);
    // One check covers both refusals: the left click made before the mode was set and the right
    // click made after it.
    EXPECT_TRUE(added.empty());

    const QImage before = Screen();
    // Read after the grab above, so a composite built for that first picture is already counted
    // and the later comparison covers only the drawing of the points.
    const int builds = Map->CompositeBuilds();
    Click({100, 100});
    // The press is not held: a drag afterwards moves nothing and adds nothing.
    QTest::mouseMove(Map.get(), {120, 110});
    Click({250, 60});
    // A wrong count has to stop the test here, because the lines below index both elements.
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(layer->Points().Count(), 2);
    EXPECT_EQ(layer->Points()[0], added[0]);
    // Each at the centre of the clicked pixel.
    EXPECT_TRUE(added[0]->Point().Equals(CentreOf({100, 100})));
    EXPECT_TRUE(added[1]->Point().Equals(CentreOf({250, 60})));
    for (TInfoQueryPoint* p : added) {
        EXPECT_EQ(p->Layer(), layer);
        // The shift leaves the alpha byte. ExpectMarker compares colours exactly, which works only
        // if the fill does not blend with the white below it.
        EXPECT_EQ(p->Color() >> 24, 0xFFu); // opaque
    }

    const QImage screen = Screen();
    ExpectMarker(screen, {100, 100}, added[0]->Color());
    ExpectMarker(screen, {250, 60}, added[1]->Color());
    // The same pixel was white before the click, so the colour found there now comes from the new
    // marker.
    EXPECT_EQ(before.pixel(100, 88), kWhite);
    // Points are drawn over the kept composite.
    EXPECT_EQ(Map->CompositeBuilds(), builds);
    const QImage painted = Painted();
    ExpectMarker(painted, {100, 100}, added[0]->Color());

    // A removed point goes from the screen.
    layer->Points().Delete(0);
    // Row 88 is 12 above the deleted point's tip, where its fill was. The second point has moved
    // down to index 0 and its marker is too far away to cover this pixel.
    EXPECT_EQ(Screen().pixel(100, 88), kWhite);
}

TEST_F(InfoQueryMapToolTest, WithoutTheLayerAClickDoesNothing)
{
    // This control is given access to the selection layer alone, so its manager ends up with one
    // special layer and none for query points.
    TGeoPaneControl bare(nullptr, TSpecialLayerAccess{slSelection});
    const ILayerManagerPtr m = TLayerManagerFactory::GetObject();
    bare.resize(360, 180);
    bare.SetLayerManager(m);
    bare.CreateWorldAndViewport(TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(bare.SpecialInfoQueryPointsLayer(), nullptr);
    bare.SetMode(mdInfoQuery);
    QTest::mouseClick(&bare, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // Still one after the click: the control does not make the missing layer on demand.
    EXPECT_EQ(m->GetSpecialLayers().Count(), 1);

    // Nor once the layer has left its manager.
    Map->SetMode(mdInfoQuery);
    // The mode is still on when the layer goes, so the control has to give null from here on and
    // not the pointer it gave before.
    Manager->GetSpecialLayers().Remove(QueryLayer(Manager));
    EXPECT_EQ(Map->SpecialInfoQueryPointsLayer(), nullptr);
    Click({100, 100});
    EXPECT_EQ(Screen().pixel(100, 88), kWhite);
}

TEST_F(InfoQueryMapToolTest, ClickedPointsReadBackFromAMapDocumentOntoTheSamePixels)
{
    Map->SetMode(mdInfoQuery);
    Click({100, 100});
    Click({250, 60});
    TInfoQueryPointLayer* saved = QueryLayer(Manager);
    ASSERT_EQ(saved->Points().Count(), 2);
    // Only the second point gets a label, so a label read back onto the wrong point would show.
    saved->Points()[1]->SetPointLabel(QStringLiteral("Reef"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("points.mdoc"));
    const IMapDocLayerPersistFactoryPtr persists = TMapDocLayerPersistFactory::GetObject();
    TMapDocLayerPersistFactory::PopulateDefault(persists);
    TMapDocWriter(QStringLiteral("QueryMap"), persists).Write(file, Map.get(), erpKeepExternal);

    const ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    TGeoPaneControl read;
    // The same size as the first control, so that the same pixel stands for the same place in
    // both.
    read.resize(Map->size());
    read.SetLayerManager(manager);
    read.CreateWorldAndViewport(TLatLonWorldSystemFactory::GetObject());
    const ILayerFactoryPtr layers = TLayerFactory::GetObject();
    TLayerFactory::PopulateDefault(layers);
    TMapDocReader reader(QStringLiteral("QueryMap"), layers, persists);
    reader.Read(file, &read);
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();

    // The points went into the control's own layer, not a new one.
    EXPECT_EQ(manager->GetSpecialLayers().Count(), 4);
    // A query layer read as an additional layer would raise this count or the one above.
    EXPECT_EQ(manager->GetLayers().Count(), 0);
    TInfoQueryPointLayer* points = QueryLayer(manager);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(read.SpecialInfoQueryPointsLayer(), points);
    ASSERT_EQ(points->Points().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points->Points()[i]->Color(), saved->Points()[i]->Color());
        EXPECT_EQ(points->Points()[i]->Point().ToString(), saved->Points()[i]->Point().ToString());
    }
    EXPECT_EQ(points->Points()[1]->PointLabel(), QStringLiteral("Reef"));

    // The new control has its own translation. Without the first control's value the markers could
    // land on other pixels although the points are equal.
    read.Viewport()->SetTranslation(Map->Viewport()->Translation());
    const QImage image = trvtest::Grab(read);
    ExpectMarker(image, {100, 100}, saved->Points()[0]->Color());
    ExpectMarker(image, {250, 60}, saved->Points()[1]->Color());
}
