/*
 * Carries the options shared by decorations from an item to a dialog and back. TGeneralOptions is
 * the copy in between: UpdateOptions fills it from an item, the dialog edits it, and UpdateObject
 * writes it to an item. The dialog changes the options object on OK and not before, so cancelling
 * leaves it as it was. ChooseColor32 is the common step for running a colour chooser, also used by
 * other dialogs.
 */
#include "gpnGeneralOptionsObjectDialog.h"

#include "gpnObjectMapLayer.h"

#include "trvColor32Button.h"
#include "trwDialogFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace gpn {

using namespace trv;
using namespace trw;

void TGeneralOptions::UpdateOptions(const TBaseObjectLayerItem& Obj)
{
    FShowBg = Obj.ShowBackground();
    FLockObject = Obj.Locked();
    FBgColor = Obj.BackgroundColor();
    FShowBorder = Obj.ShowBorder();
    FBorderColor = Obj.BorderColor();
    FIsVisible = Obj.IsVisible();
}

// Each of the six setters is called whether or not its value differs from the item's.
void TGeneralOptions::UpdateObject(TBaseObjectLayerItem& Obj) const
{
    Obj.SetShowBackground(FShowBg);
    Obj.SetLocked(FLockObject);
    Obj.SetBackgroundColor(FBgColor);
    Obj.SetShowBorder(FShowBorder);
    Obj.SetBorderColor(FBorderColor);
    Obj.SetIsVisible(FIsVisible);
}

bool ChooseColor32(const IColorChooserPtr& Chooser, TColor32 Current, TColor32& Chosen)
{
    // The chooser may serve several buttons, so it is preset on each run; otherwise it could open
    // with the colour of another button. On cancel, Chosen is left untouched.
    Chooser->SetColor32(Current);
    if (!Chooser->Execute())
        return false;
    Chosen = Chooser->GetColor32();
    return true;
}

TGeneralOptionsObjectDialog::TGeneralOptionsObjectDialog(QWidget* Parent)
    : QDialog(Parent), FColorDialog(TColorChooserFactory::GetObject(TColorChooserDialogOptions{cdoOpacity}))
{
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("Object options"),
                                                QStringLiteral("Object options"), [this] { OK(); });
    FOKButton = frame.OKButton;
    auto* grid = new QGridLayout();
    FShowBg = new QCheckBox(QStringLiteral("Show background"), this);
    FShowBorder = new QCheckBox(QStringLiteral("Show border"), this);
    FLock = new QCheckBox(QStringLiteral("Lock object"), this);
    FVisible = new QCheckBox(QStringLiteral("Is Visible"), this);
    FBgColorButton = new TColor32Button(this);
    FBorderColorButton = new TColor32Button(this);
    for (TColor32Button* button : {FBgColorButton, FBorderColorButton}) {
        button->setFixedSize(60, 22);
        // These colours may be translucent, as the default background 0xC8FFFFFF is with alpha 200
        // of 255, so alpha is shown here and kept when a colour is picked.
        button->SetShowCheckerboard(true);
    }
    grid->addWidget(FShowBg, 0, 0);
    grid->addWidget(FBgColorButton, 0, 1);
    grid->addWidget(FShowBorder, 1, 0);
    grid->addWidget(FBorderColorButton, 1, 1);
    grid->addWidget(FLock, 2, 0);
    grid->addWidget(FVisible, 3, 0);
    frame.Content->addLayout(grid);
    frame.Content->addStretch(1);
    // A colour picked for a part shows that part.
    FBgColorButton->OnClick = [this](void*) { ChooseColor(FBgColorButton); };
    FBorderColorButton->OnClick = [this](void*) { ChooseColor(FBorderColorButton); };
    // Works one way: a changed colour ticks the box, while unticking the box leaves the colour
    // alone.
    FBgColorButton->OnChange = [this](void*) { FShowBg->setChecked(true); };
    FBorderColorButton->OnChange = [this](void*) { FShowBorder->setChecked(true); };
}

void TGeneralOptionsObjectDialog::SetGeneralOptions(TGeneralOptions* Value)
{
    // Setting the same object again does not refill the controls, so values changed in it
    // meanwhile are not shown. The object is not owned and must outlive its use here.
    if (Value == FOptions)
        return;
    FOptions = Value;
    // With nullptr the controls keep their last state, but OK no longer has anything to write to.
    if (FOptions == nullptr)
        return;
    FShowBg->setChecked(FOptions->ShowBg());
    FShowBorder->setChecked(FOptions->ShowBorder());
    FLock->setChecked(FOptions->LockObject());
    FVisible->setChecked(FOptions->IsVisible());
    // The colours last, and the boxes again: filling is no user's choice.
    FBgColorButton->SetSelectedColor(FOptions->BgColor());
    FBorderColorButton->SetSelectedColor(FOptions->BorderColor());
    // For example, with ShowBg false and a new background colour, the change handler has just
    // ticked the box; this unticks it again.
    FShowBg->setChecked(FOptions->ShowBg());
    FShowBorder->setChecked(FOptions->ShowBorder());
}

void TGeneralOptionsObjectDialog::ChooseColor(TColor32Button* Button)
{
    TColor32 chosen = 0;
    if (ChooseColor32(FColorDialog, Button->SelectedColor(), chosen))
        Button->SetSelectedColor(chosen);
}

// Without an options object this returns before accept, so the dialog stays open. Otherwise the
// values are stored first, so that whoever reacts to the acceptance reads the new ones.
void TGeneralOptionsObjectDialog::OK()
{
    if (FOptions == nullptr)
        return;
    FOptions->SetShowBg(FShowBg->isChecked());
    FOptions->SetShowBorder(FShowBorder->isChecked());
    FOptions->SetLockObject(FLock->isChecked());
    FOptions->SetIsVisible(FVisible->isChecked());
    FOptions->SetBgColor(FBgColorButton->SelectedColor());
    FOptions->SetBorderColor(FBorderColorButton->SelectedColor());
    accept();
}

} // namespace gpn
