#pragma once

// The colour chooser hosts ask for: runs the colour dialog and hands back a
// window colour and an opacity.

#include "trvColor.h"
#include "trwColorChooserDialog.h"

#include <QString>

#include <memory>

namespace trw {

class IColorChooser
{
public:
    virtual ~IColorChooser() = default;
    virtual trv::TColor GetColor() = 0;
    virtual void SetColor(trv::TColor Color) = 0;
    virtual TColorChooserDialogOptions GetOptions() = 0;
    virtual void SetOptions(TColorChooserDialogOptions Options) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void SetOpacity(uint8_t Opacity) = 0;
    // The colour (system colours resolved) with the opacity as alpha.
    virtual trv::TColor32 GetColor32() = 0;
    // Colour from red, green and blue, opacity from alpha.
    virtual void SetColor32(trv::TColor32 Value) = 0;
    // Shows the dialog modally; true (and the dialog's choice taken) on OK.
    virtual bool Execute() = 0;
};

using IColorChooserPtr = std::shared_ptr<IColorChooser>;

class TColorChooser : public IColorChooser
{
public:
    trv::TColor GetColor() override { return FColor; }
    void SetColor(trv::TColor Color) override { FColor = Color; }
    TColorChooserDialogOptions GetOptions() override { return FOptions; }
    void SetOptions(TColorChooserDialogOptions Options) override { FOptions = Options; }
    uint8_t GetOpacity() override { return FOpacity; }
    void SetOpacity(uint8_t Opacity) override { FOpacity = Opacity; }
    trv::TColor32 GetColor32() override;
    void SetColor32(trv::TColor32 Value) override;
    bool Execute() override;

private:
    trv::TColor FColor = trv::clBlue;
    uint8_t FOpacity = 255;
    TColorChooserDialogOptions FOptions;
};

class TColorChooserFactory
{
public:
    TColorChooserFactory() = delete;

    static IColorChooserPtr GetObject();
    static IColorChooserPtr GetObject(TColorChooserDialogOptions Options);
    static IColorChooserPtr GetObject(trv::TColor Color);
    static IColorChooserPtr GetObject(trv::TColor Color, TColorChooserDialogOptions Options);
    // The "my colors" file of every dialog run afterwards (none by default).
    static void Configure(const QString& MyColorsFile);
    static const QString& MyColorsFile();
};

} // namespace trw
