/*
 * Prompts for a folder name and closes with acceptance only when the folder given to
 * SetCurrentFolder approves it; the dialog creates nothing itself.
 */
#include "trwResBrowserNewFolderDialog.h"

#include "trwDialogFrame.h"
#include "trwResBrowserModel.h"

#include <QFormLayout>
#include <QLineEdit>

namespace trw {

TResBrowserNewFolderDialog::TResBrowserNewFolderDialog(QWidget* Parent) : QDialog(Parent)
{
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("New folder"),
                                                QStringLiteral("New folder"), [this] { OKClick(); });
    auto* form = new QFormLayout();
    edFolderName = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), edFolderName);
    frame.Content->addLayout(form);
    resize(360, 150);
}

QString TResBrowserNewFolderDialog::NewFolderName() const
{
    return edFolderName->text();
}

void TResBrowserNewFolderDialog::OKClick()
{
    const QString name = NewFolderName();
    // Without a folder no name is accepted. A refusal shows no message and leaves the dialog open.
    if (!FFolder || !FFolder->IsFolderNameValid(name) || FFolder->GetFolder(name))
        return;
    accept();
}

} // namespace trw
