#pragma once

// Colour conversions between TColor, 32-bit ARGB values, channel bytes and
// hue/saturation/lightness; drawing helpers for a painter (gradient fill,
// rotated text, shortened paths); a pixel accessor for images in the classic
// 15-, 16-, 24- and 32-bit formats; and a snapshot of a window.

#include "trvColor.h"
#include "trvType.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QPainter;
class QWidget;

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

// The rectangle with Right = Left + Width and Bottom = Top + Height.
TRect MakeTRect(int32_t Left, int32_t Top, int32_t Width, int32_t Height);

// GradFill modes: the colour runs from left to right, or from top to bottom.
enum : uint32_t
{
    gfHorizontal = 0,
    gfVertical = 1
};

// Fills the rectangle from (X1, Y1) up to, not including, (X2, Y2) with a
// linear gradient from Color1 at the first corner to Color2 at the second.
// System colours are resolved; a mode other than the two draws nothing.
void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
              uint32_t Mode);
void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, const TRect& Rect, uint32_t Mode);
// The rectangle from (0, 0) to (Width, Height).
void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, int32_t Width, int32_t Height, uint32_t Mode);

// Writes Text in the painter's font with the top left of its first line at
// (X, Y), turned counter-clockwise by Angle degrees about that point. The
// painter's state is as before afterwards.
void AngleTextOut(QPainter& Canvas, int32_t Angle, int32_t X, int32_t Y, const QString& Text);

// Path shortened to fit MaxWidth pixels in the painter's font: leading
// characters of the folders are kept as far as they fit, the rest of the
// folders become "...", and the file name always stays whole (the result is
// never shorter than "..." and the separator and file name). A path that
// fits, has no folder, or is longer than 260 characters comes back unchanged.
QString EllipsePathString(const QString& Path, QPainter& Canvas, int32_t MaxWidth);
// The same in the label's font and width.
QString EllipsePathString(const QString& Path, const QLabel& Label);

// Every channel of the resolved colour lowered (raised) by Amount, kept
// within 0 to 255.
TColor DarkenColour(TColor Color, int32_t Amount);
TColor LightenColour(TColor Color, int32_t Amount);

// Pixel access to an image by TColor. Images in the classic bitmap formats
// are read and written directly on a cached row: 24-bit (Format_RGB888),
// 32-bit (Format_RGB32), 16-bit (Format_RGB16) and 15-bit (Format_RGB555);
// other formats go through QImage's own pixel access (indexed formats take
// the nearest colour of their table). Written colours are not resolved: a
// system colour's bytes are written as they stand.
class TBitmapPixels
{
public:
    // A new image of the given size, owned by the accessor.
    TBitmapPixels(int32_t Width, int32_t Height);
    // Works on Bitmap, which stays the caller's; with Copy, on a copy of it
    // that the accessor owns. Unless the image is 24-bit it is converted to
    // 24-bit.
    TBitmapPixels(QImage* Bitmap, bool Copy);
    ~TBitmapPixels();

    TBitmapPixels(const TBitmapPixels&) = delete;
    TBitmapPixels& operator=(const TBitmapPixels&) = delete;

    int32_t Width() const;
    int32_t Height() const;
    // A new size keeps the pixels that still fit; new pixels are white.
    void SetWidth(int32_t Value);
    void SetHeight(int32_t Value);
    QImage::Format PixelFormat() const;
    // Converts the image; a format it cannot take leaves it unchanged and
    // raises Exception "Pixel format is not supported".
    void SetPixelFormat(QImage::Format Value);
    QImage* Bitmap() const { return FBitmap; }
    // A painter on the image, made on first use and ended whenever the size
    // or format changes.
    QPainter& Canvas();

    // A position outside the image raises EArgumentOutOfRangeException.
    TColor Pixel(int32_t X, int32_t Y);
    void SetPixel(int32_t X, int32_t Y, TColor Color);

private:
    void SetSize(int32_t Width, int32_t Height);
    bool TrySetPixelFormat(QImage::Format Value);
    void ClearRowCache();
    void CheckPosition(int32_t X, int32_t Y) const;
    // Caches the scan line of row Y (the image is unshared first, so writes
    // through the cache never reach another image's copy of the data).
    void CacheRow(int32_t Y);

    QImage* FBitmap = nullptr;
    std::unique_ptr<QImage> FCreated; // set when the accessor owns the image
    std::unique_ptr<QPainter> FCanvas;
    // Size and format of an empty image (QImage forgets both when it is null).
    QSize FEmptySize;
    QImage::Format FPixelFormat = QImage::Format_RGB888;
    int32_t FRow = -1;
    const uchar* FRowBits = nullptr; // the image data the cached row belongs to
    uint16_t* FArr16 = nullptr;
    uint8_t* FArr24 = nullptr;
    uint32_t* FArr32 = nullptr;
};

// A new image of the widget's size holding the painted widget, drawn at
// offset (1, 1); the row and column the offset leaves free are white.
QImage GetWindowBitmap(QWidget& Form);

} // namespace trv
