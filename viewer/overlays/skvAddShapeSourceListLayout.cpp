/*
 * Shows a caption with two buttons under it and holds which source is chosen. The buttons do not
 * switch themselves: a click goes to SetSourceListType, which marks both, stores the type and then
 * calls OnChanged.
 */
#include "skvAddShapeSourceListLayout.h"

#include "skvAppButton.h"
#include "skvTheme.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <algorithm>

namespace skv {

namespace {

// The two source buttons, full width, SourceButtonGap apart and under the
// caption.
constexpr int SourceButtonHeight = 23;
constexpr int SourceButtonGap = 5;

} // namespace

TAddShapeSourceListLayout::TAddShapeSourceListLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    SetColor(Theme().DocBackground);
    FLabel = new QLabel(QStringLiteral("Select source:"), this);
    QPalette pal = FLabel->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Theme().GeneralText));
    FLabel->setPalette(pal);
    FLabel->adjustSize();
    FLibraryButton = MakeButton(QStringLiteral("Library"), srcLib);
    FBrowseButton = MakeButton(QStringLiteral("Browse"), srcFile);
    // Sets the look alone, without OnChanged; it has to agree with the starting value of
    // FSourceListType.
    FLibraryButton->SetSelected(true);
    UpdateSize();
}

TListToggleButton* TAddShapeSourceListLayout::MakeButton(const QString& Caption, TSourceListType Type)
{
    auto* b = new TListToggleButton(this);
    b->SetCaption(Caption);
    b->SetColor(Theme().DocBackground);
    b->SetOnColor(Theme().BlueText);
    b->SetOffColor(Theme().BlueText);
    QFont f = font();
    f.setPointSize(10);
    b->setFont(f);
    b->SetAutoToggle(false); // the type decides which one is selected
    b->OnClick = [this, Type](void*) { SetSourceListType(Type); };
    b->show();
    return b;
}

void TAddShapeSourceListLayout::SetSourceListType(TSourceListType Value)
{
    // A click on the button already selected ends here, so it stays selected and the pages are not
    // switched.
    if (Value == FSourceListType)
        return;
    FLibraryButton->SetSelected(Value == srcLib);
    FBrowseButton->SetSelected(Value == srcFile);
    // Stored before OnChanged runs, because the handler asks SourceListType() which page to show.
    FSourceListType = Value;
    if (OnChanged)
        OnChanged();
}

void TAddShapeSourceListLayout::DoLayout()
{
    FLabel->move(0, 0);
    // With a caption 16 high, Library is at 16 + 5 = 21 and ends at 44, and Browse is at 49 and
    // ends at 72, the height UpdateSize then takes.
    FLibraryButton->setGeometry(0, FLabel->geometry().bottom() + 1 + SourceButtonGap, width(),
                                SourceButtonHeight);
    FBrowseButton->setGeometry(0, FLibraryButton->geometry().bottom() + 1 + SourceButtonGap, width(),
                               SourceButtonHeight);
}

void TAddShapeSourceListLayout::UpdateSize()
{
    // The children are placed for the present width, which is kept, so an owner that wants another
    // width sets it before this call.
    DoLayout();
    int bottom = 0;
    for (const QWidget* w : {static_cast<const QWidget*>(FLabel), static_cast<const QWidget*>(FLibraryButton),
                             static_cast<const QWidget*>(FBrowseButton)})
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    resize(width(), bottom);
}

} // namespace skv
