/*
 * Lets the user pick the four colours of a compass rose. The swatch buttons are the store: the
 * setters fill them, a click runs the one shared colour chooser on the clicked swatch, and the
 * getters read them back. OK just accepts the dialog, so the host fetches the colours and applies
 * them itself.
 */
#include "gpnCompassRoseObjectDialog.h"

#include "gpnGeneralOptionsObjectDialog.h"

#include "trvColor32Button.h"
#include "trwDialogFrame.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace gpn {

using namespace trv;
using namespace trw;

namespace {

// Sets the alpha byte and keeps the rest: 0x80123456 becomes 0xFF123456.
constexpr TColor32 Opaque(TColor32 Value)
{
    return Value | 0xFF000000u;
}

} // namespace

TCompassRoseObjectDialog::TCompassRoseObjectDialog(QWidget* Parent)
    : QDialog(Parent), FColorDialog(TColorChooserFactory::GetObject())
{
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("Compass rose options"),
                                                QStringLiteral("Compass rose options"), [this] { accept(); });
    FOKButton = frame.OKButton;
    auto* form = new QFormLayout();
    // The order must follow TSwatch, because the loop index is also the index into FSwatches:
    // label 2, "Font color:", belongs to swFont.
    const char* const labels[4] = {"Dark color:", "Light color:", "Font color:", "Line color:"};
    for (int i = 0; i < 4; ++i) {
        auto* swatch = new TColor32Button(this);
        swatch->SetShowCheckerboard(false);
        swatch->setFixedSize(40, 22);
        FSwatches[i] = swatch;
        form->addRow(QString::fromLatin1(labels[i]), swatch);
        // The swatch pointer is captured by value, so each handler keeps its own button after the
        // loop has moved on. If the chooser is cancelled, the swatch keeps its colour.
        swatch->OnClick = [this, swatch](void*) {
            TColor32 chosen = 0;
            if (ChooseColor32(FColorDialog, swatch->SelectedColor(), chosen))
                swatch->SetSelectedColor(Opaque(chosen));
        };
    }
    frame.Content->addLayout(form);
    frame.Content->addStretch(1);
}

TColor32 TCompassRoseObjectDialog::DarkColor() const
{
    // Alpha is forced on the way out as well, since Swatch() hands out the button and its colour
    // can be set there without passing the setter.
    return Opaque(FSwatches[swDark]->SelectedColor());
}

void TCompassRoseObjectDialog::SetDarkColor(TColor32 Value)
{
    FSwatches[swDark]->SetSelectedColor(Opaque(Value));
}

TColor32 TCompassRoseObjectDialog::LightColor() const
{
    return Opaque(FSwatches[swLight]->SelectedColor());
}

void TCompassRoseObjectDialog::SetLightColor(TColor32 Value)
{
    FSwatches[swLight]->SetSelectedColor(Opaque(Value));
}

TColor32 TCompassRoseObjectDialog::FontColor() const
{
    return Opaque(FSwatches[swFont]->SelectedColor());
}

void TCompassRoseObjectDialog::SetFontColor(TColor32 Value)
{
    FSwatches[swFont]->SetSelectedColor(Opaque(Value));
}

TColor32 TCompassRoseObjectDialog::LineColor() const
{
    return Opaque(FSwatches[swLine]->SelectedColor());
}

void TCompassRoseObjectDialog::SetLineColor(TColor32 Value)
{
    FSwatches[swLine]->SetSelectedColor(Opaque(Value));
}

} // namespace gpn
