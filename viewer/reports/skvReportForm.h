#pragma once

// The modal Report window: builds the report of the given places on a
// worker thread, shows "Creating report, please wait..." meanwhile, then the
// report page. Closing it while the build runs stops the build without
// waiting for it; the model goes when the worker has let go of it.

#include "skvPlace.h"

#include <QDialog>
#include <memory>

namespace sk {
class TSkVarTypes;
}

namespace skv {

class TAppController;
class TDialogButtonBarLayout;
class TDialogTitlebarLayout;
class TPackageSource;
class TReportBuild;
class TReportLayout;
class TReportModel;

class TReportForm : public QDialog
{
public:
    // Types: the variable types (the process's registry unless given).
    TReportForm(QWidget* Owner, TAppController* Controller, const TPlaceArray& Places,
                const TPackageSource* PackageSource, const sk::TSkVarTypes* Types = nullptr);
    ~TReportForm() override;

    TDialogTitlebarLayout* Titlebar() const { return FTitlebar; }
    TDialogButtonBarLayout* DialogButtons() const { return FDialogButtons; }
    TReportLayout* Report() const { return FReport; }
    // The running build, none once it reported back or was stopped.
    const std::shared_ptr<TReportBuild>& ReportModelThread() const { return FReportModelThread; }

    void done(int Result) override;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Layout();
    void StopBuild();

    TAppController* FController;
    TDialogTitlebarLayout* FTitlebar = nullptr;
    TDialogButtonBarLayout* FDialogButtons = nullptr;
    TReportLayout* FReport = nullptr;
    std::shared_ptr<TReportModel> FReportModel;
    std::shared_ptr<TReportBuild> FReportModelThread;
};

} // namespace skv
