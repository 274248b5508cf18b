/*
 * Edits a number through a text field, step buttons, the up and down keys and a thin bar that
 * shows and sets the position in the range. The edit's text is the only store of the value: Value
 * parses it, and SetValue clamps, formats and writes it. Steps, mouse drags and changes of the
 * limits go through SetValue, while typed text stays as typed until one of them runs. A change of
 * the text repaints the bar and raises OnChange.
 */
#include "trvNumberPicker.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trwFixedText.h"
#include "trwPaintHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace trw {

namespace {
const int ArrowWidth = 14;
}

// ---------------------------------------------------------------------------
// TNumberPickerPosIndicator

TNumberPickerPosIndicator::TNumberPickerPosIndicator(TNumberPicker* Picker) : QWidget(Picker), FPicker(Picker)
{}

void TNumberPickerPosIndicator::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        Canvas.fillRect(rect(), FPicker->palette().color(QPalette::Window));
        const float Min = FPicker->Minimum();
        const float Max = FPicker->Maximum();
        // In a range of 0 to 200, a value of 50 gives 0.25, which fills 30 of 120 pixels. An empty
        // range fills the whole bar. Typed text is not clamped, so the fraction can be negative,
        // and the length is then cut to 0.
        const float Fraction = Max > Min ? (FPicker->Value() - Min) / (Max - Min) : 1.0f;
        const int Length = static_cast<int>(std::nearbyint(width() * Fraction));
        const QColor Colour = isEnabled() ? VclToQColor(trv::clHighlight) : VclToQColor(trv::clBtnShadow);
        Canvas.fillRect(QRect(0, 0, std::max(Length, 0), 2), Colour);
    });
}

void TNumberPickerPosIndicator::SetFromMouse(int X)
{
    const float Min = FPicker->Minimum();
    const float Max = FPicker->Maximum();
    // A width of 0 would divide by zero. X can lie outside the bar during a drag; SetValue brings
    // the result back into range.
    if (width() > 0)
        FPicker->SetValue(Min + (Max - Min) * (static_cast<float>(X) / width()));
}

void TNumberPickerPosIndicator::mousePressEvent(QMouseEvent* Event)
{
    FIsMouseDown = true;
    trv::GuardHandler(this, [&] { SetFromMouse(Event->position().toPoint().x()); });
}

void TNumberPickerPosIndicator::mouseMoveEvent(QMouseEvent* Event)
{
    // The flag limits this to drags, even with mouse tracking on.
    if (FIsMouseDown)
        trv::GuardHandler(this, [&] { SetFromMouse(Event->position().toPoint().x()); });
}

void TNumberPickerPosIndicator::mouseReleaseEvent(QMouseEvent*)
{
    FIsMouseDown = false;
}

// ---------------------------------------------------------------------------
// TNumberPicker

TNumberPicker::TNumberPicker(QWidget* Parent) : QWidget(Parent)
{
    FEdit = new QLineEdit(this);
    FUp = new QToolButton(this);
    FUp->setArrowType(Qt::UpArrow);
    FDown = new QToolButton(this);
    FDown->setArrowType(Qt::DownArrow);
    // Without focus on the buttons, a click leaves the keyboard in the edit and the arrow keys go
    // on working.
    for (QToolButton* Button : {FUp, FDown})
        Button->setFocusPolicy(Qt::NoFocus);
    FIndicator = new TNumberPickerPosIndicator(this);
    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        FIndicator->update();
        if (OnChange)
            trv::GuardHandler(this, [this] { OnChange(this); });
    });
    connect(FUp, &QToolButton::clicked, this, [this] { trv::GuardHandler(this, [this] { StepUp(); }); });
    connect(FDown, &QToolButton::clicked, this, [this] { trv::GuardHandler(this, [this] { StepDown(); }); });
    // The 2 extra pixels hold the bar that Layout puts below the edit.
    setFixedHeight(FEdit->sizeHint().height() + 2);
    resize(121, height());
    Layout();
}

float TNumberPicker::Value() const
{
    float Result = 0;
    // Empty or unreadable text counts as the minimum, so a step up from it gives the minimum plus
    // FChangeValue.
    if (!trv::TryStrToFloat(FEdit->text(), Result))
        return FMinimum;
    return Result;
}

void TNumberPicker::SetValue(float x)
{
    // std::clamp needs a lower bound no greater than the upper. With a minimum of 10 and a maximum
    // of 5, both bounds become 10.
    x = std::clamp(x, FMinimum, std::max(FMinimum, FMaximum));
    FEdit->setText(FixedText(x, FDecimalPlaces));
    // textChanged is not emitted when the text stays the same, yet a new limit still moves the
    // bar.
    FIndicator->update();
}

int32_t TNumberPicker::IntValue() const
{
    // In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(Value()));
}

void TNumberPicker::SetMinimum(float Value)
{
    FMinimum = Value;
    // Writes the current value back to bring it into the new range. The parameter hides the method
    // of the same name, hence this->.
    SetValue(this->Value());
}

void TNumberPicker::SetMaximum(float Value)
{
    FMaximum = Value;
    SetValue(this->Value());
}

void TNumberPicker::StepUp()
{
    SetValue(Value() + FChangeValue);
}

void TNumberPicker::StepDown()
{
    SetValue(Value() - FChangeValue);
}

void TNumberPicker::Layout()
{
    const int EditHeight = FEdit->sizeHint().height();
    FEdit->setGeometry(0, 0, std::max(width() - ArrowWidth, 0), EditHeight);
    FUp->setGeometry(width() - ArrowWidth, 0, ArrowWidth, EditHeight / 2);
    // Takes the remainder of the halving: a height of 21 splits into 10 and 11, with no gap.
    FDown->setGeometry(width() - ArrowWidth, EditHeight / 2, ArrowWidth, EditHeight - EditHeight / 2);
    FIndicator->setGeometry(0, EditHeight, width(), 2);
}

void TNumberPicker::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Layout();
}

void TNumberPicker::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        FIndicator->update();
}

bool TNumberPicker::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEdit && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
            trv::GuardHandler(this, [this, Key] { Key == Qt::Key_Up ? StepUp() : StepDown(); });
            // Consumes the key press, so the edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace trw
