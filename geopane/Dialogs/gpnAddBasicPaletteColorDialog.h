/*
 * The accessors work directly on child widgets, so values can be set before the dialog runs and
 * read after it closes, as long as the object lives.
 */
#pragma once

// Adds or edits one colour of a basic palette: its label and colour.

#include "trvColor.h"
#include "trwColorChooser.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TAddBasicPaletteColorDialog : public QDialog
{
public:
    explicit TAddBasicPaletteColorDialog(QWidget* Parent = nullptr);

    QString PalLabel() const;
    void SetPalLabel(const QString& Value);
    trv::TColor32 PalColor() const;
    void SetPalColor(trv::TColor32 Value);

    QLineEdit* LabelEdit() const { return edLabel; }
    trw::TColor32Button* ColorButton() const { return btnColorShape; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    trw::IColorChooserPtr FColorChooser;
    // Plain pointers to widgets in the dialog's child tree, which Qt deletes with the dialog.
    QLineEdit* edLabel;
    trw::TColor32Button* btnColorShape;
    QPushButton* FOKButton;
};

} // namespace gpn
