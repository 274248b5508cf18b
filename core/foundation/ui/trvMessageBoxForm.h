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

    // The identifier of the button pressed (IDOK...), or of the one that
    // Escape answers with when the box was closed otherwise.
    uint32_t Pressed() const;
    // Escape and the title bar's close answer Cancel where the box has it,
    // else No (Yes/No), else Abort (Abort/Retry/Ignore), else OK.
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
