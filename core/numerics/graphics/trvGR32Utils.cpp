/*
 * Draws checkerboards and opacity swatches straight into a caller's QImage, and converts colours
 * between 32-bit words, text, TColor and pixel records. Both drawing routines first bring the
 * image to ARGB32, replacing the caller's image when its format differs. Text is read pair by pair
 * through HexPair, and channel offsets pass through ClampChannel before they are narrowed to
 * bytes.
 */
#include "trvGR32Utils.h"

#include "trvGraphics.h"
#include "trvSysUtils.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace trv {

namespace {

void EnsureArgb32(QImage& Image)
{
    // DrawCheckerboard writes raw TColor32 words into the scan lines, which fits only this 32-bit,
    // non-premultiplied layout.
    if (Image.format() != QImage::Format_ARGB32)
        Image = Image.convertToFormat(QImage::Format_ARGB32);
}

QColor ToQColor(TColor32 Color)
{
    // fromRgba keeps the alpha byte; building a QColor directly from the word would make it
    // opaque.
    return QColor::fromRgba(Color);
}

bool IsHexDigit(QChar C)
{
    // Compared against ASCII ranges because QChar's own digit test also accepts digits of other
    // scripts, which the arithmetic in HexPair cannot handle.
    const char16_t u = C.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// One channel of a colour text: the two characters at Index (0-based) read
// as a hexadecimal number. Anything but two hexadecimal digits fails with the
// integer-conversion error, which quotes "$" and the pair. Read here, not
// through StrToInt: a legend's thousand colours are read at every open.
uint8_t HexPair(const QString& Text, int Index)
{
    // Index + 1 must lie inside the text; StringToColor32 ensures this by checking the length
    // first.
    const QChar high = Text[Index];
    const QChar low = Text[Index + 1];
    if (!IsHexDigit(high) || !IsHexDigit(low))
        throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(Text.mid(Index, 2)));
    const auto digit = [](QChar C) {
        const char16_t c = C.unicode();
        // Setting bit 0x20 folds capitals to small letters, so "fA" gives 15 and 10, and the pair
        // 15 * 16 + 10 = 250.
        return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    };
    return uint8_t(digit(high) * 16 + digit(low));
}

uint8_t ClampChannel(int32_t Value)
{
    return uint8_t(std::clamp(Value, 0, 255));
}

} // namespace

void DrawCheckerboard(QImage* Bitmap, TColor32 Color1, TColor32 Color2, int32_t Size)
{
    if (Bitmap == nullptr)
        throw EArgumentNilException(QStringLiteral("Bitmap"));
    // Size is a divisor below, so zero must not get through.
    if (Size <= 0)
        throw EArgumentException(QStringLiteral("Size"));
    EnsureArgb32(*Bitmap);
    const int width = Bitmap->width();
    const int height = Bitmap->height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<TColor32*>(Bitmap->scanLine(y));
        // With Size 8, pixel (8, 0) has column 1 and row 0, an odd sum, and gets Color2; pixel (8,
        // 8) has sum 2 and gets Color1.
        const int row = y / Size;
        for (int x = 0; x < width; ++x)
            line[x] = ((x / Size + row) % 2 == 0) ? Color1 : Color2;
    }
}

