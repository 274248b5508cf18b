#pragma once

// The left column of the report: the variables, the places (series) with
// their visibility, how many months to show and the group filter.

#include "skvAppComponent.h"

#include <QListWidget>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace sk {
class TSkVarTypes;
}

namespace skv {

class TListToggleButton;
class TReportModelData;
class TTheme;

// The series rows: check box image, colour box and title; a press left of
// x = ToggleZoneWidth on the selected row toggles that series.
class TReportSeriesList : public QListWidget
{
public:
    static constexpr int ToggleZoneWidth = 25;
    TReportSeriesList(QWidget* Parent, const TTheme& Theme);
    std::function<void(int Row)> OnToggle;
    // The series a row shows (forecast chart first, else historical).
    std::function<bool(int Row, QString& Title, trv::TColor32& Color)> RowSeries;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

class TReportDisplayOptionsLayout : public TAppComponent
{
public:
    TReportDisplayOptionsLayout(QWidget* Owner, TAppController* Controller, const sk::TSkVarTypes& Types);

    const QStringList& Vars() const { return FVars; }
    void SetVars(const QStringList& Value);
    const QString& SelVar() const { return FSelVar; }
    void SetSelVar(const QString& Value);
    TReportModelData* ReportModelData() const { return FReportModelData; }
    void SetReportModelData(TReportModelData* Value);
    int NumMonths() const { return FNumMonths; }
    void SetNumMonths(int Value);
    int ShowingMonths() const { return FShowingMonths; }
    void SetShowingMonths(int Value);

    std::function<void(const QString& VarName)> OnSelVarChanged;
    std::function<void(int Months)> OnShowingMonthsChanged;
    std::function<void()> OnChartReRenderRequest;

    void UpdateSize() override;

    const std::vector<TListToggleButton*>& Buttons() const { return FButtons; }
    TReportSeriesList* SeriesList() const { return FSeriesList; }
    QLineEdit* ShowingMonthsEdit() const { return FShowingMonthsValue; }
    QLabel* ShowingMonthsInfoLabel() const { return FShowingMonthsInfoLabel; }
    QComboBox* GroupList() const { return FGroupList; }

protected:
    void DoLayout() override;
    void InitData() override;

private:
    void ApplyGroupFilter();
    void SetSeriesVisible(int Row, bool Visible);
    bool SeriesVisible(int Row) const;

    const sk::TSkVarTypes& FTypes;
    QLabel* FTitle;
    QLabel* FVarListTitle;
    QLabel* FSeriesTitle;
    QLabel* FShowingMonthsTitleLabel;
    QLabel* FShowingMonthsInfoLabel;
    QLabel* FGroupLabel;
    QStringList FVars;
    std::vector<TListToggleButton*> FButtons;
    QString FSelVar;
    TReportSeriesList* FSeriesList;
    TReportModelData* FReportModelData = nullptr;
    QLineEdit* FShowingMonthsValue;
    int FNumMonths = 0;
    int FShowingMonths = 0;
    QComboBox* FGroupList;
    QStringList FGroups;
    bool FSupressGroupChangeEvent = true;
};

} // namespace skv
