#pragma once

// Colour value types shared by the drawing code.
//
// TColor32 is a 32-bit ARGB value (0xAARRGGBB), the layout of a QRgb and of a
// QImage::Format_ARGB32 pixel. TColor is the older 0x00BBGGRR colour of stored
// settings and themes; a value whose high byte is 0xFF names a system colour
// (the low byte selects it) that is resolved against the application palette.

#include <cstdint>

namespace trv {

using TColor32 = uint32_t;

enum class TColor : int32_t
{
};

constexpr int32_t ColorValue(TColor Color)
{
    return static_cast<int32_t>(Color);
}
constexpr uint32_t ColorBits(TColor Color)
{
    return static_cast<uint32_t>(static_cast<int32_t>(Color));
}

// A plain colour from its three channels (high byte 0).
constexpr TColor ColorFromRGB(uint8_t R, uint8_t G, uint8_t B)
{
    return static_cast<TColor>(static_cast<int32_t>(R | (G << 8) | (B << 16)));
}

constexpr uint8_t ColorRed(TColor Color)
{
    return ColorBits(Color) & 0xFF;
}
constexpr uint8_t ColorGreen(TColor Color)
{
    return (ColorBits(Color) >> 8) & 0xFF;
}
constexpr uint8_t ColorBlue(TColor Color)
{
    return (ColorBits(Color) >> 16) & 0xFF;
}

constexpr TColor SystemColor(uint8_t Index)
{
    return static_cast<TColor>(static_cast<int32_t>(0xFF000000u | Index));
}
constexpr bool IsSystemColor(TColor Color)
{
    return ColorValue(Color) < 0;
}

// The colour with system colours replaced by their current palette value; any
// other value is returned as it stands.
TColor ColorToRGB(TColor Color);

inline constexpr TColor clBlack = ColorFromRGB(0, 0, 0);
inline constexpr TColor clMaroon = ColorFromRGB(0x80, 0, 0);
inline constexpr TColor clGreen = ColorFromRGB(0, 0x80, 0);
inline constexpr TColor clOlive = ColorFromRGB(0x80, 0x80, 0);
inline constexpr TColor clNavy = ColorFromRGB(0, 0, 0x80);
inline constexpr TColor clPurple = ColorFromRGB(0x80, 0, 0x80);
inline constexpr TColor clTeal = ColorFromRGB(0, 0x80, 0x80);
inline constexpr TColor clGray = ColorFromRGB(0x80, 0x80, 0x80);
inline constexpr TColor clSilver = ColorFromRGB(0xC0, 0xC0, 0xC0);
inline constexpr TColor clRed = ColorFromRGB(0xFF, 0, 0);
inline constexpr TColor clLime = ColorFromRGB(0, 0xFF, 0);
inline constexpr TColor clYellow = ColorFromRGB(0xFF, 0xFF, 0);
inline constexpr TColor clBlue = ColorFromRGB(0, 0, 0xFF);
inline constexpr TColor clFuchsia = ColorFromRGB(0xFF, 0, 0xFF);
inline constexpr TColor clAqua = ColorFromRGB(0, 0xFF, 0xFF);
inline constexpr TColor clWhite = ColorFromRGB(0xFF, 0xFF, 0xFF);
inline constexpr TColor clNone = static_cast<TColor>(0x1FFFFFFF);
inline constexpr TColor clDefault = static_cast<TColor>(0x20000000);

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// Windows pixel records: bytes in the order blue, green, red (, reserved).
struct TRGBTriple
{
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
};

struct TRGBQuad
{
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

} // namespace trv
