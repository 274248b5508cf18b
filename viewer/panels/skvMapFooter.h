#pragma once

// The footer of a panel's map: a translucent band along the bottom with the
// variable's title and units, the legend of the shown layer's colours and
// the value and colour under the cursor. Its parts are decorations on the
// map's object layer, which owns them; their anchors stretch them with the
// map.

#include "gpnLegendObjectUtils.h"
#include "trvControlStringConversion.h"
#include "trvEventList.h"
#include "trvType.h"

#include <QString>

namespace gpn {
class TObjectMapLayer;
class TGeoPaneControl;
class TIdrisiMapLayer;
class TLegendObjectLayerItem;
class TRectangleObjectTypeItem;
class TTextBoxObjectLayerItem;
} // namespace gpn

namespace skv {

class TAppController;

// The parts the footer and the data-layer legend share, each made locked
// with its rectangle (in the layer's previous view size) and anchors and
// added to the layer. Visible says whether it starts shown.
// The translucent white band with a grey border.
gpn::TRectangleObjectTypeItem* AddPanelBackground(gpn::TObjectMapLayer* Objects, const trv::TRect& Rect,
                                                  trv::TAnchors Anchors, bool Visible);
// An empty centred "Tahoma" text.
gpn::TTextBoxObjectLayerItem* AddPanelText(gpn::TObjectMapLayer* Objects, const trv::TRect& Rect,
                                           trv::TAnchors Anchors, int FontSize, bool Visible);
// A legend with a 20-pixel gradient bar, 15-pixel palette boxes and size 7
// labels, bound to no layer.
gpn::TLegendObjectLayerItem* AddPanelLegend(gpn::TObjectMapLayer* Objects, const trv::TRect& Rect,
                                            trv::TAnchors Anchors, gpn::TLegendOrientation Orientation,
                                            bool Visible);

class TMapFooter
{
public:
    // The map must have an object layer. Follows the model's place under
    // the cursor from now on, on whichever panel's map the cursor is, read
    // where this map's world has it.
    TMapFooter(TAppController* Controller, gpn::TGeoPaneControl* Map);
    TMapFooter(const TMapFooter&) = delete;
    TMapFooter& operator=(const TMapFooter&) = delete;

    // The raster layer whose cells are read and whose colours the legend
    // shows (not owned).
    gpn::TIdrisiMapLayer* Layer() const { return FLayer; }
    void SetLayer(gpn::TIdrisiMapLayer* Value);
    // Shows or hides the band, the title and the legend; the value and its
    // colour box show only while visible and over a cell with a value, so
    // not before the cursor has been on a map. The last point stays read
    // after the cursor leaves, as the title bar's position does.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // "Label (Units)", or whichever of the two is not empty.
    void SetLabels(const QString& VarLabel, const QString& VarUnits);
    // Puts the parts back where they start, measured in a 100 x 90 view,
    // and lays them out in the map's view at once.
    void ResetPositions();

    // Reads the value and colour under the cursor again: the layer shows a
    // new image (a month step or another variable in the same layer), which
    // neither SetLayer nor SetVisible sees.
    void RefreshValue();

    // Loads and renders the fonts of the title, the value and the legend
    // once, so that the first map drawn does not (idle-time work).
    void WarmUpFonts() const;

    gpn::TTextBoxObjectLayerItem* MapTitle() const { return FMapTitle; }
    gpn::TRectangleObjectTypeItem* Background() const { return FBackground; }
    gpn::TTextBoxObjectLayerItem* ColorValue() const { return FColorValue; }
    gpn::TRectangleObjectTypeItem* ColorBox() const { return FColorBox; }
    gpn::TLegendObjectLayerItem* Legend() const { return FLegend; }

private:
    void FitColorValue();

    gpn::TGeoPaneControl* FMap = nullptr;
    gpn::TRectangleObjectTypeItem* FBackground = nullptr;
    gpn::TTextBoxObjectLayerItem* FMapTitle = nullptr;
    gpn::TTextBoxObjectLayerItem* FColorValue = nullptr;
    gpn::TRectangleObjectTypeItem* FColorBox = nullptr;
    TAppController* FController = nullptr;
    gpn::TIdrisiMapLayer* FLayer = nullptr;
    gpn::TLegendObjectLayerItem* FLegend = nullptr;
    bool FVisible = true;
    trv::TEventSubscription FMapPtToken;
};

} // namespace skv
