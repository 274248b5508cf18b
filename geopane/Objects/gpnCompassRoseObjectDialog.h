#pragma once

// The four colours of a compass rose.

#include "trvColor.h"
#include "trwColorChooser.h"

#include <QDialog>

class QPushButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TCompassRoseObjectDialog : public QDialog
{
public:
    explicit TCompassRoseObjectDialog(QWidget* Parent = nullptr);

    // The setters show the colour without its alpha; the getters give it
    // opaque.
    trv::TColor32 DarkColor() const;
    void SetDarkColor(trv::TColor32 Value);
    trv::TColor32 LightColor() const;
    void SetLightColor(trv::TColor32 Value);
    trv::TColor32 FontColor() const;
    void SetFontColor(trv::TColor32 Value);
    trv::TColor32 LineColor() const;
    void SetLineColor(trv::TColor32 Value);

    enum TSwatch
    {
        swDark,
        swLight,
        swFont,
        swLine
    };
    trw::TColor32Button* Swatch(TSwatch Which) const { return FSwatches[Which]; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    trw::IColorChooserPtr FColorDialog;
    trw::TColor32Button* FSwatches[4];
    QPushButton* FOKButton;
};

} // namespace gpn
