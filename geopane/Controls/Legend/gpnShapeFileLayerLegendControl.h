#pragma once

// The legend of a shapefile layer: the colour label and swatch of the vector
// legend, and a button that asks the host to explore the shapefile's
// attribute table.

#include "gpnVectorFileLayerLegendControl.h"
#include "trvEventList.h"

#include <QString>

namespace trv {
class TShpFile;
}
namespace trw {
class TPngButton;
}

namespace gpn {

// An exception in one subscriber stops the rest and reaches the sender.
class TExploreShapeFileEventList : public trv::TEventList<QObject*, const QString&>
{
public:
    TExploreShapeFileEventList() : TEventList(trv::epPassOn) {}
};

class TShapeFileLayerLegendControl : public TVectorFileLayerLegendControl
{
public:
    // Takes the image "MapWindowFactory.ExploreShape" from the image
    // registry; an image never registered raises "Resource not found: ...".
    explicit TShapeFileLayerLegendControl(QWidget* Parent = nullptr);
    static TShapeFileLayerLegendControl* CreateComp(QWidget* AOwner, const trv::TShpFile* ShpFile,
                                                    trv::TColor Color);

    // Borrowed: the layer owns the shapefile.
    const trv::TShpFile* ShpFile() const { return FShpFile; }
    void SetShpFile(const trv::TShpFile* Value);
    TExploreShapeFileEventList& OnExploreShapeFile() { return FOnExploreShapeFile; }
    trw::TPngButton* ExploreButton() const { return FExploreButton; }

    // The explore button's click: the shapefile's ".dbf" (its extension in
    // any case) to OnExploreShapeFile, or a "File not found" box.
    void ExploreButtonClick();

protected:
    void LayoutControls() override;

private:
    const trv::TShpFile* FShpFile = nullptr;
    trw::TPngButton* FExploreButton = nullptr;
    TExploreShapeFileEventList FOnExploreShapeFile;
};

} // namespace gpn
