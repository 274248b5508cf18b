/*
 * Connects the options column with the two charts of the picked variable. A pick goes through
 * ShowVar, which takes that variable's data from the model, and a months request goes through
 * ShowMonths, which changes the count shared by all variables; both end in DoLayout, which places
 * the views and renders the charts anew. The page does not own the model: its data pointers are
 * valid only while that model lives, so the model must outlive the page or be replaced through
 * SetModel.
 */
#include "skvReportLayout.h"

#include "skvChartRender.h"
#include "skvReportDisplayOptionsLayout.h"
#include "skvReportEnlargeForm.h"
#include "skvReportModel.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trwPaintHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace skv {

namespace {

// The options column on the left, the charts ReportChartsGap right of it;
// two charts share the height, ReportChartsSplit above and below the middle.
constexpr int ReportOptionsWidth = 150;
constexpr int ReportChartsGap = 30;
constexpr int ReportChartsSplit = 5;
constexpr int ReportChartPadding = 5;

} // namespace

// ---------------------------------------------------------------------------
// TReportChartView

TReportChartView::TReportChartView(QWidget* Parent) : QWidget(Parent)
{
    setCursor(Qt::PointingHandCursor);
    FMenu = new QMenu(this);
    FMenu->addAction(QStringLiteral("Copy"), this,
                     [this] { trv::GuardHandler(this, [&] { CopyToClipboard(); }); });
}

void TReportChartView::SetPicture(QImage Value)
{
    FPicture = std::move(Value);
    // Only schedules the repaint; paintEvent draws whatever picture is held by then.
    update();
}

void TReportChartView::CopyToClipboard() const
{
    QApplication::clipboard()->setImage(FPicture);
}

void TReportChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn unscaled from the top left corner, so the picture has to be rendered at the size of
    // the view.
    painter.drawImage(0, 0, FPicture);
}

void TReportChartView::mouseReleaseEvent(QMouseEvent* Event)
{
    // Opening on release lets the user cancel a click by dragging off the chart first.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->pos()) && OnClick)
        trv::GuardHandler(this, [&] { OnClick(); });
}

void TReportChartView::contextMenuEvent(QContextMenuEvent* Event)
{
    FMenu->popup(Event->globalPos());
}

// ---------------------------------------------------------------------------
// TReportLayout

TReportLayout::TReportLayout(QWidget* Owner, TAppController* Controller, const sk::TSkVarTypes& Types)
    : TAppComponent(Owner, Controller)
{
    SetColor(Theme().DocBackground);
    QFont f = font();
    Theme().ApplyFontName(f);
    setFont(f);

    FOptions = new TReportDisplayOptionsLayout(this, Controller, Types);
    FOptions->hide();
    FOptions->OnSelVarChanged = [this](const QString& Name) { ShowVar(Name); };
    FOptions->OnShowingMonthsChanged = [this](int Months) { ShowMonths(Months); };
    // DoLayout also renders, so a change of series visibility needs no other call.
    FOptions->OnChartReRenderRequest = [this] { DoLayout(); };

    for (auto* renderer : {&FForecastRenderer, &FHistoricalRenderer}) {
        *renderer = std::make_unique<TChartRender>(font());
        (*renderer)->Options().Padding = ReportChartPadding;
        (*renderer)->Options().TitleFont.setPointSize(12);
        (*renderer)->Options().TitleFont.setBold(true);
    }
    FForecastView = new TReportChartView(this);
    FHistoricalView = new TReportChartView(this);
    FForecastView->OnClick = [this] { OpenEnlarged(*FForecastRenderer); };
    FHistoricalView->OnClick = [this] { OpenEnlarged(*FHistoricalRenderer); };
    FForecastView->hide();
    FHistoricalView->hide();

    FLoadingLabel = new QLabel(QStringLiteral("Creating report, please wait..."), this);
    QFont lf = font();
    lf.setPointSize(12);
    FLoadingLabel->setFont(lf);
    FLoadingLabel->adjustSize();
    FLoadingLabel->hide();
}

TReportLayout::~TReportLayout() = default;

void TReportLayout::SetIsLoading(bool Value)
{
    if (Value == FIsLoading)
        return;
    FIsLoading = Value;
    FOptions->setVisible(!Value && FModel);
    // Both views are switched on here whether or not they have a chart; the DoLayout below hides
    // those without one.
    FForecastView->setVisible(!Value);
    FHistoricalView->setVisible(!Value);
    FLoadingLabel->setVisible(Value);
    DoLayout();
}

void TReportLayout::SetModel(TReportModel* Value)
{
    if (Value == FModel)
        return;
    FModel = Value;
    // The shown data belongs to the old model, so it is dropped here, and the renderers and
    // options are detached from it before the new variables go in.
    FData = nullptr;
    FSelVar.clear();
    FForecastRenderer->SetData(nullptr);
    FHistoricalRenderer->SetData(nullptr);
    FOptions->SetReportModelData(nullptr);
    FOptions->SetVars(FModel ? FModel->Vars() : QStringList());
    // The months edit limits a request before any pick too: it names the
    // count it limits to from the start.
    if (const TReportModelData* data = MonthsData()) {
        FOptions->SetNumMonths(data->NumMonths());
        FOptions->SetShowingMonths(FModel->SharedData().ShowingNumMonths());
    }
    FOptions->setVisible(FModel && !FIsLoading);
    DoLayout();
}

