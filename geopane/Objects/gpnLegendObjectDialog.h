#pragma once

// The dialog that binds a legend: the raster layer to show and the
// orientation, with the general options behind "More options...".

#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnLegendObjectUtils.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace gpn {

class TBaseMapLayer;

class TLegendObjectDialog : public QDialog
{
public:
    explicit TLegendObjectDialog(QWidget* Parent = nullptr);
    ~TLegendObjectDialog() override;

    // Lists the raster layers among Layers, in order, by name.
    void SetLayers(const std::vector<TBaseMapLayer*>& Layers);
    // The layer of the selected row; null without one.
    TBaseMapLayer* SelectedLayer() const;
    // Selects the row of a listed layer.
    void SetSelectedLayer(TBaseMapLayer* Value);
    TLegendOrientation LegendOrientation() const;
    void SetLegendOrientation(TLegendOrientation Value);
    TGeneralOptions& GeneralOptions() { return *FGeneralOptions; }

    QTreeWidget* LayerList() const { return FLayerList; }
    QRadioButton* VerticalButton() const { return FVertical; }
    QRadioButton* HorizontalButton() const { return FHorizontal; }
    QPushButton* MoreOptionsButton() const { return FMoreOptions; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    void OK();

    std::unique_ptr<TGeneralOptions> FGeneralOptions;
    std::vector<QPointer<TBaseMapLayer>> FLayers; // one per row
    QTreeWidget* FLayerList;
    QRadioButton* FVertical;
    QRadioButton* FHorizontal;
    QPushButton* FMoreOptions;
    QPushButton* FOKButton;
};

} // namespace gpn
