/*
 * Holds the input fields of a place and converts between their text and the values. Coordinates go
 * through ShowCoordinate and CoordinateOf, which share a remembered pair of value and shown text
 * for each field. DoLayout stacks captions and fields downwards at the current width, and
 * UpdateSize then shrinks or grows the component to what was placed. SetGroupNames fills the group
 * list from outside and takes the preselected group from the model.
 */
#include "skvEditPlaceLayout.h"

#include "gpnNumberText.h"
#include "gpnRulerDialog.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvTheme.h"
#include "trvSysUtils.h"
#include "trwColorChooser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace skv {

namespace {

// Side of the square colour field in pixels; DoLayout keeps it while the other fields stretch.
constexpr int PlaceSwatchSize = 23;
// A field sits PlaceFieldGap under its caption, the next caption
// PlaceCaptionGap under the field.
constexpr int PlaceFieldGap = 5;
constexpr int PlaceCaptionGap = 10;

} // namespace

// ---------------------------------------------------------------------------
// TEditPlaceLayout

TEditPlaceLayout::TEditPlaceLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    // Children take the text colour from here.
    SetDocumentLook();

    // Qt's default tab order follows the order in which the children are made, so it matches the
    // order on screen.
    FNameLabel = new QLabel(QStringLiteral("Place name (e.g. Home, Farm):"), this);
    FNameEdit = new QLineEdit(this);
    FLatitudeLabel = new QLabel(QStringLiteral("Latitude:"), this);
    FLatitudeEdit = new QLineEdit(this);
    FLongitudeLabel = new QLabel(QStringLiteral("Longitude:"), this);
    FLongitudeEdit = new QLineEdit(this);
    // No border, a flat one-pixel bevel.
    for (QLineEdit* e : {FLatitudeEdit, FLongitudeEdit})
        e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #A0A0A0; padding: 1px; }"));
    FGroupNameLabel = new QLabel(QStringLiteral("Group:"), this);
    FGroupNameDropDown = new QComboBox(this);
    FGroupNameDropDown->setEditable(true);
    // Without NoInsert, pressing Enter on a typed group would add it to the drop-down list.
    FGroupNameDropDown->setInsertPolicy(QComboBox::NoInsert);
    FColorLabel = new QLabel(QStringLiteral("Icon color:"), this);
    FColorShape = new gpn::TRulerColorShape(this);
    FColorShape->setFixedSize(PlaceSwatchSize, PlaceSwatchSize);
    FColorShape->SetBrushColor(0xFF000000);
    FColorShape->setCursor(Qt::PointingHandCursor);
    FColorShape->OnMouseDown = [this] { ChooseColor(); };
    // The captions need their final heights before UpdateSize stacks the fields under them.
    for (QLabel* l : {FNameLabel, FLatitudeLabel, FLongitudeLabel, FGroupNameLabel, FColorLabel})
        l->adjustSize();
    UpdateSize();
}

QString TEditPlaceLayout::PlaceName() const
{
    return FNameEdit->text();
}

void TEditPlaceLayout::SetPlaceName(const QString& Value)
{
    FNameEdit->setText(Value);
}

void TEditPlaceLayout::ShowCoordinate(QLineEdit* Edit, TShownCoordinate& Shown, double Value)
{
    // For 12.34567 the field shows 12.346 (with a point as separator), while the whole number is
    // kept beside that text.
    Shown = {Value, gpn::FormatUserFloat("%.3f", Value)};
    Edit->setText(Shown.Text);
}

double TEditPlaceLayout::CoordinateOf(const QLineEdit* Edit, const TShownCoordinate& Shown)
{
    const QString text = Edit->text();
    // An untouched 12.346 gives back 12.34567. The empty test matters before any value was
    // written: a blank field would otherwise equal the blank remembered text and read as 0 instead
    // of raising.
    if (!Shown.Text.isEmpty() && text == Shown.Text)
        return Shown.Value;
    return trv::StrToFloat(text);
}

