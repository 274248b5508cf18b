#pragma once

// Asks for the name of a new template: "Add template" with one edit. OK
// accepts any non-empty name (blanks count) and otherwise says "Please enter
// a name" and stays open.

#include <QDialog>

class QLineEdit;

namespace trw {

class TAddTemplateForm : public QDialog
{
public:
    explicit TAddTemplateForm(QWidget* Parent = nullptr);

    QLineEdit* edTemplateName = nullptr;
    QString TemplateName() const;

private:
    void OKClicked();
};

} // namespace trw
