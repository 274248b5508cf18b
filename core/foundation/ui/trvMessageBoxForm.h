#pragma once

// The window the default message-box presenter shows: the icon, the text and
// its detail, and the buttons the flags ask for. The texts lie in a scrolling
// area, so that a long text (a list of refused files) keeps the buttons on
// the screen; the window fits its screen.

#include "trvMessageBox.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace trv {

class TMessageBoxForm : public QDialog
{
public:
    TMessageBoxForm(const TMsgBoxRequest& Request, QWidget* Owner = nullptr);

    // The identifier of the button pressed (IDOK...); closing the box with
    // Escape or the title bar counts as Cancel when the box has one, else as
    // OK for a box with only OK, else 0.
    uint32_t Pressed() const;
    // A box of Yes/No or Abort/Retry/Ignore has no way out but its buttons:
    // Escape and the title bar's close do nothing there.
    void reject() override;

    QLabel* TextLabel() const { return FText; }
    QScrollArea* TextArea() const { return FTextArea; }
    QDialogButtonBox* Buttons() const { return FButtons; }

private:
    uint32_t FFlags;
    QLabel* FText = nullptr;
    QScrollArea* FTextArea = nullptr;
    QDialogButtonBox* FButtons = nullptr;
};

} // namespace trv
