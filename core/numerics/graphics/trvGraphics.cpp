/*
 * Converts colours between TColor, packed ARGB, channel bytes and HSL, paints gradients and turned
 * text, shortens paths by measured width, and gives pixel access to images. The overloads of the
 * drawing, path and colour-shift helpers funnel into one worker each, so a change of behaviour
 * belongs in that worker. The pixel accessor holds an image pointer, a painter made on demand and
 * pointers into one cached row, all tied to the same pixel data. Resizing or converting therefore
 * drops the painter and the row before the image is replaced. Pixel reads and writes check the
 * position first, then refresh the row cache, then pick a path by format.
 */
#include "trvGraphics.h"

#include "trvSysUtils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace trv {

namespace {

// Value must already lie in 0 to 255, as nothing is clamped here. Under the default rounding mode
// a half goes to the even neighbour: lightness 0.5 gives 127.5 and becomes 128.
uint8_t RoundToByte(double Value)
{
    return uint8_t(std::nearbyint(Value));
}

// One channel of the HSL conversion at hue position X.
double HueToChannel(double P, double Q, double X)
{
    // One wrap each way is enough: callers pass a hue from 0 to 1 shifted by at most a third, so X
    // starts between -1/3 and 4/3.
    if (X < 0)
        X += 1;
    if (X > 1)
        X -= 1;
    // Over one turn of the hue a channel climbs from P to Q in the first sixth, stays at Q up to
    // one half, falls back to P by two thirds and rests there. The tests rely on this order, since
    // each one assumes the earlier ranges are already ruled out.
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
    // Each byte is widened before its shift. Left as a byte, Opacity would be promoted to int,
    // where 255 << 24 does not fit.
    return (TColor32(Opacity) << 24) | (TColor32(ColorRed(rgb)) << 16) | (TColor32(ColorGreen(rgb)) << 8) |
           TColor32(ColorBlue(rgb));
}

TColor TColorConvert::ToColor(TColor32 ARGBColor)
{
    return ColorFromRGB((ARGBColor >> 16) & 0xFF, (ARGBColor >> 8) & 0xFF, ARGBColor & 0xFF);
}

void TColorConvert::HSLtoRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B)
{
    // Without saturation the hue has no effect, so all three channels take the lightness and the
    // result is a grey.
    if (S == 0) {
        R = G = B = RoundToByte(double(L) * 255);
        return;
    }
    const double h = H;
    const double s = S;
    const double l = L;
    // Q is the highest and P the lowest channel level, with L midway between them. Pure red (H 0,
    // S 1, L 0.5) gives Q = 1 and P = 0; red is then looked up at 1/3 and gets 1, green at 0 gets
    // 0, and blue at -1/3 wraps to 2/3 and gets 0.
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
    // A grey has no hue, and the divisions by delta below would be by zero, so hue and saturation
    // are set to 0 by convention.
    if (delta == 0) {
        H = 0;
        S = 0;
        return;
    }
    // Neither divisor can be 0 here: the channels differ, so max + min lies strictly between 0 and
    // 2.
    S = float(l < 0.5 ? delta / (max + min) : delta / (2 - max - min));
    // Each term is the channel's distance from the maximum in sixths of a turn, plus a half that
    // cancels when two terms are subtracted. For (255, 128, 0) dB is 0.667 and dG 0.583, so the
    // hue is about 0.084, close to 30 degrees of 360.
    const double dR = ((max - r) / 6 + delta / 2) / delta;
    const double dG = ((max - g) / 6 + delta / 2) / delta;
    const double dB = ((max - b) / 6 + delta / 2) / delta;
    double h;
    if (r == max)
        h = dB - dG;
    else if (g == max)
        h = 1.0 / 3.0 + dR - dB;
    else
        h = 2.0 / 3.0 + dG - dR;
    // Reds that lean towards blue come out negative: (255, 0, 255) gives 0.5 - 0.667 = -1/6, which
    // wraps to 5/6.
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

TRect MakeTRect(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    // Right and Bottom lie one past the last pixel: Left 10 with Width 5 covers columns 10 to 14
    // and gives Right 15. InWindow counts the edges as inside, so it would accept column 15 too.
    return TRect{Left, Top, Left + Width, Top + Height};
}

void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
              uint32_t Mode)
{
    if (Mode != gfHorizontal && Mode != gfVertical)
        return;
    // The gradient runs between pixel centres: the first row or column is
    // Color1 itself and Color2 would fall on the first pixel past the end.
    QLinearGradient gradient = Mode == gfHorizontal ? QLinearGradient(X1 + 0.5, 0, X2 + 0.5, 0)
                                                    : QLinearGradient(0, Y1 + 0.5, 0, Y2 + 0.5);
    gradient.setColorAt(0, QColor::fromRgb(TColorConvert::ToARGB(Color1)));
    gradient.setColorAt(1, QColor::fromRgb(TColorConvert::ToARGB(Color2)));
    // Only the filled area is normalized; the gradient keeps its given direction, so with X2 left
    // of X1 Color1 still sits at the X1 end. For X1 = 0 and X2 = 4 the centre of column 3 is at
    // 3.5, three quarters of the way to Color2.
    Canvas.fillRect(QRectF(QPointF(X1, Y1), QPointF(X2, Y2)).normalized(), gradient);
}

