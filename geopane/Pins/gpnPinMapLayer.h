#pragma once

// A layer of named points given by latitude and longitude. The layer places
// each pin on the canvas; a renderer the host supplies draws it and tells the
// rectangle it covered, which the layer keeps so the host can hit-test pins.

#include "gpnBaseLayerManagerLayer.h"

#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace gpn {

class TPinMapLayer;

class TPinAttribute
{
public:
    TPinAttribute() = default;
    TPinAttribute(const QString& AName, const QString& AValue) : Name(AName), Value(AValue) {}
    TPinAttribute(const TPinAttribute& Other) = default;

    QString Name;
    QString Value;
};

using TPinAttributeList = std::vector<std::unique_ptr<TPinAttribute>>;

class TPin
{
public:
    // Empty name, latitude and longitude 0, no attributes.
    TPin() = default;
    // A deep copy: the copy owns attribute objects of its own.
    explicit TPin(const TPin& Pin);
    TPin& operator=(const TPin&) = delete;
    // Hosts derive their own pins (with a colour, say) and the layer owns
    // them through this class.
    virtual ~TPin() = default;

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    long double Latitude() const { return FLat; }
    void SetLatitude(long double Value) { FLat = Value; }
    long double Longitude() const { return FLon; }
    void SetLongitude(long double Value) { FLon = Value; }
    TPinAttributeList& Attributes() { return FAttributes; }
    const TPinAttributeList& Attributes() const { return FAttributes; }

private:
    QString FName;
    long double FLat = 0;
    TPinAttributeList FAttributes;
    long double FLon = 0;
};

using TPinList = std::vector<std::unique_ptr<TPin>>;

// Draws one pin with its anchor at the canvas position ScreenPt (fractional
// pixels); returns true when it drew the pin, with the canvas rectangle the
// drawing covers in RenderRect.
class TPinMapLayerPinRenderer
{
public:
    virtual ~TPinMapLayerPinRenderer() = default;
    virtual bool RenderPin(QPainter& Canvas, TPinMapLayer& Layer, TPin& Pin, const TMapPoint& ScreenPt,
                           QRectF& RenderRect) = 0;
};

class TPinMapLayer : public TBaseLayerManagerLayer
{
public:
    // No pins and no renderer; ready to draw at once.
    explicit TPinMapLayer(const ILayerManagerPtr& LayerManager);
    ~TPinMapLayer() override;

    // Keyed by pin object. A pin removed from Pins may still have the entry
    // of the last paint: the key is only compared, never followed.
    const std::map<const TPin*, QRectF>& RenderRects() const { return FRenderRects; }
    // The host adds, removes and changes pins here, then invalidates the layer.
    TPinList& Pins() { return FPins; }
    const TPinList& Pins() const { return FPins; }
    // Borrowed: the host keeps the renderer alive while the layer paints.
    TPinMapLayerPinRenderer* PinRenderer() const { return FPinRenderer; }
    void SetPinRenderer(TPinMapLayerPinRenderer* Value) { FPinRenderer = Value; }

    // Draws the pins in list order (later pins on top), each on every copy
    // of the world the view shows, and records the rectangles of the pins
    // the renderer drew (of a pin's copies, one on the view). Without a
    // renderer or pins nothing is drawn and the rectangles of the last
    // paint stay.
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Pins"); }
    QString ClassName() const override { return QStringLiteral("TPinMapLayer"); }

private:
    std::map<const TPin*, QRectF> FRenderRects;
    TPinList FPins;
    TPinMapLayerPinRenderer* FPinRenderer = nullptr;
};

} // namespace gpn