void DrawOpacityColor(QImage* Bitmap, const QRect& Rect, TColor32 Color, TColor32 FrameColor)
{
    EnsureArgb32(*Bitmap);
    QPainter painter(Bitmap);
    painter.setPen(Qt::NoPen);
    painter.fillRect(Rect, ToQColor(Color));
    if (GetAValue(Color) < 255) {
        // Corner coordinates on the pixel grid: the rectangle covers
        // [left, left + width) x [top, top + height).
        const qreal left = Rect.left();
        const qreal top = Rect.top();
        // QRect::right() is left + width - 1, one short of the edge needed here: left 10 and width
        // 20 must give 30, not 29.
        const qreal right = Rect.left() + Rect.width();
        const qreal bottom = Rect.top() + Rect.height();
        const QPolygonF triangle{QPointF(left, bottom), QPointF(right, bottom), QPointF(right, top)};
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Same red, green and blue with full alpha, so the swatch shows the colour both blended
        // and solid.
        painter.setBrush(ToQColor(Color | 0xFF000000u));
        painter.drawPolygon(triangle, Qt::OddEvenFill);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // Four strips that do not overlap, so the corners are blended once.
    const QColor frame = ToQColor(FrameColor);
    const int w = Rect.width();
    const int h = Rect.height();
    // An empty rectangle has no frame; the strip sizes below rely on both sides being at least 1.
    if (w <= 0 || h <= 0)
        return;
    painter.fillRect(QRect(Rect.left(), Rect.top(), w, 1), frame);
    if (h > 1)
        painter.fillRect(QRect(Rect.left(), Rect.top() + h - 1, w, 1), frame);
    // The side strips leave out the top and bottom rows: a height of 5 gives sides of 3 pixels. A
    // height of 1 or 2 needs no sides, and a width of 1 gets only the left one.
    if (h > 2) {
        painter.fillRect(QRect(Rect.left(), Rect.top() + 1, 1, h - 2), frame);
        if (w > 1)
            painter.fillRect(QRect(Rect.left() + w - 1, Rect.top() + 1, 1, h - 2), frame);
    }
}

QString Color32ToString(TColor32 Color)
{
    // Alpha comes last in the text though it is the top byte of the word: 0x80FF0000 becomes
    // "#FF000080".
    return QString::asprintf("#%.2X%.2X%.2X%.2X", GetRValue32(Color), GetGValue32(Color), GetBValue32(Color),
                             GetAValue(Color));
}

TColor32 StringToColor32(const QString& Text)
{
    if (Text.length() != 9)
        throw EArgumentException(QStringLiteral("ColorString is an invalid length"));
    if (Text[0] != QLatin1Char('#'))
        throw EArgumentException(QStringLiteral("Invalid ColorString"));
    // Converted last pair first, so a text with several bad pairs names the
    // alpha pair before the red one.
    const uint8_t a = HexPair(Text, 7);
    const uint8_t b = HexPair(Text, 5);
    const uint8_t g = HexPair(Text, 3);
    const uint8_t r = HexPair(Text, 1);
    return Color32(r, g, b, a);
}

TColor32 GetRandomColor32()
{
    auto* generator = QRandomGenerator::global();
    // bounded(255) yields 0 to 254, so each fraction stays below 1. The alpha bits are set
    // afterwards to make the result opaque.
    const int h = generator->bounded(255);
    const int s = generator->bounded(255);
    const int l = generator->bounded(255);
    return TColorConvert::HSLtoARGB(h / 255.0f, s / 255.0f, l / 255.0f) | 0xFF000000u;
}

TColor32 OffsetColor32(TColor32 Color, int32_t Delta)
{
    return OffsetColor32(Color, Delta, Delta, Delta);
}

TColor32 OffsetColor32(TColor32 Color, int32_t DeltaRed, int32_t DeltaGreen, int32_t DeltaBlue)
{
    // The sums are made as int, so 250 + 10 reaches the clamp as 260 and ends at 255 instead of
    // wrapping to 4.
    return Color32(ClampChannel(GetRValue32(Color) + DeltaRed), ClampChannel(GetGValue32(Color) + DeltaGreen),
                   ClampChannel(GetBValue32(Color) + DeltaBlue), GetAValue(Color));
}

TRGBTriple ColorToRGBTriple(TColor Color)
{
    TRGBTriple triple;
    triple.rgbtRed = ColorRed(Color);
    triple.rgbtGreen = ColorGreen(Color);
    triple.rgbtBlue = ColorBlue(Color);
    return triple;
}

TColor RGBTripleToColor(const TRGBTriple& Triple)
{
    return ColorFromRGB(Triple.rgbtRed, Triple.rgbtGreen, Triple.rgbtBlue);
}

TRGBQuad ColorToRGBQuad(TColor Color)
{
    TRGBQuad quad;
    quad.rgbRed = ColorRed(Color);
    quad.rgbGreen = ColorGreen(Color);
    quad.rgbBlue = ColorBlue(Color);
    // The colour's top byte is carried over rather than cleared.
    quad.rgbReserved = ColorBits(Color) >> 24;
    return quad;
}

TColor32 Color32(TColor Color)
{
    // Resolved first, because the low bytes of a system colour are not its red, green and blue.
    // The alpha is left to default to 0xFF.
    const TColor c = ColorToRGB(Color);
    return Color32(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace trv
