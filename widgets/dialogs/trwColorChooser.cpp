/*
 * Holds a colour, an opacity and options between runs of the colour dialog, and makes such holders
 * through a factory. Execute seeds a new dialog with the held values and takes the results back on
 * OK; a cancelled run changes nothing. The file for the user's lists is one setting shared by all
 * choosers.
 */
#include "trwColorChooser.h"

#include "trvGraphics.h"
#include "trvMessageBox.h"

namespace trw {

using namespace trv;

namespace {

// A static inside a function is created at first use, so Configure works even when called during
// static initialisation.
QString& ConfiguredFile()
{
    static QString file;
    return file;
}

} // namespace

TColor32 TColorChooser::GetColor32()
{
    return TColorConvert::ToARGB(FOpacity, FColor);
}

void TColorChooser::SetColor32(TColor32 Value)
{
    FColor = TColorConvert::ToColor(Value);
    // Alpha is the top byte: 0x80FF0000 gives 0x80, an opacity of 128.
    FOpacity = static_cast<uint8_t>(Value >> 24);
}

bool TColorChooser::Execute()
{
    TColorChooserDialog dialog(ConfiguredFile(), FOptions);
    dialog.SetSelectedColor(FColor);
    dialog.SetSelectedOpacity(FOpacity);
    if (TModalDialog::Exec(dialog) != QDialog::Accepted)
        return false;
    FColor = dialog.SelectedColor();
    FOpacity = dialog.SelectedOpacity();
    return true;
}

IColorChooserPtr TColorChooserFactory::GetObject()
{
    return std::make_shared<TColorChooser>();
}

IColorChooserPtr TColorChooserFactory::GetObject(TColorChooserDialogOptions Options)
{
    IColorChooserPtr chooser = GetObject();
    chooser->SetOptions(Options);
    return chooser;
}

IColorChooserPtr TColorChooserFactory::GetObject(TColor Color)
{
    IColorChooserPtr chooser = GetObject();
    chooser->SetColor(Color);
    return chooser;
}

IColorChooserPtr TColorChooserFactory::GetObject(TColor Color, TColorChooserDialogOptions Options)
{
    IColorChooserPtr chooser = GetObject(Color);
    chooser->SetOptions(Options);
    return chooser;
}

void TColorChooserFactory::Configure(const QString& MyColorsFile)
{
    ConfiguredFile() = MyColorsFile;
}

const QString& TColorChooserFactory::MyColorsFile()
{
    return ConfiguredFile();
}

} // namespace trw