double TEditPlaceLayout::Latitude() const
{
    return CoordinateOf(FLatitudeEdit, FShownLatitude);
}

void TEditPlaceLayout::SetLatitude(double Value)
{
    ShowCoordinate(FLatitudeEdit, FShownLatitude, Value);
}

double TEditPlaceLayout::Longitude() const
{
    return CoordinateOf(FLongitudeEdit, FShownLongitude);
}

void TEditPlaceLayout::SetLongitude(double Value)
{
    ShowCoordinate(FLongitudeEdit, FShownLongitude, Value);
}

bool TEditPlaceLayout::IsLatitudeValid() const
{
    double value = 0;
    // Only the conversion is tested; the number is dropped and its range is left to the dialog.
    return trv::TryStrToFloat(FLatitudeEdit->text(), value);
}

bool TEditPlaceLayout::IsLongitudeValid() const
{
    double value = 0;
    return trv::TryStrToFloat(FLongitudeEdit->text(), value);
}

trv::TColor32 TEditPlaceLayout::PlaceColor() const
{
    // Forces the alpha byte: 0x00336699 is returned as 0xFF336699.
    return FColorShape->BrushColor() | 0xFF000000;
}

void TEditPlaceLayout::SetPlaceColor(trv::TColor32 Value)
{
    FColorShape->SetBrushColor(Value);
}

void TEditPlaceLayout::ChooseColor()
{
    const trw::IColorChooserPtr chooser = trw::TColorChooserFactory::GetObject();
    // The chooser opens on the present colour, and cancelling it leaves that colour in place.
    chooser->SetColor32(PlaceColor());
    if (chooser->Execute())
        SetPlaceColor(chooser->GetColor32()); // the chooser's opacity is not used
}

QString TEditPlaceLayout::GroupName() const
{
    return FGroupNameDropDown->currentText();
}

void TEditPlaceLayout::SetGroupName(const QString& Value)
{
    // Sets the text rather than an index, so a group that is not in the list can be shown as well.
    FGroupNameDropDown->setEditText(Value);
}

void TEditPlaceLayout::SetGroupNames(const QStringList& Names)
{
    // Appends to the items already there, so a second call with the same names would list them
    // twice.
    FGroupNameDropDown->addItems(Names);
    const QString& selected = Controller()->ViewModel().SelectedPlacesGroup();
    const int index = selected.isEmpty() ? -1 : FGroupNameDropDown->findText(selected, Qt::MatchExactly);
    // Set even when nothing matches, because Qt selects the first item once an empty combo box is
    // filled; -1 undoes that.
    FGroupNameDropDown->setCurrentIndex(index);
    if (index < 0)
        FGroupNameDropDown->setEditText(QString());
}

void TEditPlaceLayout::DoLayout()
{
    const int w = width();
    int y = 0;
    // Places one caption and its field and moves y on. With a caption 16 high and a field 22 high,
    // starting at 0, the field sits at 21 and the next caption at 53.
    const auto place = [&](QLabel* Label, QWidget* Control, bool FullWidth) {
        Label->move(0, y);
        y += Label->height() + PlaceFieldGap;
        Control->setGeometry(0, y, FullWidth ? w : Control->width(),
                             FullWidth ? Control->sizeHint().height() : Control->height());
        y += Control->height() + PlaceCaptionGap;
    };
    place(FNameLabel, FNameEdit, true);
    place(FLatitudeLabel, FLatitudeEdit, true);
    place(FLongitudeLabel, FLongitudeEdit, true);
    place(FGroupNameLabel, FGroupNameDropDown, true);
    place(FColorLabel, FColorShape, false);
}

void TEditPlaceLayout::UpdateSize()
{
    // The children must be placed first, as their edges are what is measured. The gap after the
    // last field is therefore not part of the height.
    DoLayout();
    int right = 0;
    int bottom = 0;
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // QRect::right() is left + width - 1, so a child at 0 that is 457 wide gives 456, and the
        // 1 restores the true edge.
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    resize(right, bottom);
}

} // namespace skv
