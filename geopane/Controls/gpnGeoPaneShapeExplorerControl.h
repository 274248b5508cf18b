#pragma once

// Shows the attribute table of a shapefile's ".dbf" file in a grid.

#include <QString>
#include <QWidget>

namespace trv {
class TStringGrid;
}

namespace gpn {

class TGeoPaneShapeExplorerControl : public QWidget
{
public:
    explicit TGeoPaneShapeExplorerControl(QWidget* Parent = nullptr);

    // Fills the grid from the table: the field names in row 0, then one row
    // per record. Text is decoded from the code page the table declares. The
    // table reader's errors (missing or unreadable file) reach the caller.
    void Load(const QString& FileName);

    trv::TStringGrid* Grid() const { return FGrid; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    trv::TStringGrid* FGrid = nullptr;
};

} // namespace gpn
