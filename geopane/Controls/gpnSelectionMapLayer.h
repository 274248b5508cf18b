#pragma once

// The rubber-band rectangle of the map control's selection tools, in map
// units: drawn while enabled, read by the host afterwards.

#include "gpnBaseLayerManagerLayer.h"
#include "nrkMappingTypes.h"

namespace gpn {

class TSelectionMapLayer : public TBaseLayerManagerLayer
{
public:
    explicit TSelectionMapLayer(const ILayerManagerPtr& LayerManager);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Where the drag began and ended; nothing orders them.
    TMapPoint TopLeft() const { return FTopLeft; }
    void SetTopLeft(const TMapPoint& Value);
    TMapPoint BottomRight() const { return FBottomRight; }
    void SetBottomRight(const TMapPoint& Value);
    TMapArea SelectedRect() const { return TMapArea(FTopLeft, FBottomRight); }

    // Both corners at MapPt, enabled.
    void StartSelection(const TMapPoint& MapPt);
    // Moves the corner where the drag ends.
    void Adjust(const TMapPoint& MapPt);

    bool GetShowsInLayersList() const override { return false; }
    // A dotted black-and-white frame, only while enabled.
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Selection"); }
    QString ClassName() const override { return QStringLiteral("TSelectionMapLayer"); }

private:
    bool FEnabled = false;
    TMapPoint FBottomRight;
    TMapPoint FTopLeft;
};

} // namespace gpn
