#pragma once

// Which columns of pasted delimited text hold X, Y and (optionally) a label,
// with a preview of the text.

#include "trvType.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace gpn {

class TAddMultipleInfoQueryPointPasteDialog : public QDialog
{
public:
    explicit TAddMultipleInfoQueryPointPasteDialog(QWidget* Parent = nullptr);

    // The delimiter is guessed from the text; every line becomes a grid row.
    void LoadFromText(const QString& Text);
    // The chosen list positions less one: -1 for "-".
    int XColIndex() const;
    int YColIndex() const;
    int LabelColIndex() const;
    // Data rows: the grid rows, less the first while it is the header.
    int ItemCount() const;
    // False when the row has no such cells.
    bool GetItem(int Index, QString& XVal, QString& YVal, QString& LabelVal) const;

    QComboBox* XColumnList() const { return cbX; }
    QComboBox* YColumnList() const { return cbY; }
    QComboBox* LabelColumnList() const { return cbLabel; }
    QCheckBox* HeaderBox() const { return chkHeader; }
    QTableWidget* Preview() const { return FGrid; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    bool FirstRowIsHeader() const;
    void ShowHeaderRow();
    void OKClick();

    std::vector<trv::TStringDynArray> FRows;
    QComboBox* cbX;
    QComboBox* cbY;
    QComboBox* cbLabel;
    QCheckBox* chkHeader;
    QTableWidget* FGrid;
    QPushButton* FOKButton;
};

} // namespace gpn
