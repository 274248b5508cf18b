#pragma once

// Edits one ruler: its location, its kind and its colour.

#include "gpnRulersMapLayer.h"
#include "trvColor.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QRadioButton;

namespace gpn {

// The colour shape of the dialog: a framed rectangle in the ruler colour; a
// left press asks the dialog to choose another colour.
class TRulerColorShape : public QWidget
{
public:
    explicit TRulerColorShape(QWidget* Parent = nullptr);

    // The brush colour (opaque).
    trv::TColor32 BrushColor() const { return FBrushColor; }
    // Alpha is dropped: the shape is always opaque.
    void SetBrushColor(trv::TColor32 Value);

    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    trv::TColor32 FBrushColor = 0xFF00FFFF;
};

class TRulerDialog : public QDialog
{
public:
    explicit TRulerDialog(QWidget* Parent = nullptr);

    // The location text in the user's number format; reading bad text raises
    // EConvertError. Written as "%.3f".
    float RulerLocation() const;
    void SetRulerLocation(float Value);
    // Raises EInvalidOperation "Please select an orientation" when neither
    // kind is chosen.
    TRulerOrientation RulerOrientation() const;
    void SetRulerOrientation(TRulerOrientation Value);
    // Opaque; alpha is dropped on writing.
    trv::TColor32 RulerColor() const;
    void SetRulerColor(trv::TColor32 Value);

    // Runs the colour chooser preset with the shape's colour; the shape takes
    // the chosen colour on OK.
    void ChooseColor();

    QLineEdit* edLocation() const { return FEdLocation; }
    QRadioButton* rbHorizontal() const { return FRbHorizontal; }
    QRadioButton* rbVertical() const { return FRbVertical; }
    TRulerColorShape* shpColor() const { return FShpColor; }

private:
    QLineEdit* FEdLocation = nullptr;
    QRadioButton* FRbHorizontal = nullptr;
    QRadioButton* FRbVertical = nullptr;
    TRulerColorShape* FShpColor = nullptr;
};

} // namespace gpn
