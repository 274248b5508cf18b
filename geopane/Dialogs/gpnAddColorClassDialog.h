#pragma once

// Adds or edits one colour class: its value range, label and colour.

#include "gpnDialogFields.h"
#include "trvColor.h"
#include "trvValueRange.h"
#include "trwColorChooser.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TAddColorClassDialog : public QDialog
{
public:
    explicit TAddColorClassDialog(QWidget* Parent = nullptr);

    void SetValueRange(const trv::TValueRange& Range);
    // The boxes' numbers; EConvertError on text that is no number.
    double Min() const;
    double Max() const;
    // Writes "%.3f".
    void SetMin(double Value);
    void SetMax(double Value);
    QString ClassLabel() const;
    void SetClassLabel(const QString& Value);
    trv::TColor32 ClassColor() const;
    void SetClassColor(trv::TColor32 Value);

    QLabel* FullRangeLabel() const { return FRange.FullRange; }
    QLineEdit* MinEdit() const { return FRange.Min; }
    QLineEdit* MaxEdit() const { return FRange.Max; }
    QLineEdit* ClassLabelEdit() const { return edClassLabel; }
    trw::TColor32Button* ColorButton() const { return btnColorShape; }
    QPushButton* OKButton() const { return FOKButton; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Fills the label from the range boxes; the format follows the modifier
    // keys held during the double-click itself.
    void edClassLabelDblClick(Qt::KeyboardModifiers Modifiers);
    void OKClick();

    trw::IColorChooserPtr FColorChooser;
    TRangeFields FRange;
    QLineEdit* edClassLabel;
    trw::TColor32Button* btnColorShape;
    QPushButton* FOKButton;
};

} // namespace gpn