void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, const TRect& Rect, uint32_t Mode)
{
    GradFill(Canvas, Color1, Color2, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Mode);
}

void GradFill(QPainter& Canvas, TColor Color1, TColor Color2, int32_t Width, int32_t Height, uint32_t Mode)
{
    GradFill(Canvas, Color1, Color2, 0, 0, Width, Height, Mode);
}

void AngleTextOut(QPainter& Canvas, int32_t Angle, int32_t X, int32_t Y, const QString& Text)
{
    const int ascent = Canvas.fontMetrics().ascent();
    Canvas.save();
    // The origin moves to (X, Y) before the turn, which makes that point the pivot. Turning first
    // would swing the position itself around the old origin.
    Canvas.translate(X, Y);
    // Screen Y grows downwards, so a counter-clockwise turn is a negative one.
    Canvas.rotate(-Angle);
    // drawText places the baseline, so the text is lowered by the ascent to bring its top to the
    // pivot. The shift is made in turned coordinates and so follows the text's own direction.
    Canvas.drawText(QPoint(0, ascent), Text);
    Canvas.restore();
}

namespace {

// The longest path the shortening takes, as its fixed buffer did.
constexpr qsizetype MaxCompactPath = 260;

QString CompactPath(const QString& Path, const QFontMetrics& Metrics, int32_t MaxWidth)
{
    if (Path.size() > MaxCompactPath || Metrics.horizontalAdvance(Path) <= MaxWidth)
        return Path;
    // Both separator styles count and the rightmost wins, so mixed paths are split correctly too.
    const qsizetype separator = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    if (separator < 0)
        return Path;
    const QString name = Path.mid(separator); // with its separator
    const QString folders = Path.left(separator);
    const QString ellipsis = QStringLiteral("...");
    // Drops one more character from the end of the folders each round and measures the whole
    // string again, so the first fit is the longest. For "C:/data/log.txt" the first try is
    // "C:/dat.../log.txt".
    for (qsizetype keep = folders.size() - 1; keep > 0; --keep) {
        const QString shortened = folders.left(keep) + ellipsis + name;
        if (Metrics.horizontalAdvance(shortened) <= MaxWidth)
            return shortened;
    }
    // Nothing fitted, so this shortest form is returned even when it is wider than MaxWidth.
    return ellipsis + name;
}

uint8_t ClampToByte(int64_t Value)
{
    return uint8_t(std::clamp<int64_t>(Value, 0, 255));
}

// The sums are made in 64 bits, so an extreme Amount cannot overflow before the clamp. Channels
// are clamped one by one, which can change the hue: 200 + 100 stops at 255 while 50 + 100 becomes
// 150.
TColor ShiftChannels(TColor Color, int64_t Amount)
{
    const TColor rgb = ColorToRGB(Color);
    return ColorFromRGB(ClampToByte(ColorRed(rgb) + Amount), ClampToByte(ColorGreen(rgb) + Amount),
                        ClampToByte(ColorBlue(rgb) + Amount));
}

} // namespace

QString EllipsePathString(const QString& Path, QPainter& Canvas, int32_t MaxWidth)
{
    return CompactPath(Path, Canvas.fontMetrics(), MaxWidth);
}

QString EllipsePathString(const QString& Path, const QLabel& Label)
{
    return CompactPath(Path, Label.fontMetrics(), Label.width());
}

TColor DarkenColour(TColor Color, int32_t Amount)
{
    // Widened before the negation, because the lowest int32_t has no positive counterpart in 32
    // bits. A negative Amount lightens.
    return ShiftChannels(Color, -int64_t(Amount));
}

TColor LightenColour(TColor Color, int32_t Amount)
{
    return ShiftChannels(Color, Amount);
}

// ---------------------------------------------------------------------------
// TBitmapPixels

namespace {

const QString PixelFormatNotSupported = QStringLiteral("Pixel format is not supported");

// A channel narrowed to 5 or 6 bits the classic way: divided by 255/31 or
// 255/63 and truncated. In double 255 / (255/31) falls just short of 31;
// extended precision gives 31, so full intensity stays full.
uint16_t Narrow(uint8_t Channel, int MaxValue)
{
    // The result is truncated, not rounded: 128 with MaxValue 31 is 128 / 8.226 = 15.56 and
    // becomes 15.
    return uint16_t(Channel / (255.0L / MaxValue));
}

} // namespace

