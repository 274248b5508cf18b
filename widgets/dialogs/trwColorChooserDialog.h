/*
 * Gathers the controls and working state of the colour dialog in one class and gives hosts read
 * access to the controls. Colour and opacity are separate values, each with its own getter and
 * setter. Edits, slider, mode labels and list actions have private handlers. The list database is
 * owned here, while the controls are held as plain pointers.
 */
#pragma once

// The colour dialog: a colour field with a value slider, numeric red, green,
// blue, hue, saturation, lightness and hexadecimal edits, a screen colour
// picker, 50 basic colours, an optional opacity slider and the user's named
// colour lists.

#include "trvColor.h"
#include "trvEnumSet.h"

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QSlider;
class QToolButton;

namespace trw {

class TColorSelector;
class TColorChooseList;
class TColorChooseListDb;

enum TColorChooserDialogOption
{
    cdoOpacity
};
using TColorChooserDialogOptions = trv::TEnumSet<TColorChooserDialogOption>;

class TColorChooserDialog : public QDialog
{
public:
    TColorChooserDialog(const QString& MyColorListDbFileName, TColorChooserDialogOptions Options,
                        QWidget* Parent = nullptr);
    // Declared without a body because TColorChooseListDb is only forward declared here. Deleting
    // it through the unique_ptr needs the full type, so the body must sit where that type is
    // complete.
    ~TColorChooserDialog() override;

    trv::TColor SelectedColor() const;
    void SetSelectedColor(trv::TColor Value);
    // The opacity edit's number, kept to 0..255; 255 when it holds no number.
    uint8_t SelectedOpacity() const;
    void SetSelectedOpacity(uint8_t Value);

    // The 50 basic colours in panel order.
    const std::vector<trv::TColor>& BasicColors() const { return FBasicColors; }

    // The controls, for hosts and tests.
    TColorSelector* Selector() const { return FSelector; }
    QSlider* ValueSlider() const { return FValueSlider; }
    QWidget* CurrentSwatch() const { return FCurrentSwatch; }
    // The seven edits share one array, so each index has a fixed meaning: 0 to 2 are red, green
    // and blue, 3 to 5 hue, saturation and lightness, and 6 hexadecimal. Reordering FEdits means
    // changing these accessors with it.
    QLineEdit* RedEdit() const { return FEdits[0]; }
    QLineEdit* GreenEdit() const { return FEdits[1]; }
    QLineEdit* BlueEdit() const { return FEdits[2]; }
    QLineEdit* HueEdit() const { return FEdits[3]; }
    QLineEdit* SaturationEdit() const { return FEdits[4]; }
    QLineEdit* LightnessEdit() const { return FEdits[5]; }
    QLineEdit* HexEdit() const { return FEdits[6]; }
    QWidget* OpacityPanel() const { return FOpacityPanel; }
    QSlider* OpacitySlider() const { return FOpacitySlider; }
    QLineEdit* OpacityEdit() const { return FOpacityEdit; }
    // Index must be 0, 1 or 2, since a plain array of three is read without a check.
    // BasicColorSwatch below uses at(), which throws std::out_of_range for a bad index.
    QLabel* ModeLabel(int Index) const { return FModeLabels[Index]; }
    QWidget* BasicColorSwatch(int Index) const { return FBasicSwatches.at(Index); }
    QComboBox* MyColorsCombo() const { return FListCombo; }
    QToolButton* ListMenuButton() const { return FListMenuButton; }
    QAction* AddListAction() const { return FAddListAction; }
    QAction* DeleteListAction() const { return FDeleteListAction; }
    QListWidget* ColorListBox() const { return FListBox; }
    QPushButton* AddColorButton() const { return FAddColorButton; }
    QPushButton* DeleteColorButton() const { return FDeleteColorButton; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QWidget* PickerImage() const { return FPicker; }
    // Lends the pointer; the dialog keeps ownership, so callers must not delete it or keep it past
    // the dialog's life.
    TColorChooseListDb* MyColorListDb() const { return FMyColorListDb.get(); }

    // Copies the screen pixel under the mouse pointer into the colour; false
    // (colour kept) when the screen cannot be read.
    bool PickScreenColor();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildForm();
    QWidget* BuildBasicColors();
    void SelectorChanged();
    void StyleModeLabels();
    void ModeLabelClicked(int Index);
    void RGBEditChanged();
    void HSLEditChanged();
    void HexEditChanged();
    void ValueSliderChanged(int Position);
    void LoadMyColors();
    void ShowList(int Index);
    static QString ColorLine(trv::TColor Color);
    void AddColorList();
    void DeleteColorList();
    void AddColor();
    void DeleteColor();
    void ListBoxClicked(int Row);
    void OKClick();

    bool FUpdatingEdits = false;
    std::vector<trv::TColor> FBasicColors;
    std::unique_ptr<TColorChooseListDb> FMyColorListDb;
    QString FMyColorListDbFileName;
    // Does not own what it points to and starts null, so test it before use.
    TColorChooseList* FSelMyColorList = nullptr;
    TColorChooserDialogOptions FOptions;
    bool FColorCapture = false;

    // The controls start as null, so an accessor called before its control is created returns null
    // instead of an undefined pointer.
    TColorSelector* FSelector = nullptr;
    QSlider* FValueSlider = nullptr;
    QWidget* FCurrentSwatch = nullptr;
    QLineEdit* FEdits[7] = {};
    QWidget* FOpacityPanel = nullptr;
    QSlider* FOpacitySlider = nullptr;
    QLineEdit* FOpacityEdit = nullptr;
    QLabel* FModeLabels[3] = {};
    std::vector<QWidget*> FBasicSwatches;
    QComboBox* FListCombo = nullptr;
    QToolButton* FListMenuButton = nullptr;
    QMenu* FListMenu = nullptr;
    QAction* FAddListAction = nullptr;
    QAction* FDeleteListAction = nullptr;
    QListWidget* FListBox = nullptr;
    QPushButton* FAddColorButton = nullptr;
    QPushButton* FDeleteColorButton = nullptr;
    QPushButton* FOKButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QWidget* FPicker = nullptr;

    // Opens the private state to TPickerImage. The name means trw::TPickerImage; a class of that
    // name in an unnamed namespace would be a different type without this access.
    friend class TPickerImage;
};

} // namespace trw
