#pragma once

// The content of the values-at-a-location window: the point's latitude and
// longitude, a list of the value of every shown forecast or climatology
// panel there (month, variable, value, colour) and a button that copies
// it all as text.

#include "nrkMappingTypes.h"
#include "skvAppComponent.h"
#include "skvPackageSource.h"
#include "trvDetailsListView.h"

#include <memory>
#include <vector>

class QLabel;

namespace skv {

class TAppButton;

// The value of one panel at the point.
struct TValueListData
{
    trv::TColor32 Color = 0;
    // The calendar month 1..12 the panel shows.
    int MonthIndex = 0;
    QString VarName;
    double Value = 0;
    TForecastPackageType SourceType = ssForecast;
};

// A report list whose rows the layout draws itself, at least 24 high.
class TValueListView : public trw::TDetailsListView
{
public:
    explicit TValueListView(QWidget* Parent) : trw::TDetailsListView(Parent) {}
};

class TInfoPopupLayout : public TAppComponent
{
public:
    TInfoPopupLayout(QWidget* Owner, TAppController* Controller);

    // Shown with two decimals; reading gives back the shown text's value.
    double Latitude() const;
    void SetLatitude(double Value);
    double Longitude() const;
    void SetLongitude(double Value);

    // The value of every shown panel at the point given through
    // SetLatitude and SetLongitude, in panel order; panels of data layers,
    // or where the point has no value, are left out.
    void LoadData();
    // One row per entry: full month name, the variable's display name, the
    // value with two decimals and the colour.
    void UpdateListView();
    // The point and the rows as text, one line each.
    QString ClipboardText() const;
    void CopyToClipboard();

    const std::vector<std::unique_ptr<TValueListData>>& Data() const { return FData; }
    QLabel* LatitudeNameLabel() const { return FLatitudeNameLabel; }
    QLabel* LatitudeValueLabel() const { return FLatitudeValueLabel; }
    QLabel* LongitudeNameLabel() const { return FLongitudeNameLabel; }
    QLabel* LongitudeValueLabel() const { return FLongitudeValueLabel; }
    TAppButton* CopyButton() const { return FCopyButton; }
    TValueListView* ValueList() const { return FValueList; }

protected:
    void DoLayout() override;

private:
    void ShowCoordinate(QLabel* Label, double Value);

    QLabel* FLatitudeNameLabel;
    QLabel* FLatitudeValueLabel;
    QLabel* FLongitudeNameLabel;
    QLabel* FLongitudeValueLabel;
    TAppButton* FCopyButton;
    TValueListView* FValueList;
    std::vector<std::unique_ptr<TValueListData>> FData;
    double FLatitude = 0;
    double FLongitude = 0;
};

} // namespace skv
