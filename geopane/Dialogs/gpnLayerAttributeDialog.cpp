/*
 * Moves an attribute's name, type and value into the controls and back out again. The type travels
 * as the combo box index, cast to and from TAttributeDataType, and OKClick lets the dialog close
 * as accepted only when the value passes CheckData for that type.
 */
#include "gpnLayerAttributeDialog.h"

#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace gpn {

TLayerAttributeDialog::TLayerAttributeDialog(QWidget* Parent) : QDialog(Parent)
{
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Attribute"), QStringLiteral("Layer attribute"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    auto* form = new QFormLayout();
    edName = new QLineEdit(this);
    cbDataType = new QComboBox(this);
    // The order of these items must match the numeric values of TAttributeDataType, because
    // SetAttribute and GetAttribute cast between index and enum; reordering them would silently
    // change the types.
    cbDataType->addItems({QStringLiteral("String"), QStringLiteral("Float"), QStringLiteral("Integer")});
    edVal = new QLineEdit(this);
    form->addRow(QStringLiteral("Name: "), edName);
    form->addRow(QStringLiteral("Data type:"), cbDataType);
    form->addRow(QStringLiteral("Value:"), edVal);
    frame.Content->addLayout(form);
    frame.Content->addStretch(1);
    resize(360, 200);
}

void TLayerAttributeDialog::SetAttribute(const QString& Name, const TAttributeData& AttribData)
{
    edName->setText(Name);
    cbDataType->setCurrentIndex(static_cast<int>(AttribData.DataType));
    edVal->setText(AttribData.Value);
}

void TLayerAttributeDialog::GetAttribute(QString& Name, TAttributeData& AttribData) const
{
    Name = edName->text();
    AttribData = TAttributeData(static_cast<TAttributeDataType>(cbDataType->currentIndex()), edVal->text());
}

void TLayerAttributeDialog::OKClick()
{
    // Only the pair of type and value is tested. Name clashes are handled by the attributes page,
    // which checks the name once the dialog has closed.
    if (!TAttributeData::CheckData(static_cast<TAttributeDataType>(cbDataType->currentIndex()),
                                   edVal->text())) {
        trv::TMsgBox::Error(
            QStringLiteral("The specified value is not compatible with the specified data type."),
            QStringLiteral("Data type"));
        return;
    }
    accept();
}

} // namespace gpn
