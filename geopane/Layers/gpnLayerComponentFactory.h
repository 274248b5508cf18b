#pragma once

// The host's chance to supply the legend control of a layer.

namespace gpn {

class TBaseLegendControl;
class TBaseMapLayer;

class ILayerComponentFactory
{
public:
    virtual ~ILayerComponentFactory() = default;
    // True when Comp is the component to use.
    virtual bool CreateLegendComponent(TBaseMapLayer* Layer, TBaseLegendControl*& Comp) = 0;
};

} // namespace gpn
