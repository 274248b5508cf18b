/*
 * Replays the commands of a vector document in list order onto a QImage, so later items cover
 * earlier ones. Render() makes a cleared image of the design size and hands it to Render(QImage&),
 * which picks a drawing function by the item's dynamic type. Positions pass through a
 * TTargetMapping built once per run, which calls MapNum with the width for X and the height for Y,
 * so the two axes scale independently. Failures travel as exceptions out of MapNum through the
 * drawing functions to the caller.
 */
#include "trvBitmap32VecDocRenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <climits>
#include <cmath>

namespace trv {

namespace {

const QString NoDocMessage = QStringLiteral("VectorDoc not initialized");

// The design size and the target size, for mapping numbers.
struct TTargetMapping
{
    int32_t DesignWidth;
    int32_t DesignHeight;
    int32_t BitmapWidth;
    int32_t BitmapHeight;

    float X(const TVecNum& Num) const
    {
        return TBitmap32VecDocRenderer::MapNum(Num, DesignWidth, BitmapWidth);
    }
    float Y(const TVecNum& Num) const
    {
        return TBitmap32VecDocRenderer::MapNum(Num, DesignHeight, BitmapHeight);
    }
};

void DrawClear(QImage& Bitmap, const TClearItem& Item)
{
    // Pixels are set, not blended.
    Bitmap.fill(Item.Color);
}

void DrawPolygon(QImage& Bitmap, const TPolygonItem& Item, const TTargetMapping& Map)
{
    // This test precedes the mapping, so a polygon with neither colour raises nothing even if its
    // points hold bad numbers.
    if (Item.Points.empty() || (!Item.FillColor.HasValue() && !Item.StrokeColor.HasValue()))
        return;

    // Every point is mapped before anything is drawn: a bad number draws nothing.
    QPolygonF Polygon;
    Polygon.reserve(qsizetype(Item.Points.size()));
    for (const TNumPoint& Point : Item.Points)
        Polygon.append(QPointF(Map.X(Point.X), Map.Y(Point.Y)));

    if (Bitmap.isNull())
        return;
    QPainter Painter(&Bitmap);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    // The fill goes first so that the inner half of the outline lies on top of it.
    if (Item.FillColor.HasValue()) {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor::fromRgba(Item.FillColor.GetValue()));
        Painter.drawPolygon(Polygon, Qt::OddEvenFill);
    }
    // A pen of width 0 would be Qt's one-pixel cosmetic pen; an outline of no
    // width draws nothing.
    if (Item.StrokeColor.HasValue() && Item.StrokeSize > 0) {
        // StrokeSize is used as it stands, not passed through Map, so an outline keeps its width
        // whatever the target size.
        QPen Pen(QColor::fromRgba(Item.StrokeColor.GetValue()), Item.StrokeSize, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        Pen.setMiterLimit(4);
        Painter.setPen(Pen);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPolygon(Polygon, Qt::OddEvenFill);
    }
}

void DrawText(QImage& Bitmap, const TTextItem& Item, const TTargetMapping& Map)
{
    if (Item.Text.isEmpty() || !Item.FillColor.HasValue())
        return;

    QFont Font(Item.FontName);
    // A FontSize of -1 takes the height from Item.Height, scaled with the target. A positive
    // FontSize is in points and ignores that scaling; any other value keeps the default size.
    if (Item.FontSize == -1) {
        const float PixelHeight = std::nearbyint(Map.Y(Item.Height));
        // Below one pixel the font keeps its default size, as a font height
        // of 0 does on the original platform.
        if (PixelHeight >= 1 && PixelHeight <= float(INT_MAX / 2))
            Font.setPixelSize(int(PixelHeight));
    } else if (Item.FontSize > 0) {
        Font.setPointSize(Item.FontSize);
    }

    // Measuring against Bitmap makes point sizes use the image's resolution, as the painter below
    // does.
    const QFontMetrics Metrics(Font, &Bitmap);
    const float TextWidth = float(Metrics.horizontalAdvance(Item.Text));
    const float TextHeight = float(Metrics.height());
    float X = Map.X(Item.X);
    float Y = Map.Y(Item.Y);
    // Left and top need no shift. With X at 100 and a text 30 wide, centre starts at 85 and right
    // at 70.
    if (Item.HAlign == haCenter)
        X -= TextWidth / 2;
    else if (Item.HAlign == haRight)
        X -= TextWidth;
    if (Item.VAlign == vaCenter)
        Y -= TextHeight / 2;
    else if (Item.VAlign == vaBottom)
        Y -= TextHeight;

    // Checked only after mapping, so a bad number raises even when there is no image to paint.
    if (Bitmap.isNull())
        return;
    QPainter Painter(&Bitmap);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter.setFont(Font);
    Painter.setPen(QColor::fromRgba(Item.FillColor.GetValue()));
    // (X, Y) is the top-left of the text's box; Qt draws from the baseline.
    const QPointF TopLeft(std::nearbyint(X), std::nearbyint(Y));
    Painter.drawText(TopLeft + QPointF(0, Metrics.ascent()), Item.Text);
}

} // namespace

float TBitmap32VecDocRenderer::MapNum(const TVecNum& Num, int32_t DesignSize, int32_t BitmapSize)
{
    // Pcnt wins when both parts are set. On a target of 400, Pcnt 25 gives 100, and so does Px 50
    // against a design size of 200.
    if (Num.Pcnt.HasValue())
        return Num.Pcnt.GetValue() / 100.0f * float(BitmapSize);
    if (Num.Px.HasValue()) {
        if (DesignSize <= 0)
            throw EInvalidOperation(QStringLiteral("VectorDoc has no design size to scale px values from"));
        return Num.Px.GetValue() / float(DesignSize) * float(BitmapSize);
    }
    throw EInvalidOperation(QStringLiteral("VecNum is missing Px and Pcnt values"));
}

QImage TBitmap32VecDocRenderer::Render()
{
    if (!FVectorDoc)
        throw Exception(NoDocMessage);
    QImage Bitmap;
    if (FVectorDoc->Width > 0 && FVectorDoc->Height > 0) {
        Bitmap = QImage(FVectorDoc->Width, FVectorDoc->Height, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is cleared to transparent before anything
        // is blended onto it.
        Bitmap.fill(0u);
    }
    Render(Bitmap);
    return Bitmap;
}

void TBitmap32VecDocRenderer::Render(QImage& Bitmap)
{
    if (!FVectorDoc)
        throw EInvalidOperation(NoDocMessage);
    // The conversion changes the caller's image itself.
    if (!Bitmap.isNull() && Bitmap.format() != QImage::Format_ARGB32)
        Bitmap.convertTo(QImage::Format_ARGB32);

    const TTargetMapping Map{FVectorDoc->Width, FVectorDoc->Height, Bitmap.width(), Bitmap.height()};
    // An item of none of these three types is passed over without an error.
    for (const std::unique_ptr<TVectorItem>& Command : FVectorDoc->Commands) {
        if (const auto* Polygon = dynamic_cast<const TPolygonItem*>(Command.get()))
            DrawPolygon(Bitmap, *Polygon, Map);
        else if (const auto* Text = dynamic_cast<const TTextItem*>(Command.get()))
            DrawText(Bitmap, *Text, Map);
        else if (const auto* Clear = dynamic_cast<const TClearItem*>(Command.get()))
            DrawClear(Bitmap, *Clear);
    }
}

} // namespace trv
