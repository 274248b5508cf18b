/*
 * Reads a dBASE table record by record into a string grid that fills the whole widget, with the
 * field names as the top row.
 */
#include "gpnGeoPaneShapeExplorerControl.h"

#include "dbfReader.h"
#include "trvStringGrid.h"
#include "trvSysUtils.h"

#include <QScopeGuard>

namespace gpn {

TGeoPaneShapeExplorerControl::TGeoPaneShapeExplorerControl(QWidget* Parent) : QWidget(Parent)
{
    FGrid = new trv::TStringGrid(this);
    FGrid->setGeometry(rect());
}

void TGeoPaneShapeExplorerControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FGrid->setGeometry(rect());
}

void TGeoPaneShapeExplorerControl::Load(const QString& FileName)
{
    trv::TDBFReader reader(FileName);
    const trv::TDBFFieldList& fields = reader.GetFields();
    FGrid->setUpdatesEnabled(false);
    // The guard turns repainting back on even when reading a record throws.
    const auto restoreUpdates = qScopeGuard([this] { FGrid->setUpdatesEnabled(true); });
    FGrid->SetColCount(int32_t(fields.size()));
    FGrid->SetRowCount(2);
    for (size_t c = 0; c < fields.size(); ++c)
        FGrid->SetCells(int32_t(c), 0, trv::Trim(reader.DecodeText(fields[c]->GetFieldName())));
    int32_t record = 0;
    for (trv::TDBFFieldValueDynArray values = reader.Next(); !values.empty(); values = reader.Next()) {
        // Rows grow in blocks of ten: record 0 raises the count from 2 to 12, record 10 to 22. The
        // final call trims the spare rows, leaving just the header for an empty table.
        if (record % 10 == 0)
            FGrid->SetRowCount(FGrid->RowCount() + 10);
        // A missing value becomes an empty cell.
        for (size_t c = 0; c < values.size() && c < fields.size(); ++c)
            FGrid->SetCells(int32_t(c), record + 1, values[c] ? values[c]->ToString() : QString());
        ++record;
    }
    FGrid->SetRowCount(record + 1);
}

} // namespace gpn
