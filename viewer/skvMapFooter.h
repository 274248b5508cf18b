#pragma once

// The value and colour under the cursor, shown at the bottom right of a
// panel's map as decorations on the map's object layer (which owns them).

#include "trvEventList.h"

namespace gpn {
class TGeoPaneControl;
class TIdrisiMapLayer;
class TRectangleObjectTypeItem;
class TTextBoxObjectLayerItem;
} // namespace gpn

namespace skv {

class TAppController;

class TMapFooter
{
public:
    // The map must have an object layer. Follows the model's cursor point
    // from now on.
    TMapFooter(TAppController* Controller, gpn::TGeoPaneControl* Map);
    ~TMapFooter();
    TMapFooter(const TMapFooter&) = delete;
    TMapFooter& operator=(const TMapFooter&) = delete;

    // The raster layer whose cells are read (not owned).
    gpn::TIdrisiMapLayer* Layer() const { return FLayer; }
    void SetLayer(gpn::TIdrisiMapLayer* Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    gpn::TTextBoxObjectLayerItem* ColorValue() const { return FColorValue; }
    gpn::TRectangleObjectTypeItem* ColorBox() const { return FColorBox; }

private:
    void RefreshValue();

    gpn::TGeoPaneControl* FMap = nullptr;
    gpn::TTextBoxObjectLayerItem* FColorValue = nullptr;
    gpn::TRectangleObjectTypeItem* FColorBox = nullptr;
    TAppController* FController = nullptr;
    gpn::TIdrisiMapLayer* FLayer = nullptr;
    bool FVisible = true;
    trv::TEventToken FMapPtToken = 0;
};

} // namespace skv
