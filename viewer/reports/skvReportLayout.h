#pragma once

// The report page: the display options on the left and, for the picked
// variable, its forecast chart above its historical chart.

#include "skvAppComponent.h"

#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QMenu;

namespace sk {
class TSkVarTypes;
}

namespace skv {

class TChartRender;
class TReportDisplayOptionsLayout;
class TReportModel;
class TReportModelData;

// Shows one rendered chart; a click opens it enlarged, its menu copies the
// picture to the clipboard.
class TReportChartView : public QWidget
{
public:
    explicit TReportChartView(QWidget* Parent);
    const QImage& Picture() const { return FPicture; }
    void SetPicture(QImage Value);
    // Puts the picture on the clipboard.
    void CopyToClipboard() const;
    std::function<void()> OnClick;
    QMenu* Menu() const { return FMenu; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    QImage FPicture;
    QMenu* FMenu;
};

class TReportLayout : public TAppComponent
{
public:
    TReportLayout(QWidget* Owner, TAppController* Controller, const sk::TSkVarTypes& Types);
    ~TReportLayout() override;

    TReportModel* Model() const { return FModel; }
    // Shows the model's variables (no chart until one is picked).
    void SetModel(TReportModel* Value);
    bool IsLoading() const { return FIsLoading; }
    void SetIsLoading(bool Value);

    TReportDisplayOptionsLayout* Options() const { return FOptions; }
    TReportChartView* ForecastView() const { return FForecastView; }
    TReportChartView* HistoricalView() const { return FHistoricalView; }
    QLabel* LoadingLabel() const { return FLoadingLabel; }
    TReportModelData* ShownData() const { return FData; }
    TChartRender& ForecastRenderer() const { return *FForecastRenderer; }
    TChartRender& HistoricalRenderer() const { return *FHistoricalRenderer; }

protected:
    void DoLayout() override;

private:
    void ShowVar(const QString& VarName);
    void ShowMonths(int Months);
    // The data whose months a months request is limited to: the shown
    // variable's, before any pick the first variable's; none without data.
    const TReportModelData* MonthsData() const;
    void OpenEnlarged(TChartRender& Renderer);

    TReportDisplayOptionsLayout* FOptions;
    TReportModel* FModel = nullptr;
    std::unique_ptr<TChartRender> FForecastRenderer;
    std::unique_ptr<TChartRender> FHistoricalRenderer;
    TReportChartView* FForecastView;
    TReportChartView* FHistoricalView;
    QString FSelVar;
    TReportModelData* FData = nullptr;
    bool FIsLoading = false;
    QLabel* FLoadingLabel;
};

} // namespace skv
