#pragma once

// The pictures of the layer panel: 12 x 12 icons, drawn once per process.

#include <QImage>

#include <vector>

namespace gpn {

class TGeoPaneAssets
{
public:
    // Indices into LayerPanelAssets.
    enum TLayerPanelImage
    {
        lpiInfoClosed = 0,
        lpiInfoOpen = 1,
        lpiHidden = 2,
        lpiVisible = 3,
        lpiLayer = 4, // not used by the buttons
        lpiMenu = 5
    };
    static constexpr int kImageSize = 12;

    // The one instance, made on the first call and kept until the process ends.
    static TGeoPaneAssets& GetInstance();

    // Six Format_ARGB32 images of 12 x 12 pixels.
    const std::vector<QImage>& LayerPanelAssets() const { return FLayerPanelAssets; }
    const QImage& LayerPanelImage(int Index) const { return FLayerPanelAssets.at(size_t(Index)); }

private:
    TGeoPaneAssets();

    std::vector<QImage> FLayerPanelAssets;
};

} // namespace gpn
