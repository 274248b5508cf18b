#pragma once

// Carries out the user's commands that reach beyond one view, and holds the
// theme, the application model and the tool state.

#include "gpnGeoPaneControl.h"
#include "skvAppModel.h"
#include "skvPackageSource.h"
#include "skvTheme.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace skv {

class TForecastPanelModel;
class TMainForm;

enum TMapTool
{
    mptSelect,
    mptAddPlace,
    mptInfo,
    mptPan,
    mptSelection,
    mptZoom
};

enum TPackageSourceType
{
    psOffline,
    psOnline
};

class TAppController
{
public:
    // BasePkgStoreDir: the base-data store's folder (the model's default
    // unless given).
    explicit TAppController(const QString& BasePkgStoreDir = QString());
    virtual ~TAppController();
    TAppController(const TAppController&) = delete;
    TAppController& operator=(const TAppController&) = delete;

    static std::unique_ptr<TAppController> CreateController(TMainForm* Form,
                                                            const QString& BasePkgStoreDir = QString());

    TTheme* Theme() const { return FTheme.get(); }
    TAppModel& ViewModel() const { return *FViewModel; }

    int NumPanels() { return GetNumPanels(); }
    virtual void SetNumPanels(int Count) = 0;
    virtual int GetNumPanels() = 0;
    // Among all panels of the host, shown or not.
    virtual TForecastPanelModel* GetPanelModel(int Index) = 0;
    virtual int GetPanelCount() = 0;
    int PanelCount() { return GetPanelCount(); }
    virtual void SetGeoPaneMode(gpn::TMapMode Mode) = 0;
    virtual gpn::TMapMode GetGeoPaneMode() = 0;
    virtual void ToggleSidebar(bool& IsOn) = 0;
    // Takes Source (may be null); frees what was open.
    virtual void SetPackageSource(std::unique_ptr<TPackageSource> Source) = 0;
    TPackageSource* GetPackageSource() const { return FViewModel->PackageSource(); }
    // Opens FileName, then closes what was open and shows it; on failure
    // what was open stays and the exception passes on.
    virtual void OpenPackage(const QString& FileName, TPackageSourceType PkgSrc);
    // Shows an opened source in place of the open one (OpenPackage's last
    // step); a damaged climatology it left out, or base data missing from
    // the store, is told once.
    void ShowOpenedSource(std::unique_ptr<TPackageSource> Source);
    virtual void CopyImage();
    virtual void ExportImage();
    virtual void AddShapeFile();
    virtual void CreateReport();

    void SetCustomMode(TCustomMode Mode);
    // The map view control with the keyboard focus, or none.
    gpn::TGeoPaneControl* GetActiveMapControl() const;
    // The map Copy image and Export image act on: the focused map, else the
    // map that last had the focus while it is still shown, so a click in the
    // places list or a values window in front does not lose it. None when
    // no shown map was ever worked with; the commands then say so.
    gpn::TGeoPaneControl* MapForImageCommand() const;
    // Asks the update service on its own request, UpdateCheckDelayMs after
    // the call; the model's flag is set on the main thread when a reply
    // comes.
    void CheckForUpdate();
    static constexpr int UpdateCheckDelayMs = 1500;
    // Shows the Open Forecast dialog and opens what it returns.
    void OpenForecast();
    void MoveMonthBy(int Count, TForecastPanelModel* Model);
    void MoveMonthByNavSync(int Count, TForecastPanelModel* Model);
    void MoveToMonthIndex(int MonthIndex, TForecastPanelModel* Model);

    TMapTool MapTool() const { return FMapTool; }
    void SetMapTool(TMapTool Value);
    bool NavSync() const { return FNavSync; }
    void SetNavSync(bool Value);
    // Sets the map mode of the current tool on every shown panel (panels
    // that come into view take it too).
    void ApplyMapTool();

    // Where the Open Forecast dialog comes from (tests put a stand-in here):
    // returns the file to open and how, or an empty name for none.
    struct TOpenResult
    {
        QString FileName;
        TPackageSourceType SourceType = psOffline;
    };
    using TOpenDialogRunner = std::function<TOpenResult(TAppController& Controller)>;
    void SetOpenDialogRunner(TOpenDialogRunner Runner) { FOpenDialogRunner = std::move(Runner); }

    // The image Copy and Export take from Map: its selected part, or the
    // whole map when there is no selection or an empty one; without the
    // cursor's crosshair and the selection's frame.
    static QImage MapImageForCopy(gpn::TGeoPaneControl& Map);
    // The program's main window, the parent of the dialogs, forms and boxes
    // the controller opens (null before it exists).
    virtual QWidget* MainWindow() const = 0;

    // Tells the user of a failure in an error box (with Detail under the
    // text when given) once control is back in the event loop, so never
    // from inside a change that is still reaching the views. The same
    // failure reported again before then (by every panel of one redraw) is
    // shown once.
    void ReportError(const QString& Text, const QString& Title, const QString& Detail = QString());

protected:
    std::unique_ptr<TPackageSource> FPackageSource;

private:
    std::unique_ptr<TTheme> FTheme;
    std::unique_ptr<TAppModel> FViewModel;
    bool FNavSync = false;
    TMapTool FMapTool = mptSelect;
    TOpenDialogRunner FOpenDialogRunner;
    // Expires with the controller: a delayed update check finds it gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // Failures reported and not shown yet, as title, text and detail.
    QStringList FPendingErrors;
    trv::TEventSubscription FPlacesSaveFailedSub;
    // The map that last took the focus, kept by FFocusWatch.
    QPointer<gpn::TGeoPaneControl> FLastFocusedMap;
    QMetaObject::Connection FFocusWatch;
};

// The controller over the program's main window.
class TContainedMainFormController : public TAppController
{
public:
    TContainedMainFormController(TMainForm* Form, const QString& BasePkgStoreDir);

    void SetNumPanels(int Count) override;
    int GetNumPanels() override;
    TForecastPanelModel* GetPanelModel(int Index) override;
    int GetPanelCount() override;
    void SetGeoPaneMode(gpn::TMapMode Mode) override;
    gpn::TMapMode GetGeoPaneMode() override;
    void ToggleSidebar(bool& IsOn) override;
    void SetPackageSource(std::unique_ptr<TPackageSource> Source) override;
    QWidget* MainWindow() const override;

private:
    TMainForm* FMainForm;
};

} // namespace skv
