/*
 * Keeps a number and its text apart in an edit box: FValue is the number, and the text is either
 * what the user is typing or FValue written with FDigits decimals. Typing goes through TextEdited,
 * which parses the text, stores a limited number and shows or hides the marker. Setters go the
 * other way, through WriteText, with FUpdating set so that the box does not parse the rounded text
 * back into FValue. The adapter at the end saves and restores the number for UI bookmarks.
 */
#include "trvFlEdit.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trvSysUtils.h"
#include "trwFixedText.h"
#include "trwPaintHelpers.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

namespace trw {

namespace {

const QString NotANumber = QStringLiteral("The specified value is not a number.");

// Restores a flag when the scope ends, also on an exception.
class TFlagScope
{
public:
    // The saved value matters when scopes nest: a textChanged handler that calls SetValue during
    // AnnounceValue leaves FUpdating true on return, not false.
    explicit TFlagScope(bool& Flag) : FFlag(Flag), FSaved(Flag) { Flag = true; }
    ~TFlagScope() { FFlag = FSaved; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

} // namespace

// ---------------------------------------------------------------------------
// TFloatEditValidationHelper

TFloatEditValidationHelper::TFloatEditValidationHelper(QWidget* Parent) : QWidget(Parent)
{
    SetErrorMessage(QStringLiteral("Test"));
}

void TFloatEditValidationHelper::SetErrorMessage(const QString& Value)
{
    FErrorMessage = Value;
    setToolTip(Value);
}

void TFloatEditValidationHelper::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        Canvas.fillRect(rect(), VclToQColor(trv::clBtnShadow));
        QFont Bold = font();
        Bold.setPointSize(8);
        Bold.setBold(true);
        Canvas.setFont(Bold);
        Canvas.setPen(VclToQColor(trv::clBtnHighlight));
        Canvas.drawText(rect(), Qt::AlignCenter, QStringLiteral("!"));
    });
}

// ---------------------------------------------------------------------------
// TFloatEdit

TFloatEdit::TFloatEdit(QWidget* Parent) : QLineEdit(Parent)
{
    FValidationHelper = new TFloatEditValidationHelper(this);
    FValidationHelper->hide();
    BuildMenu();
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            trv::GuardHandler(this, [this] { TextEdited(); });
    });
    WriteText();
}

QString TFloatEdit::ValueAsText() const
{
    return FixedText(FValue, FDigits);
}

void TFloatEdit::WriteText()
{
    TFlagScope Updating(FUpdating);
    setText(ValueAsText());
}

void TFloatEdit::SetValue(long double x)
{
    // Equal limits mean no range, so with the initial 0 and 0 any number is accepted. With 0 and
    // 10, 12 is stored as 10.
    if (FMin != FMax) {
        if (x < FMin)
            x = FMin;
        else if (x > FMax)
            x = FMax;
    }
    FValue = x;
    WriteText();
}

void TFloatEdit::SetMin(long double x)
{
    FMin = x;
    if (x > FValue) {
        FValue = x;
        WriteText();
    }
}

void TFloatEdit::SetMax(long double x)
{
    FMax = x;
    if (x < FValue) {
        FValue = x;
        WriteText();
    }
}

// Changes only the text; FValue keeps its decimals. The next valid edit parses the whole text, so
// decimals not shown are then lost.
void TFloatEdit::SetDigits(uint8_t d)
{
    FDigits = d;
    WriteText();
}

void TFloatEdit::AnnounceValue()
{
    // Without the flag the box's own textChanged handler would parse the text: 1.23456 shown with
    // 2 digits would become 1.23 in FValue.
    TFlagScope Updating(FUpdating);
    Q_EMIT textChanged(text());
    Q_EMIT editingFinished();
}

