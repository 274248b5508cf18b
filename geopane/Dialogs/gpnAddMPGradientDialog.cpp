/*
 * Edits one gradient part by tying two number boxes to a gradient editor. A change of text in
 * either box runs edMinChange or edMaxChange, which replaces one end of the editor's value range
 * and keeps the other. The colour stops live in the editor and are read back from it by Stops.
 * OKClick accepts only when the boxes pass RangeBoxesRead and the editor has at least one grabber.
 */
#include "gpnAddMPGradientDialog.h"

#include "gpnDialogFields.h"
#include "gpnGradientEditorFrame.h"
#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvGradientEditor.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwDialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gpn {

TAddMPGradientDialog::TAddMPGradientDialog(QWidget* Parent) : QDialog(Parent)
{
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Gradient"), QStringLiteral("Gradient range"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    auto* grid = new QGridLayout();
    FRange = AddRangeRows(grid, 0, this);
    grid->setColumnStretch(2, 1);
    frame.Content->addLayout(grid);
    FGradEditFrame = new TGradientEditorFrame(this);
    frame.Content->addWidget(FGradEditFrame);
    resize(548, 296);
    UseDialogFont(this);

    connect(FRange.Min, &QLineEdit::textChanged, this,
            [this] { trv::GuardHandler(this, [&] { edMinChange(); }); });
    connect(FRange.Max, &QLineEdit::textChanged, this,
            [this] { trv::GuardHandler(this, [&] { edMaxChange(); }); });
}

double TAddMPGradientDialog::Min() const
{
    return trv::StrToFloat(FRange.Min->text());
}

double TAddMPGradientDialog::Max() const
{
    return trv::StrToFloat(FRange.Max->text());
}

trv::TColorStops TAddMPGradientDialog::Stops() const
{
    return FGradEditFrame->GradEdit()->GetGradient()->GetStops();
}

void TAddMPGradientDialog::SetValueRange(const trv::TValueRange& Range)
{
    FValueRange = Range;
    FRange.FullRange->setText(FormatFullRange(Range));
}

void TAddMPGradientDialog::SetData(const TMPGradItem& Item)
{
    // Changing a box's text emits textChanged at once, so the editor's value range already follows
    // the item when its stops are added below.
    FRange.Min->setText(FormatUserFloat("%.3f", Item.Min));
    FRange.Max->setText(FormatUserFloat("%.3f", Item.Max));
    for (const trv::TColorStop& stop : Item.Stops)
        FGradEditFrame->GradEdit()->Add(stop.Color, stop.Location);
}

void TAddMPGradientDialog::edMinChange()
{
    double v = 0;
    trw::TGradientEditor* editor = FGradEditFrame->GradEdit();
    // Text that is not a number yet, such as a lone minus sign, leaves the editor's range alone
    // until more is typed.
    if (trv::TryStrToFloat(FRange.Min->text(), v))
        editor->SetValueRange(trv::TValueRange::Create(v, editor->ValueRange().Max));
}

void TAddMPGradientDialog::edMaxChange()
{
    double v = 0;
    trw::TGradientEditor* editor = FGradEditFrame->GradEdit();
    // This runs on each keystroke: with a range of 0 to 10, replacing the text by typing 25 sets
    // the range to 0 to 2 first and then 0 to 25.
    if (trv::TryStrToFloat(FRange.Max->text(), v))
        editor->SetValueRange(trv::TValueRange::Create(editor->ValueRange().Min, v));
}

void TAddMPGradientDialog::OKClick()
{
    // The range is checked before the colours, so the user gets one message at a time, and
    // returning without accept keeps the dialog open with its entries.
    if (!RangeBoxesRead(FRange)) {
        trv::TMsgBox::Error(QStringLiteral("Please enter a min and max value."), QStringLiteral("Value"));
        return;
    }
    if (FGradEditFrame->GradEdit()->GrabberCount() == 0) {
        trv::TMsgBox::Error(QStringLiteral("Please add one or more colors to the gradient."),
                            QStringLiteral("Colors"));
        return;
    }
    accept();
}

} // namespace gpn
