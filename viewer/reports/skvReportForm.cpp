/*
 * Lays out the window, starts the report build on a worker and passes the finished model to the
 * page. The build handle is kept only while a build may still report back; both callbacks drop it
 * first, and closing or destroying the window stops it. The callbacks capture the window, so no
 * path may let it go with the build unstopped.
 */
#include "skvReportForm.h"

#include "skVarTypes.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvDialogParts.h"
#include "skvReportLayout.h"
#include "skvReportModel.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"
#include "trwPaintHelpers.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace skv {

TReportForm::TReportForm(QWidget* Owner, TAppController* Controller, const TPlaceArray& Places,
                         const TPackageSource* PackageSource, const sk::TSkVarTypes* Types)
    : QDialog(Owner), FController(Controller)
{
    if (!Controller)
        throw trv::EArgumentNilException(QStringLiteral("Controller"));
    setWindowTitle(QStringLiteral("ReportForm"));
    resize(849, 638);
    ApplyDialogTheme(this, *Controller->Theme());

    FTitlebar = new TDialogTitlebarLayout(this, Controller);
    FTitlebar->SetTitleText(QStringLiteral("Report"));
    FDialogButtons = new TDialogButtonBarLayout(this, Controller);
    FDialogButtons->AddRightButton(QStringLiteral("Close"), [this](void*) { reject(); });
    const sk::TSkVarTypes& types = Types ? *Types : sk::TSkVarTypes::Instance();
    FReport = new TReportLayout(this, Controller, types);
    // The page has no model yet, so it shows the waiting text alone until the build completes.
    FReport->SetIsLoading(true);
    trv::FitToScreen(*this);
    trv::CentreOnScreen(*this);
    Layout();

    FReportModel = std::make_shared<TReportModel>(Places, &types);
    // Delivered on the main thread only while the build was not stopped,
    // which the window does before it goes.
    FReportModelThread = TReportModel::BuildReportAsync(
        FReportModel, PackageSource,
        [this](TReportModel* Model) {
            FReportModelThread.reset();
            // The model is set while the page still counts as loading; ending the loading
            // afterwards brings up the options.
            FReport->SetModel(Model);
            FReport->SetIsLoading(false);
        },
        [this](TReportModel*, const QString& Message) {
            FReportModelThread.reset();
            trv::TMsgBox::Error(QStringLiteral("There was a problem producting the report: ") + Message,
                                QStringLiteral("Error"));
        });
}

TReportForm::~TReportForm()
{
    // After this no callback reaches the window, so the page can be deleted.
    StopBuild();
    // The page refers to the model: it goes first.
    delete FReport;
    FReport = nullptr;
}

void TReportForm::StopBuild()
{
    if (FReportModelThread) {
        FReportModelThread->Stop();
        FReportModelThread.reset();
    }
}

void TReportForm::done(int Result)
{
    // The Close button gets here too, since reject() calls done().
    StopBuild();
    QDialog::done(Result);
}

void TReportForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Layout(); });
}

void TReportForm::Layout()
{
    // There is no page until the constructor has made it.
    if (!FReport)
        return;
    LayoutDialogParts(this, FTitlebar, FDialogButtons, FReport, 10);
}

} // namespace skv
