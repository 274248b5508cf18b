/*
 * Converts colours between TColor, packed ARGB, channel bytes and hue/saturation/lightness. A
 * TColor goes through ColorToRGB before its channels are read, so that a system colour has
 * channels to give. The packed HSL forms wrap the byte versions, which calculate in double and
 * narrow only the results.
 */
#include "trvGraphics.h"

#include <algorithm>
#include <cmath>

namespace trv {

namespace {

uint8_t RoundToByte(double Value)
{
    // Value must already round to 0..255, as the cast does not clamp; in the default rounding mode
    // 127.5 gives 128.
    return uint8_t(std::nearbyint(Value));
}

// One channel of the HSL conversion at hue position X.
double HueToChannel(double P, double Q, double X)
{
    // One turn is enough, since callers pass a hue in 0..1 moved by at most a third.
    if (X < 0)
        X += 1;
    if (X > 1)
        X -= 1;
    if (6 * X < 1)
        return P + (Q - P) * 6 * X;
    if (2 * X < 1)
        return Q;
    if (3 * X < 2)
        return P + (Q - P) * (2.0 / 3.0 - X) * 6;
    return P;
}

} // namespace

TColor32 TColorConvert::ToARGB(TColor Color)
{
    return ToARGB(255, Color);
}

TColor32 TColorConvert::ToARGB(uint8_t Opacity, TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return (TColor32(Opacity) << 24) | (TColor32(ColorRed(rgb)) << 16) | (TColor32(ColorGreen(rgb)) << 8) |
           TColor32(ColorBlue(rgb));
}

TColor TColorConvert::ToColor(TColor32 ARGBColor)
{
    return ColorFromRGB((ARGBColor >> 16) & 0xFF, (ARGBColor >> 8) & 0xFF, ARGBColor & 0xFF);
}

void TColorConvert::HSLtoRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B)
{
    if (S == 0) {
        R = G = B = RoundToByte(double(L) * 255);
        return;
    }
    const double h = H;
    const double s = S;
    const double l = L;
    // q is the highest channel and p the lowest. Hue 0, saturation 1, lightness 0.5 give q = 1 and
    // p = 0, hence 255, 0, 0.
    const double q = l < 0.5 ? l * (1 + s) : (l + s) - s * l;
    const double p = 2 * l - q;
    R = RoundToByte(255 * HueToChannel(p, q, h + 1.0 / 3.0));
    G = RoundToByte(255 * HueToChannel(p, q, h));
    B = RoundToByte(255 * HueToChannel(p, q, h - 1.0 / 3.0));
}

TColor32 TColorConvert::HSLtoARGB(float H, float S, float L)
{
    uint8_t r, g, b;
    HSLtoRGB(H, S, L, r, g, b);
    return 0xFF000000u | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

void TColorConvert::RGBtoHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L)
{
    const double r = R / 255.0;
    const double g = G / 255.0;
    const double b = B / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    const double l = (max + min) / 2;
    L = float(l);
    if (delta == 0) {
        H = 0;
        S = 0;
        return;
    }
    // The channels differ here, so neither divisor can be zero.
    S = float(l < 0.5 ? delta / (max + min) : delta / (2 - max - min));
    // Each term runs from 1/2 for the highest channel to 2/3 for the lowest; the halves cancel in
    // the differences below.
    const double dR = ((max - r) / 6 + delta / 2) / delta;
    const double dG = ((max - g) / 6 + delta / 2) / delta;
    const double dB = ((max - b) / 6 + delta / 2) / delta;
    double h;
    // Exact comparison works because max is a copy of one of the three; on a tie red goes before
    // green, and green before blue.
    if (r == max)
        h = dB - dG;
    else if (g == max)
        h = 1.0 / 3.0 + dR - dB;
    else
        h = 2.0 / 3.0 + dG - dR;
    // Magenta (255, 0, 255) gives 1/2 - 2/3 = -1/6, which becomes 5/6.
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    H = float(h);
}

void TColorConvert::RGBtoHSL(TColor32 Color, float& H, float& S, float& L)
{
    RGBtoHSL((Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF, H, S, L);
}

void TColorConvert::ARGBtoRGBComponents(TColor32 Color, uint8_t& R, uint8_t& G, uint8_t& B)
{
    R = (Color >> 16) & 0xFF;
    G = (Color >> 8) & 0xFF;
    B = Color & 0xFF;
}

void TColorConvert::ARGBtoARGBComponents(TColor32 Color, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B)
{
    A = Color >> 24;
    ARGBtoRGBComponents(Color, R, G, B);
}

void TColorConvert::DelphiColorToRGBComponents(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B)
{
    const TColor rgb = ColorToRGB(Color);
    R = ColorRed(rgb);
    G = ColorGreen(rgb);
    B = ColorBlue(rgb);
}

} // namespace trv
