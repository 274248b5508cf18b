/*
 * Splits pasted text into rows of cells and lets the user say which columns matter. LoadFromText
 * fills FRows, the preview grid and the three column lists; the caller then runs the dialog and
 * walks the result with ItemCount and GetItem, which read FRows through the current list choices
 * and the header box. Nothing is extracted in advance, so the answers change if the lists or the
 * box change. OKClick insists on an X and a Y column but not on a label.
 */
#include "gpnAddMultipleInfoQueryPointPasteDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvCSV.h"
#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace gpn {

TAddMultipleInfoQueryPointPasteDialog::TAddMultipleInfoQueryPointPasteDialog(QWidget* Parent)
    : QDialog(Parent)
{
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Paste"), QStringLiteral("Specify data columns"), [this] { OKClick(); });
    FOKButton = frame.OKButton;
    auto* grid = new QGridLayout();
    cbX = new QComboBox(this);
    cbY = new QComboBox(this);
    cbLabel = new QComboBox(this);
    grid->addWidget(new QLabel(QStringLiteral("X column:"), this), 0, 0);
    grid->addWidget(cbX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y column:"), this), 1, 0);
    grid->addWidget(cbY, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Label column:"), this), 2, 0);
    grid->addWidget(cbLabel, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(optional)"), this), 2, 2);
    grid->setColumnStretch(3, 1);
    frame.Content->addLayout(grid);
    chkHeader = new QCheckBox(QStringLiteral("Treat top row as header"), this);
    chkHeader->setChecked(true);
    frame.Content->addWidget(chkHeader);
    frame.Content->addWidget(new QLabel(QStringLiteral("Data preview:"), this));
    FGrid = new QTableWidget(this);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame.Content->addWidget(FGrid, 1);
    resize(480, 400);

    connect(chkHeader, &QCheckBox::toggled, this,
            [this] { trv::GuardHandler(this, [&] { ShowHeaderRow(); }); });
}

void TAddMultipleInfoQueryPointPasteDialog::LoadFromText(const QString& Text)
{
    const auto reader = trv::TCSVReader::FromText(Text, trv::GetCSVDelim(Text));
    FRows.clear();
    // The reader may have no lines to give; FRows then stays empty and the grid and lists are
    // emptied too.
    if (reader->Lines())
        FRows = *reader->Lines();
    size_t columns = 0;
    // Rows may differ in length, so the grid takes the widest: rows of 2, 3 and 1 cells make 3
    // columns, and cells a row lacks get no item.
    for (const auto& row : FRows)
        columns = std::max(columns, row.size());
    FGrid->clear();
    FGrid->setRowCount(static_cast<int>(FRows.size()));
    FGrid->setColumnCount(static_cast<int>(columns));
    for (size_t r = 0; r < FRows.size(); ++r)
        for (size_t c = 0; c < FRows[r].size(); ++c)
            FGrid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(FRows[r][c]));
    // Entries come from the first row, whether or not it is a header, so a column found only in
    // later rows shows in the preview but cannot be picked. The leading "-" becomes the current
    // entry of the refilled list, which resets any earlier choice.
    for (QComboBox* list : {cbX, cbY, cbLabel}) {
        list->clear();
        list->addItem(QStringLiteral("-"));
        if (!FRows.empty())
            for (const QString& field : FRows.front())
                list->addItem(field);
    }
    // Clearing the grid also removed its header labels, and the hidden state of the first row may
    // date from the previous text, so both are set again here.
    ShowHeaderRow();
}

bool TAddMultipleInfoQueryPointPasteDialog::FirstRowIsHeader() const
{
    // A single row is not turned into the grid's header, so the preview still shows it as a row.
    return chkHeader->isChecked() && FRows.size() >= 2;
}

// The first row stands as the grid's fixed header row while it is the header.
void TAddMultipleInfoQueryPointPasteDialog::ShowHeaderRow()
{
    const bool header = FirstRowIsHeader();
    QStringList labels;
    // A first row shorter than the grid is topped up with column numbers: "X" and "Y" over rows of
    // three cells give X, Y and 3.
    for (int c = 0; c < FGrid->columnCount(); ++c)
        labels << (header && size_t(c) < FRows.front().size() ? FRows.front()[c] : QString::number(c + 1));
    FGrid->setHorizontalHeaderLabels(labels);
    if (FGrid->rowCount() > 0)
        FGrid->setRowHidden(0, header);
}

int TAddMultipleInfoQueryPointPasteDialog::XColIndex() const
{
    // An empty list has current index -1 and so yields -2 here; tests for "no column" therefore
    // have to be for below zero, not for -1.
    return cbX->currentIndex() - 1;
}

int TAddMultipleInfoQueryPointPasteDialog::YColIndex() const
{
    return cbY->currentIndex() - 1;
}

int TAddMultipleInfoQueryPointPasteDialog::LabelColIndex() const
{
    return cbLabel->currentIndex() - 1;
}

int TAddMultipleInfoQueryPointPasteDialog::ItemCount() const
{
    // The box alone decides, as the header row is dropped from the count.
    return static_cast<int>(FRows.size()) - (chkHeader->isChecked() && !FRows.empty() ? 1 : 0);
}

bool TAddMultipleInfoQueryPointPasteDialog::GetItem(int Index, QString& XVal, QString& YVal,
                                                    QString& LabelVal) const
{
    // Index counts data rows, so a ticked header box shifts it by one. With the rows X,Y / 10,20 /
    // 30 and the first two columns chosen, ItemCount is 2; index 0 reads the second row and gives
    // 10 and 20, while index 1 reads the third, which has no Y cell, and returns false.
    const size_t row = static_cast<size_t>(Index + (chkHeader->isChecked() ? 1 : 0));
    if (Index < 0 || row >= FRows.size())
        return false;
    const trv::TStringDynArray& cells = FRows[row];
    const auto cell = [&cells](int Col, QString& Out) {
        if (Col < 0 || size_t(Col) >= cells.size())
            return false;
        Out = cells[Col];
        return true;
    };
    // XVal may already be overwritten when the Y cell turns out to be missing, so the outputs
    // count only when the result is true.
    if (!cell(XColIndex(), XVal) || !cell(YColIndex(), YVal))
        return false;
    LabelVal.clear();
    // With "-" chosen the label is simply empty, but once a label column is chosen, a row too
    // short to have that cell is refused as a whole.
    if (LabelColIndex() >= 0 && !cell(LabelColIndex(), LabelVal))
        return false;
    return true;
}

void TAddMultipleInfoQueryPointPasteDialog::OKClick()
{
    // Without these checks GetItem would return false for each row, and accepting the dialog would
    // add nothing.
    if (XColIndex() < 0) {
        trv::TMsgBox::Info(QStringLiteral("Please select a column for X."), QStringLiteral("X"));
        return;
    }
    if (YColIndex() < 0) {
        trv::TMsgBox::Info(QStringLiteral("Please select a column for Y."), QStringLiteral("Y"));
        return;
    }
    accept();
}

} // namespace gpn
