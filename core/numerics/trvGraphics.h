#pragma once

// Colour conversions between TColor, 32-bit ARGB values, channel bytes and
// hue/saturation/lightness.

#include "trvColor.h"

namespace trv {

class TColorConvert
{
public:
    TColorConvert() = delete;

    // The colour with system colours resolved, as ARGB with alpha 255 (or
    // Opacity).
    static TColor32 ToARGB(TColor Color);
    static TColor32 ToARGB(uint8_t Opacity, TColor Color);
    // Red, green and blue of an ARGB value; alpha is dropped.
    static TColor ToColor(TColor32 ARGBColor);

    // H, S and L run from 0 to 1 (hue 0 and 1 are both red).
    static void HSLtoRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B);
    static TColor32 HSLtoARGB(float H, float S, float L);
    static void RGBtoHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L);
    static void RGBtoHSL(TColor32 Color, float& H, float& S, float& L);

    static void ARGBtoRGBComponents(TColor32 Color, uint8_t& R, uint8_t& G, uint8_t& B);
    static void ARGBtoARGBComponents(TColor32 Color, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B);
    static void DelphiColorToRGBComponents(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B);
};

} // namespace trv
