#pragma once

// The "Raster display" page: the layer's colouring as one of four kinds
// (single gradient, multipart gradient, colour classes, basic palette) and
// its opacity. Every edit works on the page's own copies; Apply builds a new
// calculator from the active tab and sets it on the layer.

#include "gpnAddMPGradientDialog.h"
#include "gpnBaseColorCalculator.h"
#include "gpnColorClassList.h"
#include "gpnColorKey.h"
#include "gpnOptionFrame.h"
#include "trvValueRange.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeView;
class QTreeWidget;

namespace gpn {

class ILayerManagerConfig;
class TBaseRasterMapLayer;
class TColourRowsModel;
class TGradientEditorFrame;

class TLayerPropertiesDisplayFrame : public QWidget
{
public:
    // Tabs in page order.
    enum TTab
    {
        tabGradient,
        tabMultipart,
        tabClassified,
        tabBasicPalette
    };

    explicit TLayerPropertiesDisplayFrame(QWidget* Parent = nullptr);

    // Loads the page from a layer's state; raises EArgumentException
    // "ColorCalc is null" or "Unsupported ColorCalc".
    void SetData(const trv::TValueRange& ValueRange, const IBaseColorCalculatorPtr& Calc,
                 const std::shared_ptr<ILayerManagerConfig>& Config, uint8_t Opacity);
    // A new calculator from the active tab; raises "Please specify one or
    // more colors" for an empty class list or key.
    IBaseColorCalculatorPtr MakeColorCalc() const;
    uint8_t Opacity() const;

    const std::vector<std::unique_ptr<TMPGradItem>>& MPGradItems() const { return FMPGradItems; }
    const TColorClassArray& ColorClasses() const { return FColorClasses; }
    const IColorKeyPtr& ColorKey() const { return FColorKey; }

    QTabWidget* Pages() const { return FPages; }
    TGradientEditorFrame* SingleGradientEditor() const { return FSingleGradientEditor; }
    QLabel* FullRangeLabel() const { return lbFullRange; }
    QTreeWidget* MultipartList() const { return lvMultipartGradients; }
    QPushButton* MultipartAddButton() const { return btnMPAdd; }
    QPushButton* MultipartEditButton() const { return btnMPEdit; }
    QPushButton* MultipartDeleteButton() const { return btnMPDelete; }
    QTreeView* ClassList() const { return lvClasses; }
    TColourRowsModel* ClassModel() const { return FClassModel; }
    QPushButton* ClassAddButton() const { return btnClassAdd; }
    QPushButton* ClassEditButton() const { return btnClassEdit; }
    QPushButton* ClassDeleteButton() const { return btnClassDelete; }
    QPushButton* ClassLoadButton() const { return btnClassLoad; }
    QPushButton* ClassCopyButton() const { return btnClassCopy; }
    QPushButton* ClassPasteButton() const { return btnClassPaste; }
    QTreeView* PaletteList() const { return lvBasicPalette; }
    TColourRowsModel* PaletteModel() const { return FPaletteModel; }
    QRadioButton* TransparentNoDataButton() const { return rbTransparent; }
    QRadioButton* FirstColorNoDataButton() const { return rbFirstColor; }
    QPushButton* PaletteAddButton() const { return btnPalAdd; }
    QPushButton* PaletteEditButton() const { return btnPalEdit; }
    QPushButton* PaletteDeleteButton() const { return btnPalDelete; }
    QPushButton* PaletteLoadButton() const { return btnPalLoad; }
    QPushButton* PaletteCopyButton() const { return btnPalCopy; }
    QPushButton* PalettePasteButton() const { return btnPalPaste; }
    QSlider* OpacityBar() const { return rbOpacity; }
    QLineEdit* OpacityEdit() const { return edOpacity; }

private:
    QWidget* BuildGradientTab();
    QWidget* BuildMultipartTab();
    QWidget* BuildClassifiedTab();
    QWidget* BuildPaletteTab();

    void RebuildMultipartList();
    void RebuildClassList();
    void RebuildPaletteList();
    // The label of palette row Index when its item has no name.
    QString PaletteRangeLabel(int Index) const;

    void MultipartAdd();
    void MultipartEdit();
    void MultipartDelete();
    void ClassAdd();
    void ClassEdit();
    void ClassDelete();
    void ClassLoad();
    void ClassCopy();
    void ClassPaste();
    void PaletteAdd();
    void PaletteEdit();
    void PaletteDelete();
    void PaletteLoad();
    void PaletteCopy();
    void PalettePaste();
    // The palette file the user picks from the configuration's sources; true
    // with its kind and file name.
    bool BrowsePalette(QString& Kind, QString& FileName) const;

    std::vector<std::unique_ptr<TMPGradItem>> FMPGradItems;
    TColorClassArray FColorClasses;
    IColorKeyPtr FColorKey;
    trv::TValueRange FValueRange;
    std::shared_ptr<ILayerManagerConfig> FConfig;
    // What the pages do not show and a rebuilt calculator keeps: the
    // gradient's default colour, the classes' out-of-range policy and the
    // palette's own range.
    trv::TColor32 FDefaultColor = 0;
    TOutOfRangePolicy FOutOfRangePolicy = orpReturnNil;
    trv::TValueRange FPaletteRange;

    QTabWidget* FPages;
    TGradientEditorFrame* FSingleGradientEditor;
    QLabel* lbFullRange;
    QTreeWidget* lvMultipartGradients;
    QPushButton* btnMPAdd;
    QPushButton* btnMPEdit;
    QPushButton* btnMPDelete;
    TColourRowsModel* FClassModel;
    QTreeView* lvClasses;
    QPushButton* btnClassAdd;
    QPushButton* btnClassEdit;
    QPushButton* btnClassDelete;
    QPushButton* btnClassLoad;
    QPushButton* btnClassCopy;
    QPushButton* btnClassPaste;
    TColourRowsModel* FPaletteModel;
    QTreeView* lvBasicPalette;
    QRadioButton* rbTransparent;
    QRadioButton* rbFirstColor;
    QPushButton* btnPalAdd;
    QPushButton* btnPalEdit;
    QPushButton* btnPalDelete;
    QPushButton* btnPalLoad;
    QPushButton* btnPalCopy;
    QPushButton* btnPalPaste;
    QSlider* rbOpacity;
    QLineEdit* edOpacity;
};

class TLayerPropertiesDisplayOptionFrame : public TOwnedFrameOption<TLayerPropertiesDisplayFrame>
{
public:
    // Layer must outlive the page.
    explicit TLayerPropertiesDisplayOptionFrame(TBaseRasterMapLayer& Layer);

    // Sets the new calculator on the layer, then the opacity.
    void Apply() override;

private:
    TBaseRasterMapLayer& FLayer;
};

} // namespace gpn
