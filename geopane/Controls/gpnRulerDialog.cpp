/*
 * Builds a small fixed-size form whose widgets are the only store of the ruler's values: the
 * setters write to them and the getters read them back, with no copy in between. The dialog does
 * not touch a ruler itself, so its user sets the three values, runs it and reads them afterwards.
 * The colour shape reports a left press through its callback, which leads to the colour chooser
 * and back into the shape.
 */
#include "gpnRulerDialog.h"

#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvSysUtils.h"
#include "trwColorChooser.h"
#include "trwDialogFrame.h"

#include <QButtonGroup>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace gpn {

TRulerColorShape::TRulerColorShape(QWidget* Parent) : QWidget(Parent)
{
    setFixedSize(41, 21);
    setCursor(Qt::PointingHandCursor);
}

void TRulerColorShape::SetBrushColor(trv::TColor32 Value)
{
    // Alpha is forced before the comparison, so 0x0000FFFF counts as equal to a current 0xFF00FFFF
    // and causes no repaint.
    const trv::TColor32 opaque = Value | 0xFF000000u;
    if (opaque == FBrushColor)
        return;
    FBrushColor = opaque;
    update();
}

void TRulerColorShape::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter painter(this);
        painter.setPen(QColor(Qt::black));
        painter.setBrush(QColor::fromRgba(FBrushColor));
        // A one pixel outline reaches one pixel past the rectangle's width and height, so the 41
        // by 21 shape draws 40 by 20 to keep its right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    });
}

void TRulerColorShape::mousePressEvent(QMouseEvent* Event)
{
    trv::GuardHandler(this, [this, Event] {
        // The callback may be unset, and calling an empty std::function throws.
        if (Event->button() == Qt::LeftButton && OnMouseDown)
            OnMouseDown();
    });
}

TRulerDialog::TRulerDialog(QWidget* Parent) : QDialog(Parent)
{
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    const trw::TDialogFrame frame =
        trw::BuildDialogFrame(this, QStringLiteral("Ruler"), QStringLiteral("Ruler"), [this] { accept(); });

    auto* form = new QFormLayout();
    FEdLocation = new QLineEdit(this);
    form->addRow(QStringLiteral("Location:"), FEdLocation);

    auto* types = new QHBoxLayout();
    FRbHorizontal = new QRadioButton(QStringLiteral("Horizontal"), this);
    FRbVertical = new QRadioButton(QStringLiteral("Vertical"), this);
    // Exclusive within the group, yet both may be off until one is chosen.
    auto* group = new QButtonGroup(this);
    group->addButton(FRbHorizontal);
    group->addButton(FRbVertical);
    types->addWidget(FRbHorizontal);
    types->addWidget(FRbVertical);
    types->addStretch(1);
    form->addRow(QStringLiteral("Type: "), types);

    FShpColor = new TRulerColorShape(this);
    FShpColor->OnMouseDown = [this] { ChooseColor(); };
    form->addRow(QStringLiteral("Color: "), FShpColor);
    frame.Content->addLayout(form);
    frame.Content->addStretch(1);

    // The setters write straight into the widgets, so these defaults can only come after all of
    // them exist.
    SetRulerLocation(0);
    SetRulerColor(0xFF00FFFF);
    SetRulerOrientation(roVertical);
    setFixedSize(277, 210);
}

float TRulerDialog::RulerLocation() const
{
    return float(trv::StrToFloat(FEdLocation->text()));
}

void TRulerDialog::SetRulerLocation(float Value)
{
    // The text keeps three decimals, so a location of 12.34567 reads back as about 12.346 even
    // when the user changes nothing.
    FEdLocation->setText(FormatUserFloat("%.3f", Value));
}

TRulerOrientation TRulerDialog::RulerOrientation() const
{
    if (FRbHorizontal->isChecked())
        return roHorizontal;
    if (FRbVertical->isChecked())
        return roVertical;
    throw trv::EInvalidOperation(QStringLiteral("Please select an orientation"));
}

// Checking one button unchecks the other through their exclusive group.
void TRulerDialog::SetRulerOrientation(TRulerOrientation Value)
{
    (Value == roHorizontal ? FRbHorizontal : FRbVertical)->setChecked(true);
}

trv::TColor32 TRulerDialog::RulerColor() const
{
    return FShpColor->BrushColor() | 0xFF000000u;
}

void TRulerDialog::SetRulerColor(trv::TColor32 Value)
{
    FShpColor->SetBrushColor(Value);
}

void TRulerDialog::ChooseColor()
{
    const trw::IColorChooserPtr chooser = trw::TColorChooserFactory::GetObject();
    chooser->SetColor32(FShpColor->BrushColor());
    // A cancelled chooser leaves the shape as it was.
    if (chooser->Execute())
        FShpColor->SetBrushColor(chooser->GetColor32());
}

} // namespace gpn
