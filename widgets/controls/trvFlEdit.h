#pragma once

// An edit box for one extended-precision number with an optional range and a
// fixed number of decimals. While the user types, text that is not a number
// or lies outside the range shows an error marker at the right end of the
// box (its tool tip says why); leaving the box writes the stored value back.

#include "trvUIBookmark.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstdint>

class QMenu;

namespace trw {

// The square "!" marker inside the edit.
class TFloatEditValidationHelper : public QWidget
{
public:
    explicit TFloatEditValidationHelper(QWidget* Parent);

    QString ErrorMessage() const { return FErrorMessage; }
    // Also the marker's tool tip.
    void SetErrorMessage(const QString& Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FErrorMessage;
};

class TFloatEdit : public QLineEdit
{
public:
    explicit TFloatEdit(QWidget* Parent = nullptr);

    long double Value() const { return FValue; }
    // Limits x to the range (when Min differs from Max) and rewrites the text.
    void SetValue(long double x);
    long double Min() const { return FMin; }
    void SetMin(long double x);
    long double Max() const { return FMax; }
    void SetMax(long double x);
    uint8_t Digits() const { return FDigits; }
    void SetDigits(uint8_t d);
    // The value as the box shows it.
    QString ValueAsText() const;

    // Kept for hosts; not used by the control.
    QString ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const QString& Value) { FErrorMessage = Value; }

    QMenu* ContextMenu() const { return FPopup; }
    TFloatEditValidationHelper* ValidationHelper() const { return FValidationHelper; }

    // Runs the box's change handlers once, as if the value had been typed
    // and confirmed, without reading the text back (value adapters call it
    // after setting a value).
    void AnnounceValue();

protected:
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void WriteText();
    void TextEdited();
    void ShowMarker(const QString& Message);
    void PlaceMarker();
    void BuildMenu();

    bool FUpdating = false;
    uint8_t FDigits = 0;
    long double FValue = 0;
    long double FMin = 0;
    long double FMax = 0;
    QString FErrorMessage;
    QMenu* FPopup = nullptr;
    TFloatEditValidationHelper* FValidationHelper = nullptr;
};

// Lets UI bookmarks keep a TFloatEdit's value (general float text).
class TFloatEditUIBookmarkValueAdapter : public trv::IUIBookmarkValueAdapter
{
public:
    QString GetData(QWidget* Control) override;
    // Text that is not a number is ignored.
    void UpdateControl(QWidget* Control, const QString& Data) override;
    QString GetControlTypeName() override { return QStringLiteral("TFloatEdit"); }
};

} // namespace trw
