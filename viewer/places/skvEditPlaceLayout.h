#pragma once

// The fields of the place dialog: name, latitude, longitude, group and the
// pin colour. The dialog only collects and checks them; the caller changes
// the places database.

#include "skvAppComponent.h"
#include "trvColor.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace gpn {
class TRulerColorShape;
}

namespace skv {

class TEditPlaceLayout : public TAppComponent
{
public:
    TEditPlaceLayout(QWidget* Owner, TAppController* Controller);

    QString PlaceName() const;
    void SetPlaceName(const QString& Value);
    // In the user's number format; a text that does not convert raises
    // EConvertError. Written with three decimals; while the field still shows
    // that text, the value written is read back whole, so a coordinate the
    // user did not touch does not move.
    double Latitude() const;
    void SetLatitude(double Value);
    double Longitude() const;
    void SetLongitude(double Value);
    bool IsLatitudeValid() const;
    bool IsLongitudeValid() const;
    // Alpha is always 255; a written colour's alpha is dropped.
    trv::TColor32 PlaceColor() const;
    void SetPlaceColor(trv::TColor32 Value);
    // Typed or picked.
    QString GroupName() const;
    void SetGroupName(const QString& Value);
    // Appends the names and selects the model's selected places group (none
    // when it is empty or not among them).
    void SetGroupNames(const QStringList& Names);

    // The largest right and bottom edges of the children.
    void UpdateSize() override;

    QLineEdit* NameEdit() const { return FNameEdit; }
    QLineEdit* LatitudeEdit() const { return FLatitudeEdit; }
    QLineEdit* LongitudeEdit() const { return FLongitudeEdit; }
    QComboBox* GroupNameDropDown() const { return FGroupNameDropDown; }
    // A press asks the colour chooser for another (always opaque) colour.
    gpn::TRulerColorShape* ColorShape() const { return FColorShape; }

protected:
    void DoLayout() override;

private:
    // A value written into a coordinate field and the text shown for it.
    struct TShownCoordinate
    {
        double Value = 0;
        QString Text;
    };
    static void ShowCoordinate(QLineEdit* Edit, TShownCoordinate& Shown, double Value);
    static double CoordinateOf(const QLineEdit* Edit, const TShownCoordinate& Shown);

    void ChooseColor();

    QLabel* FNameLabel;
    QLineEdit* FNameEdit;
    QLabel* FLatitudeLabel;
    QLineEdit* FLatitudeEdit;
    QLabel* FLongitudeLabel;
    QLineEdit* FLongitudeEdit;
    TShownCoordinate FShownLatitude;
    TShownCoordinate FShownLongitude;
    QLabel* FGroupNameLabel;
    QComboBox* FGroupNameDropDown;
    QLabel* FColorLabel;
    gpn::TRulerColorShape* FColorShape;
};

} // namespace skv
