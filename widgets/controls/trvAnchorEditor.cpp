/*
 * Draws the anchor diagram and turns a press on one of its four selectors into a toggled anchor.
 * CalcRects derives the geometry from the widget's size, the selector size and the line margin,
 * and caches it; painting, hit testing and the rectangle getters go through it first, so they
 * agree on the same rectangles. A press runs Toggle, then SetAnchordItem, which stores the value,
 * asks for a repaint and fires OnChanged.
 */
#include "trvAnchorEditor.h"

#include "trvAppExceptionHandler.h"
#include "trwPaintHelpers.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace trw {

using namespace trv;

namespace {

// Shares its index with FAnchorRects; Render also counts on 0 and 2 being the horizontal sides.
const TAnchorKind kKinds[4] = {akLeft, akTop, akRight, akBottom};

// A rectangle from its four sides, as the diagram's geometry is given.
QRect FromSides(int Left, int Top, int Right, int Bottom)
{
    // Right and Bottom are exclusive, but QRect's two-point constructor takes the last pixel
    // inside: sides 5 and 24 give x from 5 to 23, width 19.
    return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1));
}

int RightOf(const QRect& R)
{
    return R.left() + R.width();
}

int BottomOf(const QRect& R)
{
    return R.top() + R.height();
}

} // namespace

TAnchorEditor::TAnchorEditor(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAnchorEditor::SetAnchordItem(TAnchors Value)
{
    // An unchanged value ends here, so a handler of OnChanged may set the same value again without
    // looping.
    if (Value == FAnchorsData)
        return;
    FAnchorsData = Value;
    update();
    if (OnChanged)
        OnChanged(this);
}

void TAnchorEditor::Toggle(TAnchorKind Anchor)
{
    SetAnchordItem(FAnchorsData ^ Anchor);
}

void TAnchorEditor::SetSelectorSize(int Value)
{
    if (Value == FSelectorSize)
        return;
    FSelectorSize = Value;
    // No widget has a negative size, so this makes the next CalcRects recompute.
    FRectsFor = QSize(-1, -1);
    update();
}

void TAnchorEditor::SetLineMargin(int Value)
{
    if (Value == FLineMargin)
        return;
    FLineMargin = Value;
    FRectsFor = QSize(-1, -1);
    update();
}

const std::array<QRect, 4>& TAnchorEditor::AnchorRects() const
{
    CalcRects();
    return FAnchorRects;
}

const QRect& TAnchorEditor::OuterBoxRect() const
{
    CalcRects();
    return FOuterBoxRect;
}

const QRect& TAnchorEditor::InnerBoxRect() const
{
    CalcRects();
    return FInnerBoxRect;
}

// At 90 by 90 with selector size 10 and margin 5, the inner box starts at 29 and is 30 wide, the
// left selector spans x 5 to 23 and the right one x 64 to 84, both y 39 to 48.
void TAnchorEditor::CalcRects() const
{
    if (FRectsFor == size())
        return;
    FRectsFor = size();
    const int w = width();
    const int h = height();
    const int mx = RoundToInt(w / 2.0);
    const int my = RoundToInt(h / 2.0);
    const int iw = RoundToInt(w / 3.0);
    const int ih = RoundToInt(h / 3.0);
    const int il = RoundToInt(mx - iw / 2.0) - 1;
    const int it = RoundToInt(my - ih / 2.0) - 1;
    FInnerBoxRect = QRect(il, it, iw, ih);
    FOuterBoxRect = QRect(0, 0, w, h);
    const int selTop = RoundToInt(my - FSelectorSize / 2.0) - 1;
    const int selLeft = RoundToInt(mx - FSelectorSize / 2.0) - 1;
    const int innerRight = RightOf(FInnerBoxRect);
    const int innerBottom = BottomOf(FInnerBoxRect);
    FAnchorRects[0] = FromSides(FLineMargin, selTop, il - FLineMargin, selTop + FSelectorSize);
    FAnchorRects[1] = FromSides(selLeft, FLineMargin, selLeft + FSelectorSize, it - FLineMargin);
    FAnchorRects[2] = FromSides(innerRight + FLineMargin, selTop, w - FLineMargin, selTop + FSelectorSize);
    FAnchorRects[3] = FromSides(selLeft, innerBottom + FLineMargin, selLeft + FSelectorSize, h - FLineMargin);
}

QImage TAnchorEditor::Render() const
{
    CalcRects();
    QImage image(size(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const bool enabled = isEnabled();
    image.fill(VclToQColor(enabled ? clWindow : clBtnFace));
    QPainter p(&image);
    p.setPen(VclToQColor(clBtnText));
    p.setBrush(VclToQColor(clBtnFace));
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size, hence the
    // shrinking.
    p.drawRect(FInnerBoxRect.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FOuterBoxRect.adjusted(0, 0, -1, -1));
    for (int i = 0; i < 4; ++i) {
        // A disabled editor shows all four sides as off, whatever FAnchorsData holds.
        const bool set = enabled && FAnchorsData.testFlag(kKinds[i]);
        const QColor color = VclToQColor(set ? clBtnText : clBtnShadow);
        const QRect& r = FAnchorRects[i];
        const int right = RightOf(r) - 1;
        const int bottom = BottomOf(r) - 1;
        QPen pen(color, 1, set ? Qt::SolidLine : Qt::DotLine);
        p.setPen(pen);
        const bool horizontal = (i == 0 || i == 2);
        if (horizontal) {
            const int y = RoundToInt(r.height() / 2.0 + r.top());
            p.drawLine(r.left(), y, right, y);
            // The end bars stay solid even when the middle line is dotted.
            p.setPen(QPen(color, 1));
            p.drawLine(r.left(), r.top(), r.left(), bottom);
            p.drawLine(right, r.top(), right, bottom);
        } else {
            const int x = RoundToInt(r.width() / 2.0 + r.left());
            p.drawLine(x, r.top(), x, bottom);
            p.setPen(QPen(color, 1));
            p.drawLine(r.left(), r.top(), right, r.top());
            p.drawLine(r.left(), bottom, right, bottom);
        }
    }
    return image;
}

void TAnchorEditor::paintEvent(QPaintEvent*)
{
    PaintRendered(this, [this] { return Render(); });
}

void TAnchorEditor::resizeEvent(QResizeEvent*)
{
    update();
}

void TAnchorEditor::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(Event);
}

void TAnchorEditor::mousePressEvent(QMouseEvent* Event)
{
    trv::GuardHandler(this, [&] {
        CalcRects();
        const QPoint pt = Event->position().toPoint();
        for (int i = 0; i < 4; ++i) {
            // Where selectors overlap in a small widget, the first in kKinds order takes the
            // press. Any mouse button counts.
            if (FAnchorRects[i].contains(pt)) {
                Toggle(kKinds[i]);
                return;
            }
        }
    });
}

} // namespace trw
