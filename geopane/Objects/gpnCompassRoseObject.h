#pragma once

// A compass rose decoration: eight triangles and the letters N, E, S and W
// from a small vector design, drawn once into a cached image of the item's
// size and stretched onto the map.

#include "gpnObjectMapLayer.h"

#include "trvBitmap32VecDocRenderer.h"
#include "trvVecDoc.h"

#include <QImage>

#include <memory>

namespace gpn {

class TCompassRoseObjectLayerItem : public TBaseObjectLayerItem
{
public:
    // (0, 0)-(256, 256), resizable with a fixed aspect; the design is built
    // and drawn at once.
    explicit TCompassRoseObjectLayerItem(TObjectMapLayer* Layer);
    ~TCompassRoseObjectLayerItem() override;

    // The colours only store: a host that changes them calls
    // ReCreateCompassRoseVector and then ReDrawCompassRose.
    trv::TColor32 DarkColor() const { return FDarkColor; }
    void SetDarkColor(trv::TColor32 Value) { FDarkColor = Value; }
    trv::TColor32 LightColor() const { return FLightColor; }
    void SetLightColor(trv::TColor32 Value) { FLightColor = Value; }
    trv::TColor32 FontColor() const { return FFontColor; }
    void SetFontColor(trv::TColor32 Value) { FFontColor = Value; }
    trv::TColor32 LineColor() const { return FLineColor; }
    void SetLineColor(trv::TColor32 Value) { FLineColor = Value; }

    // Builds a new design from the colours.
    void ReCreateCompassRoseVector();
    // Draws the design at the rectangle's size into a new cache; a failed
    // drawing leaves no cache.
    void ReDrawCompassRose();
    // Null when there is none.
    const QImage& Cache() const { return FBuff; }
    // How many times the cache was drawn.
    int Redraws() const { return FRedraws; }
    const trv::TVectorDoc* VecDoc() const { return FVecDoc.get(); }

    void SetRect(const trv::TRect& Value) override;
    QString GetObjectType() const override { return QStringLiteral("Compass rose"); }
    QString GetObjectClassType() const override { return QStringLiteral("COMPASSROSE"); }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

private:
    std::unique_ptr<trv::TVectorDoc> FVecDoc;
    std::unique_ptr<trv::TBitmap32VecDocRenderer> FVecDocRenderer;
    QImage FBuff;
    trv::TColor32 FDarkColor = 0xFF000000;
    trv::TColor32 FFontColor = 0xFF000000;
    trv::TColor32 FLightColor = 0xFFA9A9A9;
    trv::TColor32 FLineColor = 0xFF000000;
    int FRedraws = 0;
};

} // namespace gpn
