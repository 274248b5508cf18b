/*
 * Paints a compass rose in two stages, so that painting the map costs no more than drawing an
 * image. ReCreateCompassRoseVector turns the colours into a vector design, and ReDrawCompassRose
 * renders that design into FBuff at the item's size. SetRect repeats the second stage when the
 * size changes, and Paint puts FBuff on the canvas. A colour change needs both stages, in that
 * order.
 */
#include "gpnCompassRoseObject.h"

#include <QPainter>

namespace gpn {

using namespace trv;

TCompassRoseObjectLayerItem::TCompassRoseObjectLayerItem(TObjectMapLayer* Layer)
    : TBaseObjectLayerItem(Layer), FVecDocRenderer(std::make_unique<TBitmap32VecDocRenderer>())
{
    SetGrabberOptions({goResizable, goFixedAspect});
    // The design must exist before SetRect, which renders it at once because there is no cache
    // yet.
    ReCreateCompassRoseVector();
    SetRect(MakeRect(0, 0, 256, 256));
}

TCompassRoseObjectLayerItem::~TCompassRoseObjectLayerItem() = default;

void TCompassRoseObjectLayerItem::ReCreateCompassRoseVector()
{
    // Coordinates on a 512 by 512 page with its centre at (256, 256). Each triangle joins a tip
    // 203 units from the centre (256 - 53), the centre itself and an inner corner 53 units off on
    // both axes. Neighbours in the list share a tip two by two, clockwise from the north.
    static const char* const Triangles[8] = {"256,53 256,256 203,203",  "256,53 256,256 309,203",
                                             "459,256 256,256 309,203", "459,256 256,256 309,309",
                                             "256,459 256,256 309,309", "256,459 256,256 203,309",
                                             "53,256 256,256 203,309",  "53,256 256,256 203,203"};
    auto doc = std::make_unique<TVectorDoc>(512, 512);
    doc->Add(std::make_unique<TClearItem>(doc.get())).SetColor(0);
    for (int i = 0; i < 8; ++i) {
        auto& t = doc->Add(std::make_unique<TPolygonItem>(doc.get()));
        t.SetPoints(QString::fromLatin1(Triangles[i]));
        // The even triangle of each pair is dark and the odd one light, so a point shows two
        // shades: for north, 0 is the dark left half and 1 the light right half.
        t.SetFillColor(i % 2 == 0 ? FDarkColor : FLightColor);
        t.SetStrokeColor(FLineColor);
        t.SetStrokeSize(1);
    }
    struct TLetter
    {
        const char* Text;
        float X, Y;
        THAlign H;
        TVAlign V;
    };
    // Each letter is anchored at the middle of a page edge and aligned to that edge, so it extends
    // inwards: N hangs down from (256, 0).
    static const TLetter Letters[4] = {{"N", 256, 0, haCenter, vaTop},
                                       {"S", 256, 512, haCenter, vaBottom},
                                       {"E", 512, 256, haRight, vaCenter},
                                       {"W", 0, 256, haLeft, vaCenter}};
    for (const TLetter& l : Letters) {
        auto& t = doc->Add(std::make_unique<TTextItem>(doc.get()));
        t.SetText(QString::fromLatin1(l.Text)).SetFont(QStringLiteral("Arial"), -1);
        t.SetPos(VecNum(l.X), VecNum(l.Y));
        t.SetSize(VecNum(0.0f), VecNum(42.0f));
        t.SetAlign(l.H, l.V);
        t.SetFillColor(FFontColor);
    }
    FVecDoc = std::move(doc);
    // FVecDoc owns the design and the renderer is given a plain pointer, so each rebuilt design
    // has to be handed over again.
    FVecDocRenderer->SetVectorDoc(FVecDoc.get());
}

void TCompassRoseObjectLayerItem::ReDrawCompassRose()
{
    // Dropped first, so that each early return below leaves a null cache. The counter also rises
    // for an empty rectangle or a failed drawing.
    FBuff = QImage();
    ++FRedraws;
    const TRect& r = Rect();
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0)
        return;
    QImage buff(RectWidth(r), RectHeight(r), QImage::Format_ARGB32);
    buff.fill(Qt::transparent);
    try {
        FVecDocRenderer->Render(buff);
    } catch (...) {
        // No cache: only the background and border are drawn.
        return;
    }
    FBuff = buff;
}

void TCompassRoseObjectLayerItem::SetRect(const TRect& Value)
{
    TBaseObjectLayerItem::SetRect(Value);
    const TRect& r = Rect();
    // A move keeps the cache: going from (0, 0)-(256, 256) to (40, 10)-(296, 266) is still 256 by
    // 256. After a failed drawing the cache is null, so the next call tries again.
    if (!FBuff.isNull() && FBuff.width() == RectWidth(r) && FBuff.height() == RectHeight(r))
        return;
    ReDrawCompassRose();
}

void TCompassRoseObjectLayerItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    if (!FBuff.isNull()) {
        const TRect& r = Rect();
        Canvas.save();
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        Canvas.drawImage(QRectF(r.Left, r.Top, RectWidth(r), RectHeight(r)), FBuff);
        Canvas.restore();
    }
    // The grabbers come last so that the rose does not cover them.
    PaintGrabbers(Canvas);
}

} // namespace gpn
