/*
 * Asks for a name in a small dialog built on the shared frame, whose OK button calls back into
 * OKClick and accepts only a name that is not empty.
 */
#include "trwColorChooserNewList.h"

#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwDialogFrame.h"

#include <QFormLayout>
#include <QLineEdit>

namespace trw {

TColorChooserNewList::TColorChooserNewList(QWidget* Parent) : QDialog(Parent)
{
    const TDialogFrame frame =
        BuildDialogFrame(this, QStringLiteral("New list"), QStringLiteral("Specify name for color list"),
                         [this] { OKClick(); });
    auto* form = new QFormLayout();
    FEdit = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), FEdit);
    frame.Content->addLayout(form);
    resize(360, 150);
}

QString TColorChooserNewList::ColorListName() const
{
    return trv::Trim(FEdit->text());
}

void TColorChooserNewList::OKClick()
{
    // Tests the trimmed name, so an entry of blanks alone is refused and the dialog stays open.
    if (ColorListName().isEmpty()) {
        trv::TMsgBox::Info(QStringLiteral("Please specify a name."), QStringLiteral("Name"), FEdit);
        return;
    }
    accept();
}

} // namespace trw