// A side of 0 yields a null QImage, which reports 0 by 0. FEmptySize keeps the requested size, so
// a 5 by 0 accessor still answers 5 for its width and can grow in height later.
TBitmapPixels::TBitmapPixels(int32_t Width, int32_t Height)
    : FCreated(std::make_unique<QImage>(std::max(Width, 0), std::max(Height, 0), QImage::Format_RGB888)),
      FEmptySize(std::max(Width, 0), std::max(Height, 0))
{
    FBitmap = FCreated.get();
    if (!FBitmap->isNull())
        FBitmap->fill(Qt::white);
}

TBitmapPixels::TBitmapPixels(QImage* Bitmap, bool Copy)
{
    if (Bitmap == nullptr)
        throw EArgumentNilException(QStringLiteral("Bitmap"));
    if (Copy) {
        FCreated = std::make_unique<QImage>(Bitmap->copy());
        FBitmap = FCreated.get();
    } else {
        // The caller's QImage object is used directly, so a conversion below or a later resize
        // replaces its contents in place. It has to outlive the accessor.
        FBitmap = Bitmap;
    }
    ClearRowCache();
    if (FBitmap->isNull()) {
        FPixelFormat =
            FBitmap->format() == QImage::Format_Invalid ? QImage::Format_RGB888 : FBitmap->format();
        return;
    }
    FPixelFormat = FBitmap->format();
    if (FPixelFormat == QImage::Format_RGB888)
        return;
    // The first of the classic formats the image takes; else it stays as it is.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB16, QImage::Format_RGB555}) {
        if (TrySetPixelFormat(format))
            break;
    }
}

TBitmapPixels::~TBitmapPixels()
{
    // Ends the painter while the image it paints on still exists.
    FCanvas.reset();
}

int32_t TBitmapPixels::Width() const
{
    return FBitmap->isNull() ? FEmptySize.width() : FBitmap->width();
}

int32_t TBitmapPixels::Height() const
{
    return FBitmap->isNull() ? FEmptySize.height() : FBitmap->height();
}

void TBitmapPixels::SetWidth(int32_t Value)
{
    SetSize(Value, Height());
}

void TBitmapPixels::SetHeight(int32_t Value)
{
    SetSize(Width(), Value);
}

void TBitmapPixels::SetSize(int32_t NewWidth, int32_t NewHeight)
{
    NewWidth = std::max(NewWidth, 0);
    NewHeight = std::max(NewHeight, 0);
    if (NewWidth == Width() && NewHeight == Height())
        return;
    // The painter and the row pointers refer to the old pixel data and must be gone before the
    // image is replaced.
    FCanvas.reset();
    ClearRowCache();
    // Read before the image is replaced: if the new size is empty, this is the only record of the
    // format, and growing again later uses it.
    FPixelFormat = PixelFormat();
    FEmptySize = QSize(NewWidth, NewHeight);
    QImage resized(NewWidth, NewHeight, FPixelFormat);
    if (!resized.isNull()) {
        // In an indexed image the copied rows hold table positions, which mean nothing without the
        // same table.
        resized.setColorTable(FBitmap->colorTable());
        resized.fill(Qt::white);
        // A null image has no rows: its width and height are 0 here.
        const int rows = std::min(NewHeight, FBitmap->height());
        // Bits are rounded up to whole bytes: 5 pixels of 24 bits give (120 + 7) / 8 = 15. The
        // copy goes row by row because the two images can have different row strides.
        const qsizetype rowBytes =
            (qsizetype(std::min(NewWidth, FBitmap->width())) * resized.depth() + 7) / 8;
        for (int y = 0; y < rows; ++y)
            std::memcpy(resized.scanLine(y), FBitmap->constScanLine(y), size_t(rowBytes));
    }
    *FBitmap = std::move(resized);
}

QImage::Format TBitmapPixels::PixelFormat() const
{
    return FBitmap->isNull() ? FPixelFormat : FBitmap->format();
}

void TBitmapPixels::SetPixelFormat(QImage::Format Value)
{
    if (!TrySetPixelFormat(Value))
        throw Exception(PixelFormatNotSupported);
}

bool TBitmapPixels::TrySetPixelFormat(QImage::Format Value)
{
    if (Value == QImage::Format_Invalid || Value >= QImage::NImageFormats)
        return false;
    if (Value == PixelFormat())
        return true;
    // From here on a painter obtained earlier from Canvas() is no longer valid, even if the
    // conversion then fails; the next Canvas() call makes a new one.
    FCanvas.reset();
    ClearRowCache();
    // There are no pixels to convert, so the format is only noted for the time the image gets a
    // size.
    if (FBitmap->isNull()) {
        FPixelFormat = Value;
        return true;
    }
    QImage converted = FBitmap->convertToFormat(Value);
    if (converted.format() != Value)
        return false; // the image keeps its format
    *FBitmap = std::move(converted);
    FPixelFormat = Value;
    return true;
}