namespace {

// A months request limited to 1..NumMonths.
int ReportMonthsWithin(int Months, int NumMonths)
{
    // With 6 months a request for 9 gives 6 and a request for 0 gives 1. With NumMonths 0 the
    // upper limit is raised to 1, so the result is still 1.
    return std::max(1, std::min(Months, std::max(1, NumMonths)));
}

} // namespace

void TReportLayout::ShowVar(const QString& VarName)
{
    if (!FModel || VarName == FSelVar)
        return;
    FSelVar = VarName;
    // Null when the model has no data under this name; the renderers are then emptied and DoLayout
    // hides both views.
    FData = FModel->Data(VarName);
    // The months shown so far may be more than this variable has.
    if (FData)
        FModel->SharedData().SetShowingNumMonths(
            ReportMonthsWithin(FModel->SharedData().ShowingNumMonths(), FData->NumMonths()));
    FForecastRenderer->SetData(FData ? FData->ForecastData() : nullptr);
    FHistoricalRenderer->SetData(FData ? FData->HistoricalData() : nullptr);
    DoLayout();
    FOptions->SetReportModelData(FData);
    if (FData) {
        FOptions->SetNumMonths(FData->NumMonths());
        FOptions->SetShowingMonths(FData->ShowingMonths());
    }
}

void TReportLayout::ShowMonths(int Months)
{
    if (!FModel)
        return;
    const TReportModelData* data = MonthsData();
    const int months = ReportMonthsWithin(Months, data ? data->NumMonths() : 0);
    // Nothing to render, but the options still get the limited number: if all 12 months are shown
    // and 20 is asked for, they are set back to 12.
    if (months == FModel->SharedData().ShowingNumMonths()) {
        FOptions->SetShowingMonths(months);
        return;
    }
    // This sets the bar count in the charts of every variable, so it has to come before DoLayout
    // renders them.
    FModel->SharedData().SetShowingNumMonths(months);
    FOptions->SetShowingMonths(months);
    DoLayout();
}

const TReportModelData* TReportLayout::MonthsData() const
{
    // Without a model or variables FData is null here, so the caller gets null.
    if (FData || !FModel || FModel->Vars().isEmpty())
        return FData;
    return FModel->Data(FModel->Vars().first());
}

void TReportLayout::OpenEnlarged(TChartRender& Renderer)
{
    // It draws with the page's own renderer, so the enlarged chart has the same data and months as
    // the page.
    TReportEnlargeForm form(window(), &Renderer);
    trv::TModalDialog::Exec(form);
}

void TReportLayout::DoLayout()
{
    FOptions->setGeometry(0, 0, ReportOptionsWidth, FOptions->height());
    FOptions->UpdateSize();
    FLoadingLabel->move((width() - FLoadingLabel->width()) / 2, (height() - FLoadingLabel->height()) / 2);
    const bool hasForecast = FData && FData->ForecastData();
    const bool hasHistorical = FData && FData->HistoricalData();
    FForecastView->setVisible(!FIsLoading && hasForecast);
    FHistoricalView->setVisible(!FIsLoading && hasHistorical);
    if (!FData || FIsLoading)
        return;
    const int left = FOptions->width() + ReportChartsGap;
    // QRect takes its bottom right point as inside, hence the minus one here and in h - 1. At a
    // width of 800 with the options 150 wide, the charts run from x = 180 to 799 and are 620 wide.
    const int right = width() - 1;
    const int h = height();
    const auto place = [&](TReportChartView* View, TChartRender& Renderer, const QRect& Rect) {
        View->setGeometry(Rect);
        if (Rect.width() <= 0 || Rect.height() <= 0)
            return;
        QImage picture(Rect.size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        Renderer.Render(picture);
        View->SetPicture(picture);
    };
    // At a height of 500 the forecast covers rows 0 to 245 and the historical chart rows 255 to
    // 499. A chart without a partner gets the full height.
    if (hasForecast && hasHistorical) {
        place(FForecastView, *FForecastRenderer,
              QRect(QPoint(left, 0), QPoint(right, h / 2 - ReportChartsSplit)));
        place(FHistoricalView, *FHistoricalRenderer,
              QRect(QPoint(left, h / 2 + ReportChartsSplit), QPoint(right, h - 1)));
    } else if (hasForecast) {
        place(FForecastView, *FForecastRenderer, QRect(QPoint(left, 0), QPoint(right, h - 1)));
    } else {
        place(FHistoricalView, *FHistoricalRenderer, QRect(QPoint(left, 0), QPoint(right, h - 1)));
    }
}

} // namespace skv
