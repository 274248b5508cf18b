/*
 * Tests how map layers are made by key, copied between managers and given a shared value range.
 * The factory tests register creators, then look them up by key and compare the class name of the
 * layer that comes back. The duplicator test builds a raster layer with an image in one manager
 * and checks that its copy is announced and owned by another. The sync test works on layers that
 * are bound to a manager without being in its list. All of them need a manager first, since the
 * layer constructors take one.
 */
#include "gpnLayerFactory.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnLayerDuplicator.h"
#include "gpnShapeFileLayer.h"
#include "gpnSyncLayers.h"
#include "gpnVectorFileLayer.h"

#include "TestSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trvExceptions.h"

#include <gtest/gtest.h>

using namespace gpn;

namespace {

// Gives the raster layer a small grid held in memory: 2 by 1 cells, so the two buffer writes at
// indexes 0 and 1 fill it completely.
std::unique_ptr<idl::TAbstractImage> SmallImage()
{
    idl::TImageHeader header;
    header.SetRefSystem(QStringLiteral("latlon"));
    header.RefUnits = QStringLiteral("deg");
    header.DataType = trm::TReal;
    header.Width = 2;
    header.Height = 1;
    header.Minx = -10;
    header.Maxx = 10;
    header.Miny = -5;
    header.Maxy = 5;
    auto image = std::make_unique<idl::TRealImage>(QString(), &header);
    image->BufferWrite(0, 1.5f);
    image->BufferWrite(1, 2.5f);
    return image;
}

// A plain function with the creator signature, so that the test covers registering a function
// pointer as well as a closure.
std::unique_ptr<TBaseMapLayer> NewPointsLayer(const ILayerManagerPtr& LayerManager)
{
    return std::make_unique<TInfoQueryPointLayer>(LayerManager);
}

TEST(LayerFactoryTest, DefaultKeysCreateTheirLayersInAnyCase)
{
    const ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    const ILayerFactoryPtr factory = TLayerFactory::GetObject();
    TLayerFactory::PopulateDefault(factory);
    struct Case
    {
        const char* Key;
        const char* ClassName; // empty: no layer
    } cases[] = {{"shapefilelayer", "TShapeFileLayer"},
                 {"ShapeFileLayer", "TShapeFileLayer"},
                 {"VECTORFILELAYER", "TVectorFileLayer"},
                 {"IdrisiMapLayer", "TIdrisiMapLayer"},
                 {"PinMapLayer", ""},
                 {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        std::unique_ptr<TBaseMapLayer> layer = factory->CreateLayer(QString::fromLatin1(c.Key), manager);
        // An empty expected name marks a key that must yield null, and the loop moves on before
        // the checks that dereference the layer.
        if (!*c.ClassName) {
            EXPECT_EQ(layer, nullptr);
            continue;
        }
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->ClassName(), QString::fromLatin1(c.ClassName));
        // Made for the manager but not inserted into it.
        EXPECT_EQ(static_cast<TBaseLayerManagerLayer*>(layer.get())->GetLayerManager(), manager);
        EXPECT_EQ(manager->GetLayers().Count(), 0);
    }
}

TEST(LayerFactoryTest, SingletonStartsEmptyAndEarlierRegistrationWins)
{
    // Needs that nothing in the test process has registered this key in the singleton. The other
    // tests take their factory from GetObject, so the defaults loaded there do not show up here.
    const ILayerFactoryPtr one = TLayerFactory::GetSingleton();
    EXPECT_EQ(one, TLayerFactory::GetSingleton());
    const ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    EXPECT_EQ(one->CreateLayer(QStringLiteral("ShapeFileLayer"), manager), nullptr);

    const ILayerFactoryPtr factory = TLayerFactory::GetObject();
    factory->Register(QStringLiteral("Points"), &NewPointsLayer);
    int closureCalls = 0;
    // Differs from the first key in case alone. Lookup ignores case, so POINTS fits both entries,
    // and the count staying at 0 shows that the older one answered.
    factory->Register(QStringLiteral("points"),
                      TCreateLayerAnonFunc([&](const ILayerManagerPtr& M) -> std::unique_ptr<TBaseMapLayer> {
                          ++closureCalls;
                          return std::make_unique<TShapeFileLayer>(M);
                      }));
    factory->Register(QStringLiteral("Shapes"),
                      TCreateLayerAnonFunc([&](const ILayerManagerPtr& M) -> std::unique_ptr<TBaseMapLayer> {
                          ++closureCalls;
                          return std::make_unique<TShapeFileLayer>(M);
                      }));
    EXPECT_EQ(factory->CreateLayer(QStringLiteral("POINTS"), manager)->ClassName(),
              QStringLiteral("TInfoQueryPointLayer"));
    EXPECT_EQ(closureCalls, 0);
    EXPECT_EQ(factory->CreateLayer(QStringLiteral("shapes"), manager)->ClassName(),
              QStringLiteral("TShapeFileLayer"));
    EXPECT_EQ(closureCalls, 1);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentNilException>(
        [&] { factory->Register(ILayerFactoryHandlerPtr()); }, QStringLiteral("Item")));
}

