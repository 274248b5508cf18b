#pragma once

// The map's object layer over the map control fixture, and a raster layer
// that only holds a calculator, for the decoration and dialog tests.

#include "MapControlFixture.h"

#include "gpnBaseLegendControl.h"
#include "gpnBaseRasterMapLayer.h"
#include "gpnObjectMapLayer.h"

namespace gpntest {

// A raster layer whose calculator is all a legend needs; every calculator
// gets a new (empty) legend control, as real raster layers do.
class TPlainRaster : public TBaseRasterMapLayer
{
public:
    explicit TPlainRaster(const ILayerManagerPtr& Manager, const QString& Name = QString())
        : TBaseRasterMapLayer(Manager)
    {
        SetLayerName(Name);
    }
    QString GetLayerTypeName() const override { return QStringLiteral("Raster"); }
    QString ClassName() const override { return QStringLiteral("TPlainRaster"); }
    void CreateLegendComponent() override { SetLegendComponent(new TBaseLegendControl()); }
};

class ObjectLayerTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        MapControlTest::SetUp();
        // A square in the bottom-right corner gives the map its world; the
        // rest of the view stays white.
        AddSquare(TMapArea(170, -80, 180, -90), kCyan);
        Layer = Map->SpecialObjectLayer();
        ASSERT_NE(Layer, nullptr);
    }

    // The tests' subscribers capture their locals: they go before the map
    // empties the layer.
    void TearDown() override
    {
        if (Map && Map->SpecialObjectLayer() == Layer && Layer != nullptr) {
            Layer->OnObjectAdded().Clear();
            Layer->OnObjectRemoved().Clear();
            Layer->OnObjectChanged().Clear();
            Layer->OnObjectSelected().Clear();
            Layer->OnInvalidated().Clear();
        }
        MapControlTest::TearDown();
    }

    TObjectMapLayer* Layer = nullptr;
};

} // namespace gpntest
