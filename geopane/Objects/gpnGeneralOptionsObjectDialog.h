#pragma once

// The options every decoration shares (background, border, lock,
// visibility), and the dialog that edits them.

#include "trvColor.h"
#include "trwColorChooser.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TBaseObjectLayerItem;

class TGeneralOptions
{
public:
    bool ShowBg() const { return FShowBg; }
    void SetShowBg(bool Value) { FShowBg = Value; }
    bool LockObject() const { return FLockObject; }
    void SetLockObject(bool Value) { FLockObject = Value; }
    trv::TColor32 BgColor() const { return FBgColor; }
    void SetBgColor(trv::TColor32 Value) { FBgColor = Value; }
    trv::TColor32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(trv::TColor32 Value) { FBorderColor = Value; }
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool Value) { FShowBorder = Value; }
    bool IsVisible() const { return FIsVisible; }
    void SetIsVisible(bool Value) { FIsVisible = Value; }

    // Reads the six values from an item.
    void UpdateOptions(const TBaseObjectLayerItem& Obj);
    // Writes them to an item: background shown, lock, background colour,
    // border shown, border colour, visibility.
    void UpdateObject(TBaseObjectLayerItem& Obj) const;

private:
    bool FShowBg = true;
    bool FLockObject = false;
    trv::TColor32 FBgColor = 0xC8FFFFFF;
    trv::TColor32 FBorderColor = 0xC8000000;
    bool FShowBorder = false;
    bool FIsVisible = true;
};

// Edits a TGeneralOptions it does not own.
class TGeneralOptionsObjectDialog : public QDialog
{
public:
    explicit TGeneralOptionsObjectDialog(QWidget* Parent = nullptr);

    TGeneralOptions* GeneralOptions() const { return FOptions; }
    // Fills the controls from a new, non-null object.
    void SetGeneralOptions(TGeneralOptions* Value);

    QCheckBox* ShowBgCheck() const { return FShowBg; }
    QCheckBox* ShowBorderCheck() const { return FShowBorder; }
    QCheckBox* LockCheck() const { return FLock; }
    QCheckBox* VisibleCheck() const { return FVisible; }
    trw::TColor32Button* BgColorButton() const { return FBgColorButton; }
    trw::TColor32Button* BorderColorButton() const { return FBorderColorButton; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    void ChooseColor(trw::TColor32Button* Button);
    void OK();

    TGeneralOptions* FOptions = nullptr;
    trw::IColorChooserPtr FColorDialog;
    QCheckBox* FShowBg;
    QCheckBox* FShowBorder;
    QCheckBox* FLock;
    QCheckBox* FVisible;
    trw::TColor32Button* FBgColorButton;
    trw::TColor32Button* FBorderColorButton;
    QPushButton* FOKButton;
};

// Runs a colour chooser preset to Current; the chosen colour on OK.
bool ChooseColor32(const trw::IColorChooserPtr& Chooser, trv::TColor32 Current, trv::TColor32& Chosen);

} // namespace gpn
