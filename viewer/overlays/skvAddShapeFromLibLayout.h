#pragma once

// The Add Shape file dialog's Library page: the shapefiles of the open
// country's base data, and the colour of the overlay.

#include "skvAddShapeLayout.h"
#include "skvAppComponent.h"
#include "trvColor.h"

#include <QStringList>

class QLabel;
class QTreeWidget;

namespace gpn {
class TRulerColorShape;
}

namespace skv {

class TAddShapeFromLibLayout : public TAppComponent
{
public:
    TAddShapeFromLibLayout(QWidget* Owner, TAppController* Controller);

    trv::TColor ShapeColor() const;
    // The projection the selected file's ".prj" calls for (ProjectionOfPrj),
    // "WGS84" when it calls for none.
    QString Projection() const;
    // The selected file's ".prj", read once while the selection stays: its
    // reading starts when the row is selected.
    const std::optional<trv::TPrjSystem>& PrjSystem() const { return FPrj.System(); }
    TPrjReading& PrjReading() { return FPrj; }
    // Whether the last CheckData was false only because the ".prj" was being
    // read.
    bool WaitsForPrj() const { return FWaitsForPrj; }
    // Runs when a reading of a ".prj" has ended.
    std::function<void()> OnPrjRead;
    // The full name of the selected library file; raises "No file has been
    // selected" unless exactly one row is selected.
    QString SelectedFileName() const;

    // False, after telling the user, when no row is selected, or when the
    // user will not have a file whose ".prj" cannot be read added (AcceptsPrjOf);
    // false, telling nothing, while its ".prj" is still being read.
    bool CheckData();
    // One row per shapefile of the open package's base data, in its order.
    void UpdateList();

    QTreeWidget* List() const { return FList; }
    gpn::TRulerColorShape* ColorShape() const { return FColorShape; }

protected:
    void DoLayout() override;

private:
    QTreeWidget* FList;
    QLabel* FColorLabel;
    gpn::TRulerColorShape* FColorShape;
    QStringList FFiles;
    TPrjReading FPrj;
    bool FWaitsForPrj = false;
};

} // namespace skv
