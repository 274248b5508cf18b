#pragma once

// Small routines around 32-bit colours and ARGB32 images: checkerboards,
// opacity swatches, the "#RRGGBBAA" colour text, random colours, channel
// offsets and conversions between TColor and the Windows pixel records.

#include "trvColor.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace trv {

// Covers the whole image with Size x Size cells, Color1 at the top-left and
// where column + row is even, Color2 elsewhere. Pixels are set, not blended.
void DrawCheckerboard(QImage* Bitmap, TColor32 Color1, TColor32 Color2, int32_t Size);

// A swatch in Rect: Color blended over the image, the lower-right triangle
// repainted opaque when Color is translucent, and a one-pixel frame.
void DrawOpacityColor(QImage* Bitmap, const QRect& Rect, TColor32 Color, TColor32 FrameColor);

QString Color32ToString(TColor32 Color);
TColor32 StringToColor32(const QString& Text);

TColor32 GetRandomColor32();

constexpr uint8_t GetAValue(TColor32 Color)
{
    return Color >> 24;
}
constexpr uint8_t GetRValue32(TColor32 Color)
{
    return (Color >> 16) & 0xFF;
}
constexpr uint8_t GetGValue32(TColor32 Color)
{
    return (Color >> 8) & 0xFF;
}
constexpr uint8_t GetBValue32(TColor32 Color)
{
    return Color & 0xFF;
}

constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 0xFF)
{
    return (TColor32(A) << 24) | (TColor32(R) << 16) | (TColor32(G) << 8) | TColor32(B);
}

// An opaque 32-bit colour from a TColor; system colours are resolved against
// the application palette first.
TColor32 Color32(TColor Color);

// Adds the deltas to red, green and blue, each clamped to 0..255. The alpha
// channel is kept.
TColor32 OffsetColor32(TColor32 Color, int32_t Delta);
TColor32 OffsetColor32(TColor32 Color, int32_t DeltaRed, int32_t DeltaGreen, int32_t DeltaBlue);

// The colour's bytes as they stand: a system colour is not resolved.
TRGBTriple ColorToRGBTriple(TColor Color);
TColor RGBTripleToColor(const TRGBTriple& Triple);
TRGBQuad ColorToRGBQuad(TColor Color);

} // namespace trv