QPainter& TBitmapPixels::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<QPainter>(FBitmap);
    return *FCanvas;
}

void TBitmapPixels::ClearRowCache()
{
    FRow = -1;
    FRowBits = nullptr;
    FArr16 = nullptr;
    FArr24 = nullptr;
    FArr32 = nullptr;
}

void TBitmapPixels::CheckPosition(int32_t X, int32_t Y) const
{
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}

void TBitmapPixels::CacheRow(int32_t Y)
{
    const uchar* bits = FBitmap->bits(); // unshares the image data first
    // The row number alone is not enough. When the image data was shared, bits() has just moved it
    // to new storage, and the old pointers would still lead into the other copy.
    if (Y == FRow && bits == FRowBits)
        return;
    ClearRowCache();
    uchar* line = FBitmap->scanLine(Y);
    switch (FBitmap->format()) {
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        FArr16 = reinterpret_cast<uint16_t*>(line);
        break;
    case QImage::Format_RGB888:
        FArr24 = line;
        break;
    case QImage::Format_RGB32:
        FArr32 = reinterpret_cast<uint32_t*>(line);
        break;
    // Other formats leave all three pointers null, which sends Pixel on to QImage's own access.
    default:
        break;
    }
    FRow = Y;
    FRowBits = bits;
}

TColor TBitmapPixels::Pixel(int32_t X, int32_t Y)
{
    // The check must come first, since the cached pointers are indexed without any further test.
    CheckPosition(X, Y);
    CacheRow(Y);
    if (FArr24) {
        const uint8_t* pixel = FArr24 + 3 * X;
        return ColorFromRGB(pixel[0], pixel[1], pixel[2]);
    }
    if (FArr32)
        return TColorConvert::ToColor(FArr32[X]);
    // Also serves the 16- and 15-bit formats: QImage widens their narrow channels back to 8 bits,
    // so a colour read there can differ from the one written.
    const QRgb rgb = FBitmap->pixel(X, Y);
    return ColorFromRGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void TBitmapPixels::SetPixel(int32_t X, int32_t Y, TColor Color)
{
    CheckPosition(X, Y);
    CacheRow(Y);
    const uint8_t r = ColorRed(Color);
    const uint8_t g = ColorGreen(Color);
    const uint8_t b = ColorBlue(Color);
    switch (FBitmap->format()) {
    case QImage::Format_RGB888:
        FArr24[3 * X] = r;
        FArr24[3 * X + 1] = g;
        FArr24[3 * X + 2] = b;
        return;
    case QImage::Format_RGB32:
        FArr32[X] = qRgb(r, g, b); // this format keeps its unused byte at 0xFF
        return;
    case QImage::Format_RGB16:
        // Packs red into the top 5 bits, green into the middle 6 and blue into the low 5 by
        // multiplying instead of shifting. White gives 31 * 2048 + 63 * 32 + 31 = 65535.
        FArr16[X] = uint16_t(Narrow(r, 31) * 2048 + Narrow(g, 63) * 32 + Narrow(b, 31));
        return;
    case QImage::Format_RGB555:
        // Here green has 5 bits as well and the top bit stays 0: white gives 31 * 1024 + 31 * 32 +
        // 31 = 32767.
        FArr16[X] = uint16_t(Narrow(r, 31) * 1024 + Narrow(g, 31) * 32 + Narrow(b, 31));
        return;
    default:
        break;
    }
    if (FBitmap->colorCount() > 0) {
        // Indexed images take the nearest colour of their table.
        const QList<QRgb> table = FBitmap->colorTable();
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < table.size(); ++i) {
            const int dr = qRed(table[i]) - r, dg = qGreen(table[i]) - g, db = qBlue(table[i]) - b;
            // Squared distance over the three channels, at most 3 * 255 * 255 = 195075, so int is
            // wide enough.
            const int distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index when several entries are equally near.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        // For an indexed image setPixel takes a table index, not a colour.
        FBitmap->setPixel(X, Y, uint(best));
        return;
    }
    FBitmap->setPixelColor(X, Y, QColor(r, g, b));
}

QImage GetWindowBitmap(QWidget& Form)
{
    QImage bitmap(Form.size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, and the shifted rendering leaves row 0 and column 0
    // untouched.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    // The shift also pushes the widget's last row and column out of the image, which is no larger
    // than the widget.
    Form.render(&painter, QPoint(1, 1));
    return bitmap;
}

} // namespace trv
