/*
 * Asks for a template name in a one-field modal form. The shared dialog frame calls OKClicked,
 * which accepts the dialog once the field has text; the caller then reads TemplateName.
 */
#include "trwAddTemplateForm.h"

#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trw {

TAddTemplateForm::TAddTemplateForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AddTemplateForm"));
    const TDialogFrame Frame = BuildDialogFrame(this, QStringLiteral("Add template"),
                                                QStringLiteral("Add template"), [this] { OKClicked(); });
    Frame.Content->addWidget(new QLabel(QStringLiteral("Template name:"), this));
    edTemplateName = new QLineEdit(this);
    edTemplateName->setObjectName(QStringLiteral("edTemplateName"));
    Frame.Content->addWidget(edTemplateName);
    // The height is at least 104 but follows a larger size hint: a hint of 90 gives 104, a hint of
    // 130 gives 130.
    resize(440, std::max(104, sizeHint().height()));
}

QString TAddTemplateForm::TemplateName() const
{
    return edTemplateName->text();
}

void TAddTemplateForm::OKClicked()
{
    if (edTemplateName->text().isEmpty()) {
        trv::TMsgBox::Info(QStringLiteral("Please enter a name"), QStringLiteral("Name"), edTemplateName);
        return;
    }
    accept();
}

} // namespace trw
