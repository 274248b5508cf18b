/*
 * Collects a numeric range, a label and a colour for one class, with the child widgets holding the
 * values. Numbers pass through text both ways: SetMin and SetMax format a double into the boxes,
 * and Min and Max parse the boxes anew on each call. OKClick accepts the dialog only once
 * RangeBoxesRead passes the range boxes, so Min and Max are best read after acceptance.
 */
#include "gpnAddColorClassDialog.h"

#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvColor32Button.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwDialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace gpn {

TAddColorClassDialog::TAddColorClassDialog(QWidget* Parent) : QDialog(Parent)
{
    FColorChooser = trw::TColorChooserFactory::GetObject(trw::TColorChooserDialogOptions{trw::cdoOpacity});
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Color class"), QStringLiteral("Set color class"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    auto* grid = new QGridLayout();
    FRange = AddRangeRows(grid, 0, this);
    // The rows are numbered by hand: AddRangeRows was given row 0 and the label follows at row 3,
    // so a change to the range rows means renumbering these.
    grid->addWidget(new QLabel(QStringLiteral("Class label:"), this), 3, 0);
    edClassLabel = new QLineEdit(this);
    grid->addWidget(edClassLabel, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Leave blank to use default range label"), this), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 5, 0);
    btnColorShape = NewColorSwatch(this);
    grid->addWidget(btnColorShape, 5, 1, Qt::AlignLeft);
    frame.Content->addLayout(grid);
    frame.Content->addStretch(1);
    resize(392, 243);
    UseDialogFont(this);

    // QLineEdit has no double-click signal, so the dialog watches the box's events; without this
    // line eventFilter would not see them.
    edClassLabel->installEventFilter(this);
    btnColorShape->OnClick = [this](void*) {
        trv::GuardHandler(this, [&] { ChooseSwatchColor(*FColorChooser, *btnColorShape); });
    };
}

void TAddColorClassDialog::SetValueRange(const trv::TValueRange& Range)
{
    FRange.FullRange->setText(FormatFullRange(Range));
}

double TAddColorClassDialog::Min() const
{
    return trv::StrToFloat(FRange.Min->text());
}

double TAddColorClassDialog::Max() const
{
    return trv::StrToFloat(FRange.Max->text());
}

void TAddColorClassDialog::SetMin(double Value)
{
    // Only three decimals survive the trip through the box: 0.0004 is written as 0.000, and Min
    // then returns 0.
    FRange.Min->setText(FormatUserFloat("%.3f", Value));
}

void TAddColorClassDialog::SetMax(double Value)
{
    FRange.Max->setText(FormatUserFloat("%.3f", Value));
}

QString TAddColorClassDialog::ClassLabel() const
{
    return edClassLabel->text();
}

void TAddColorClassDialog::SetClassLabel(const QString& Value)
{
    edClassLabel->setText(Value);
}

trv::TColor32 TAddColorClassDialog::ClassColor() const
{
    return btnColorShape->SelectedColor();
}

void TAddColorClassDialog::SetClassColor(trv::TColor32 Value)
{
    btnColorShape->SetSelectedColor(Value);
}

bool TAddColorClassDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edClassLabel && Event->type() == QEvent::MouseButtonDblClick) {
        const Qt::KeyboardModifiers modifiers = static_cast<QMouseEvent*>(Event)->modifiers();
        trv::GuardHandler(this, [&] { edClassLabelDblClick(modifiers); });
    }
    // The base class's answer is returned even after the label was filled, so the double-click
    // still goes on to the line edit.
    return QDialog::eventFilter(Watched, Event);
}

void TAddColorClassDialog::edClassLabelDblClick(Qt::KeyboardModifiers Modifiers)
{
    double lo = 0;
    double hi = 0;
    // Unless both boxes hold numbers, the label is left as it was, without a message.
    if (!trv::TryStrToFloat(FRange.Min->text(), lo) || !trv::TryStrToFloat(FRange.Max->text(), hi))
        return;
    const char* number = "%.1f";
    // Alt wins over Shift, while Ctrl only picks the separator and combines with either. For 5 and
    // 12 a plain double-click gives "5.0 to 12.0", Shift with Ctrl "5.00 - 12.00" and Alt "5% to
    // 12%". The percent form only appends the sign; it does not multiply by 100.
    if (Modifiers & Qt::AltModifier)
        number = "%.0f%%";
    else if (Modifiers & Qt::ShiftModifier)
        number = "%.2f";
    const QString separator =
        (Modifiers & Qt::ControlModifier) ? QStringLiteral(" - ") : QStringLiteral(" to ");
    edClassLabel->setText(FormatUserFloat(number, lo) + separator + FormatUserFloat(number, hi));
}

void TAddColorClassDialog::OKClick()
{
    if (!RangeBoxesRead(FRange)) {
        trv::TMsgBox::Error(QStringLiteral("Please enter the min and max range for the color class."),
                            QStringLiteral("Range"));
        return;
    }
    accept();
}

} // namespace gpn
