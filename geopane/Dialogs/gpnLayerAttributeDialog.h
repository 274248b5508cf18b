#pragma once

// Edits one layer attribute: its name, data type and value.

#include "gpnBaseMapLayer.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gpn {

class TLayerAttributeDialog : public QDialog
{
public:
    explicit TLayerAttributeDialog(QWidget* Parent = nullptr);

    void SetAttribute(const QString& Name, const TAttributeData& AttribData);
    void GetAttribute(QString& Name, TAttributeData& AttribData) const;

    QLineEdit* NameEdit() const { return edName; }
    QComboBox* DataTypeList() const { return cbDataType; }
    QLineEdit* ValueEdit() const { return edVal; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    // Closes only when the value fits the chosen type.
    void OKClick();

    QLineEdit* edName;
    QComboBox* cbDataType;
    QLineEdit* edVal;
    QPushButton* FOKButton;
};

} // namespace gpn