// Text that is not a number leaves FValue as it was. A number outside the range is stored limited:
// with a range of 0 to 10, typing 12 stores 10 and still shows 12 until focusOutEvent writes 10.
void TFloatEdit::TextEdited()
{
    QString Message;
    long double Number = 0;
    if (!trv::TryStrToFloat(text(), Number))
        Message = NotANumber;
    else {
        const bool HasRange = FMin != FMax;
        if (HasRange && (Number < FMin || Number > FMax))
            Message = QStringLiteral("You must enter a value between ") + FixedText(FMin, 3) +
                      QStringLiteral(" and ") + FixedText(FMax, 3);
        if (HasRange)
            Number = std::clamp(Number, FMin, FMax);
        FValue = Number; // the text stays as typed
    }
    ShowMarker(Message);
}

void TFloatEdit::ShowMarker(const QString& Message)
{
    // The marker is sized first because the right margin is taken from its width.
    PlaceMarker();
    const QMargins Wanted =
        Message.isEmpty() ? QMargins() : QMargins(0, 0, FValidationHelper->width() + 2, 0);
    if (Message.isEmpty())
        FValidationHelper->hide();
    else {
        FValidationHelper->SetErrorMessage(Message);
        FValidationHelper->show();
    }
    if (textMargins() != Wanted)
        setTextMargins(Wanted);
}

void TFloatEdit::PlaceMarker()
{
    // In a box 100 wide and 24 high the marker is 20 square at x 78, y 2. The lower limit of 1
    // keeps the size positive in a very low box.
    const int Side = std::max(height() - 4, 1);
    FValidationHelper->setGeometry(width() - 2 - Side, 2, Side, Side);
}

void TFloatEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    PlaceMarker();
    if (FValidationHelper->isVisible())
        setTextMargins(0, 0, FValidationHelper->width() + 2, 0);
}

void TFloatEdit::focusOutEvent(QFocusEvent* Event)
{
    // QLineEdit goes first, so handlers of an editingFinished it emits still see the typed text,
    // while Value() is already the limited number.
    QLineEdit::focusOutEvent(Event);
    trv::GuardHandler(this, [this] { WriteText(); });
}

void TFloatEdit::BuildMenu()
{
    FPopup = new QMenu(this);
    FPopup->addAction(QStringLiteral("Copy"), this, &QLineEdit::copy);
    FPopup->addAction(QStringLiteral("Cut"), this, &QLineEdit::cut);
    FPopup->addSeparator();
    FPopup->addAction(QStringLiteral("Paste"), this, &QLineEdit::paste);
    FPopup->addSeparator();
    FPopup->addAction(QStringLiteral("Select all"), this, &QLineEdit::selectAll);
    FPopup->addSeparator();
    FPopup->addAction(QStringLiteral("Copy (Raw Value)"), this,
                      [this] { QGuiApplication::clipboard()->setText(trv::FloatToStr(FValue)); });
    FPopup->addSeparator();
    QMenu* DigitsMenu = FPopup->addMenu(QStringLiteral("Digits"));
    for (int d = 2; d <= 8; ++d)
        DigitsMenu->addAction(QString::number(d), this, [this, d] {
            trv::GuardHandler(this, [this, d] { SetDigits(static_cast<uint8_t>(d)); });
        });
}

void TFloatEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    FPopup->popup(Event->globalPos());
    Event->accept();
}

// ---------------------------------------------------------------------------
// TFloatEditUIBookmarkValueAdapter

namespace {

TFloatEdit& FloatEditOf(QWidget* Control)
{
    auto* Edit = dynamic_cast<TFloatEdit*>(Control);
    if (!Edit)
        throw trv::EInvalidCast();
    return *Edit;
}

} // namespace

QString TFloatEditUIBookmarkValueAdapter::GetData(QWidget* Control)
{
    return trv::FloatToStr(FloatEditOf(Control).Value());
}

void TFloatEditUIBookmarkValueAdapter::UpdateControl(QWidget* Control, const QString& Data)
{
    TFloatEdit& Edit = FloatEditOf(Control);
    long double Number = 0;
    if (!trv::TryStrToFloat(Data, Number))
        return;
    {
        // Blocked so that setting the text emits nothing; the block must end before AnnounceValue,
        // whose signals would be lost otherwise. Listeners thus get one textChanged even when the
        // text stays the same.
        const QSignalBlocker Blocker(&Edit);
        Edit.SetValue(Number);
    }
    Edit.AnnounceValue();
}

} // namespace trw
