/*
 * Edits a point through two number boxes, a label box and a colour swatch. The controls themselves
 * hold the data: setters write into them, getters read them back, and no separate copy exists.
 * OKClick tests both coordinates with the same parser the getters use, so after an accepted dialog
 * the unchanged texts can be read without a conversion error.
 */
#include "gpnInfoQueryPointDialog.h"

#include "gpnDialogFields.h"
#include "gpnNumberText.h"
#include "trvAppExceptionHandler.h"
#include "trvColor32Button.h"
#include "trvExceptions.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwDialogFrame.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace gpn {

namespace {

// Throws instead of returning a default, so a getter called on unreadable text cannot pass off 0
// as a coordinate.
long double ReadNumber(const QLineEdit* Edit)
{
    long double v = 0;
    if (!trv::TryStrToFloat(Edit->text(), v))
        throw trv::EConvertError(QStringLiteral("'") + Edit->text() +
                                 QStringLiteral("' is not a valid floating point value"));
    return v;
}

} // namespace

TInfoQueryPointDialog::TInfoQueryPointDialog(QWidget* Parent) : QDialog(Parent)
{
    FColorChooser = trw::TColorChooserFactory::GetObject();
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Info query point"), QStringLiteral("Info query point"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    auto* form = new QFormLayout();
    edX = new QLineEdit(this);
    edY = new QLineEdit(this);
    edLabel = new QLineEdit(this);
    shpColor = NewColorSwatch(this);
    // NewColorSwatch turns the checkerboard on to show opacity; it is not needed here because the
    // point's colour is kept opaque.
    shpColor->SetShowCheckerboard(false);
    shpColor->SetSelectedColor(0xFF000000);
    form->addRow(QStringLiteral("X:"), edX);
    form->addRow(QStringLiteral("Y:"), edY);
    form->addRow(QStringLiteral("Label (optional):"), edLabel);
    form->addRow(QStringLiteral("Color:"), shpColor);
    frame.Content->addLayout(form);
    frame.Content->addStretch(1);
    resize(320, 230);

    shpColor->OnClick = [this](void*) {
        trv::GuardHandler(this, [&] {
            // The chooser's result may carry transparency, so the alpha byte is forced to full:
            // 0x80FF0000 becomes 0xFFFF0000.
            if (ChooseSwatchColor(*FColorChooser, *shpColor))
                shpColor->SetSelectedColor(shpColor->SelectedColor() | 0xFF000000u);
        });
    };
}

long double TInfoQueryPointDialog::PointX() const
{
    return ReadNumber(edX);
}

void TInfoQueryPointDialog::SetPointX(long double Value)
{
    // The box keeps five decimals, so a value set and read back is rounded: 12.3456789 returns as
    // 12.34568.
    edX->setText(FormatUserFloat("%.5f", static_cast<double>(Value)));
}

long double TInfoQueryPointDialog::PointY() const
{
    return ReadNumber(edY);
}

void TInfoQueryPointDialog::SetPointY(long double Value)
{
    edY->setText(FormatUserFloat("%.5f", static_cast<double>(Value)));
}

trv::TColor32 TInfoQueryPointDialog::PointColor() const
{
    // The alpha is forced again on reading, since ColorSwatch() lets other code set the swatch
    // directly.
    return shpColor->SelectedColor() | 0xFF000000u;
}

void TInfoQueryPointDialog::SetPointColor(trv::TColor32 Value)
{
    shpColor->SetSelectedColor(Value | 0xFF000000u);
}

QString TInfoQueryPointDialog::PointLabel() const
{
    return edLabel->text();
}

void TInfoQueryPointDialog::SetPointLabel(const QString& Value)
{
    edLabel->setText(Value);
}

void TInfoQueryPointDialog::OKClick()
{
    long double v = 0;
    // X is tested first, so when both boxes are unreadable only X is reported. Returning without
    // accept() keeps the dialog open with the texts as typed.
    if (!trv::TryStrToFloat(edX->text(), v)) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a number for X"), QStringLiteral("Value"));
        return;
    }
    if (!trv::TryStrToFloat(edY->text(), v)) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a number for Y"), QStringLiteral("Value"));
        return;
    }
    accept();
}

} // namespace gpn
