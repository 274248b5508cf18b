#pragma once

// A number field with up and down arrows and a thin position bar beneath:
// the arrow keys and arrows step the value by ChangeValue, and pressing or
// dragging on the bar sets it in proportion to the bar's width. The value
// lives in the field's text.

#include "trvSysUtils.h"

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

namespace trw {

class TNumberPicker;

// The position bar; belongs to a TNumberPicker.
class TNumberPickerPosIndicator : public QWidget
{
public:
    explicit TNumberPickerPosIndicator(TNumberPicker* Picker);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void SetFromMouse(int X);

    TNumberPicker* FPicker;
    bool FIsMouseDown = false;
};

class TNumberPicker : public QWidget
{
public:
    explicit TNumberPicker(QWidget* Parent = nullptr);

    // The field's text as a number; text that is not one reads as Minimum.
    float Value() const;
    // Limited to Minimum..Maximum and written with DecimalPlaces decimals.
    void SetValue(float x);
    int32_t IntValue() const;
    void SetIntValue(int32_t Value) { SetValue(static_cast<float>(Value)); }

    float ChangeValue() const { return FChangeValue; }
    void SetChangeValue(float Value) { FChangeValue = Value; }
    float Minimum() const { return FMinimum; }
    void SetMinimum(float Value);
    float Maximum() const { return FMaximum; }
    void SetMaximum(float Value);
    int32_t DecimalPlaces() const { return FDecimalPlaces; }
    // Takes effect at the next SetValue.
    void SetDecimalPlaces(int32_t Value) { FDecimalPlaces = Value; }

    // Fired on every change of the field's text.
    trv::TNotifyEvent OnChange;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    TNumberPickerPosIndicator* Indicator() const { return FIndicator; }

    void StepUp();
    void StepDown();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Layout();

    QLineEdit* FEdit;
    QToolButton* FUp;
    QToolButton* FDown;
    TNumberPickerPosIndicator* FIndicator;
    float FChangeValue = 1.0f;
    float FMinimum = 0.0f;
    float FMaximum = 100.0f;
    int32_t FDecimalPlaces = 0;
};

} // namespace trw
