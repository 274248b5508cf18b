/*
 * Builds the common layout of a dialog in one call and returns the pieces the caller fills or
 * extends. OK runs the caller's function, which must itself call accept to close the dialog.
 */
#include "trwDialogFrame.h"

#include "trvAppExceptionHandler.h"
#include "trvFormHeading.h"
#include "trvWindowUtils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace trw {

TDialogFrame BuildDialogFrame(QDialog* Dialog, const QString& Caption, const QString& HeadingText,
                              const std::function<void()>& OnOK)
{
    TDialogFrame frame;
    Dialog->setWindowTitle(Caption);
    auto* outer = new QVBoxLayout(Dialog);
    outer->setContentsMargins(0, 0, 0, 8);
    frame.Heading = new TFormHeading(HeadingText, Dialog);
    outer->addWidget(frame.Heading);

    frame.Content = new QVBoxLayout();
    frame.Content->setContentsMargins(8, 4, 8, 4);
    // Stretch 1 gives spare height to the content; the heading and the buttons take none of it.
    outer->addLayout(frame.Content, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    frame.OKButton = new QPushButton(QStringLiteral("&OK"), Dialog);
    frame.OKButton->setDefault(true);
    frame.OKButton->setAutoDefault(true);
    frame.CancelButton = new QPushButton(QStringLiteral("&Cancel"), Dialog);
    // With auto-default on, Cancel would become the default button whenever it took the focus.
    frame.CancelButton->setAutoDefault(false);
    buttons->addWidget(frame.OKButton);
    buttons->addWidget(frame.CancelButton);
    outer->addLayout(buttons);
    frame.Buttons = buttons;

    // Whatever size the dialog takes, it keeps to its screen when shown.
    trv::FitToScreen(*Dialog);

    // OnOK is captured by copy because the button can be clicked long after the caller's argument
    // is gone.
    QObject::connect(frame.OKButton, &QPushButton::clicked, Dialog,
                     [Dialog, OnOK] { trv::GuardHandler(Dialog, OnOK); });
    // Escape reaches QDialog::reject, as the cancel button does.
    QObject::connect(frame.CancelButton, &QPushButton::clicked, Dialog, &QDialog::reject);
    return frame;
}

} // namespace trw
