#pragma once

// The legend of a base-data layer shown on a panel's map: a translucent
// box at the top left with the layer's title and a vertical legend of its
// colours. Its parts are decorations on the map's object layer, which owns
// them; all start hidden.

#include <QString>

namespace gpn {
class TGeoPaneControl;
class TIdrisiMapLayer;
class TLegendObjectLayerItem;
class TRectangleObjectTypeItem;
class TTextBoxObjectLayerItem;
} // namespace gpn

namespace skv {

class TAppController;

class TMapDataLayerLegend
{
public:
    // The map must have an object layer.
    TMapDataLayerLegend(TAppController* Controller, gpn::TGeoPaneControl* Map);
    TMapDataLayerLegend(const TMapDataLayerLegend&) = delete;
    TMapDataLayerLegend& operator=(const TMapDataLayerLegend&) = delete;

    QString Title() const;
    void SetTitle(const QString& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The legend's layer; none when it is unbound, was freed or is not an
    // Idrisi raster layer.
    gpn::TIdrisiMapLayer* Layer() const;
    void SetLayer(gpn::TIdrisiMapLayer* Value);

    gpn::TRectangleObjectTypeItem* Background() const { return FBackground; }
    gpn::TTextBoxObjectLayerItem* TitleBox() const { return FTitle; }
    gpn::TLegendObjectLayerItem* Legend() const { return FLegend; }

private:
    TAppController* FController;
    gpn::TGeoPaneControl* FMap;
    bool FVisible = false;
    gpn::TRectangleObjectTypeItem* FBackground = nullptr;
    gpn::TTextBoxObjectLayerItem* FTitle = nullptr;
    gpn::TLegendObjectLayerItem* FLegend = nullptr;
};

} // namespace skv
