/*
 * Keeps a label and a square swatch as two rectangles that painting, hit testing and clicks all
 * share. LayoutControls computes them from the font and the label text, on construction, on a new
 * text and on resize. A confirmed colour only goes out through the callback, so the swatch keeps
 * its old colour until SetShapeColor is called.
 */
#include "gpnVectorFileLayerLegendControl.h"

#include "trvAppExceptionHandler.h"
#include "trvGraphics.h"
#include "trwColorChooser.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace gpn {

using trv::TColorConvert;

TVectorFileLayerLegendControl::TVectorFileLayerLegendControl(QWidget* Parent) : TBaseLegendControl(Parent)
{
    SetInstanceName("TVectorFileLayerLegendControl");
    // During construction this runs this class's version even when a derived object is being
    // built.
    LayoutControls();
}

TVectorFileLayerLegendControl* TVectorFileLayerLegendControl::CreateComp(QWidget* AOwner, trv::TColor Color)
{
    auto* comp = new TVectorFileLayerLegendControl(AOwner);
    comp->SetShapeColor(Color);
    return comp;
}

void TVectorFileLayerLegendControl::SetShapeColor(trv::TColor Value)
{
    if (Value == FShapeColor)
        return;
    FShapeColor = Value;
    update();
}

void TVectorFileLayerLegendControl::SetColorLabelText(const QString& Value)
{
    if (Value == FColorLabelText)
        return;
    FColorLabelText = Value;
    // The swatch starts where the text ends, so the rectangles must be renewed before the repaint.
    LayoutControls();
    update();
}

TShapeFileLayerLegendControlElement TVectorFileLayerLegendControl::HitTest(const QPoint& Pt) const
{
    if (FLabelRect.contains(Pt))
        return ceColorLabel;
    if (FColorRect.contains(Pt))
        return ceColor;
    return ceNone;
}

int TVectorFileLayerLegendControl::GetSuggestedHeight()
{
    return 2 * fontMetrics().height() + 10;
}

void TVectorFileLayerLegendControl::LayoutControls()
{
    const QFontMetrics fm = fontMetrics();
    // Row height and swatch side, at least 20. Text 40 wide and 16 high gives a label 40 x 20 at x
    // 4 and a swatch 20 x 20 at x 4 + 40 + 2 = 46.
    const int a = std::max(20, fm.height());
    FLabelRect = QRect(4, 4, fm.horizontalAdvance(FColorLabelText), a);
    FColorRect = QRect(FLabelRect.x() + FLabelRect.width() + 2, 4, a, a);
}

void TVectorFileLayerLegendControl::ColorMouseDown(const QPoint& Pt)
{
    if (HitTest(Pt) != ceColor)
        return;
    trw::IColorChooserPtr chooser = trw::TColorChooserFactory::GetObject(FShapeColor);
    // Without a callback the chooser still opens, but its colour is dropped.
    if (chooser->Execute() && FOnColorChanged)
        FOnColorChanged(this, chooser->GetColor());
}

void TVectorFileLayerLegendControl::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(TColorConvert::ToARGB(trv::clBtnFace)));
        p.setPen(QColor::fromRgba(TColorConvert::ToARGB(trv::clWindowText)));
        p.drawText(FLabelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FColorLabelText);
        p.setPen(Qt::black);
        p.setBrush(QColor::fromRgba(TColorConvert::ToARGB(FShapeColor)));
        // The outline extends one pixel past the given width and height, so the rectangle is
        // shrunk by one to stay inside FColorRect.
        p.drawRect(FColorRect.adjusted(0, 0, -1, -1));
    });
}

void TVectorFileLayerLegendControl::resizeEvent(QResizeEvent* Event)
{
    TBaseLegendControl::resizeEvent(Event);
    // A virtual call, so controls added by a derived class move too.
    trv::GuardHandler(this, [this] { LayoutControls(); });
}

void TVectorFileLayerLegendControl::mousePressEvent(QMouseEvent* Event)
{
    TBaseLegendControl::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint pt = Event->position().toPoint();
    trv::GuardHandler(this, [this, pt] { ColorMouseDown(pt); });
}

} // namespace gpn
