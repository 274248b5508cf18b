#pragma once

// The frame every dialog of the library shares: a heading strip on top, the
// dialog's own content in the middle and "&OK" (default) and "&Cancel"
// (cancel) at the bottom right. OK runs the dialog's check, which accepts
// the dialog or leaves it open.

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace trw {

class TFormHeading;

struct TDialogFrame
{
    TFormHeading* Heading = nullptr;
    // Where the dialog puts its controls.
    QVBoxLayout* Content = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // The bottom row, for dialogs with further buttons.
    QHBoxLayout* Buttons = nullptr;
};

// OnOK is guarded: an exception is reported and the dialog stays open.
TDialogFrame BuildDialogFrame(QDialog* Dialog, const QString& Caption, const QString& HeadingText,
                              const std::function<void()>& OnOK);

} // namespace trw
