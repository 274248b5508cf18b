/*
 * Builds a form with a label box and a colour swatch whose contents are the dialog's only record
 * of the label and colour. A caller can fill them through the setters before showing the dialog
 * and read them through the getters once it is accepted. The OK button accepts without checking
 * either field.
 */
#include "gpnAddBasicPaletteColorDialog.h"

#include "gpnDialogFields.h"
#include "trvAppExceptionHandler.h"
#include "trvColor32Button.h"
#include "trwDialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gpn {

TAddBasicPaletteColorDialog::TAddBasicPaletteColorDialog(QWidget* Parent) : QDialog(Parent)
{
    // The swatch's click callback dereferences this chooser, so it has to be set before the swatch
    // can be clicked and held for as long as the dialog lives.
    FColorChooser = trw::TColorChooserFactory::GetObject(trw::TColorChooserDialogOptions{trw::cdoOpacity});
    const trw::TDialogFrame frame = trw::BuildDialogFrame(this, QStringLiteral("Basic palette color"),
                                                          QStringLiteral("Set color"), [this] { accept(); });
    FOKButton = frame.OKButton;
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("Label:"), this), 0, 0);
    edLabel = new QLineEdit(this);
    grid->addWidget(edLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Leave blank to use default range label"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 2, 0);
    btnColorShape = NewColorSwatch(this);
    grid->addWidget(btnColorShape, 2, 1, Qt::AlignLeft);
    frame.Content->addLayout(grid);
    frame.Content->addStretch(1);
    resize(392, 164);
    UseDialogFont(this);

    btnColorShape->OnClick = [this](void*) {
        trv::GuardHandler(this, [&] { ChooseSwatchColor(*FColorChooser, *btnColorShape); });
    };
}

QString TAddBasicPaletteColorDialog::PalLabel() const
{
    // A blank box comes back as an empty string; by the hint under the box, the caller has to
    // supply the default range label then.
    return edLabel->text();
}

void TAddBasicPaletteColorDialog::SetPalLabel(const QString& Value)
{
    edLabel->setText(Value);
}

trv::TColor32 TAddBasicPaletteColorDialog::PalColor() const
{
    return btnColorShape->SelectedColor();
}

void TAddBasicPaletteColorDialog::SetPalColor(trv::TColor32 Value)
{
    btnColorShape->SetSelectedColor(Value);
}

} // namespace gpn
