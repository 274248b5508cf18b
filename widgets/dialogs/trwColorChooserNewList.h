#pragma once

// Asks for the name of a new colour list.

#include <QDialog>

class QLineEdit;

namespace trw {

class TColorChooserNewList : public QDialog
{
public:
    explicit TColorChooserNewList(QWidget* Parent = nullptr);

    // The trimmed name.
    QString ColorListName() const;
    QLineEdit* NameEdit() const { return FEdit; }

private:
    void OKClick();

    QLineEdit* FEdit;
};

} // namespace trw