TEST(LayerDuplicatorTest, RefusesBeforeCopyingAndAppendsTheCopy)
{
    const ILayerManagerPtr source = TLayerManagerFactory::GetObject();
    const ILayerManagerPtr dest = TLayerManagerFactory::GetObject();
    // The list takes ownership; the returned pointers are plain references that stay valid while
    // source keeps the layers.
    auto* points = source->GetLayers().Add(std::make_unique<TInfoQueryPointLayer>(source));
    auto* raster = source->GetLayers().Add(std::make_unique<TIdrisiMapLayer>(source));
    raster->SetImage(SmallImage());
    raster->SetLayerName(QStringLiteral("Rain"));

    // The refusals go from a missing source, through a missing destination, to a layer kind that
    // cannot be copied. Dest must still be empty after them.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] { TLayerDuplicatorFactory::GetObject()->Duplicate(); }, QStringLiteral("SourceLayer is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] { TLayerDuplicatorFactory::GetObject(raster, nullptr)->Duplicate(); },
        QStringLiteral("DestLayerManager is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] { TLayerDuplicatorFactory::GetObject(points, dest)->Duplicate(); },
        QStringLiteral("The specified layer does not support duplication")));
    EXPECT_EQ(dest->GetLayers().Count(), 0);

    int added = 0;
    const trv::TEventSubscription LayerAddedSub =
        dest->GetOnLayerAdded().Add([&](ILayerManager*, TBaseMapLayer*) { ++added; });
    // The result is not owned by the caller: it is the same object that dest now lists.
    TBaseMapLayer* copy = TLayerDuplicatorFactory::GetObject(raster, dest)->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(dest->GetLayers().Count(), 1);
    EXPECT_EQ(dest->GetLayers()[0], copy);
    EXPECT_NE(copy, raster);
    EXPECT_EQ(copy->LayerName(), QStringLiteral("Rain"));
    EXPECT_EQ(static_cast<TIdrisiMapLayer*>(copy)->GetLayerManager(), dest);
    EXPECT_EQ(source->GetLayers().Count(), 2);
}

TEST(SyncLayersTest, CommonRangeSpansEveryLayer)
{
    const ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    TIdrisiMapLayer a(manager), b(manager), c(manager);
    // The union of 0..10, -5..3 and 1..2 is -5..10: the minimum comes from b, the maximum from a,
    // and c lies inside it.
    a.SetValueRange(trv::TValueRange::Create(0, 10));
    b.SetValueRange(trv::TValueRange::Create(-5, 3));
    c.SetValueRange(trv::TValueRange::Create(1, 2));
    const ISyncLayersPtr sync = TSyncLayersFactory::GetObject();

    EXPECT_THROW(sync->SyncLayers(nullptr), trv::EExArgumentNilException);
    const TRasterLayerArray one{&a};
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>([&] { sync->SyncLayers(&one); },
                                                                    QStringLiteral("Layers")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>([&] { sync->SyncLayers(&one, 0, 1); },
                                                                    QStringLiteral("Layers")));
    // The refused call asked for 0..1, so a maximum of 10 shows that it failed before touching the
    // layer.
    EXPECT_DOUBLE_EQ(a.ValueRange().Max, 10);

    const TRasterLayerArray three{&a, &b, &c};
    sync->SyncLayers(&three);
    for (TBaseRasterMapLayer* layer : three) {
        EXPECT_DOUBLE_EQ(layer->ValueRange().Min, -5);
        EXPECT_DOUBLE_EQ(layer->ValueRange().Max, 10);
    }
    // An explicit range replaces the computed one: all three layers go from -5..10 down to 2..4.
    sync->SyncLayers(&three, 2, 4);
    for (TBaseRasterMapLayer* layer : three) {
        EXPECT_DOUBLE_EQ(layer->ValueRange().Min, 2);
        EXPECT_DOUBLE_EQ(layer->ValueRange().Max, 4);
    }
}

} // namespace
