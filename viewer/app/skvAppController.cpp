#include "skvAppController.h"

#include "gpnLayerManager.h"
#include "gpnSelectionMapLayer.h"
#include "nrkWorld.h"
#include "skVarTypes.h"
#include "skvAddShapeForm.h"
#include "skvAppConfig.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastPanelModel.h"
#include "skvInstallSettings.h"
#include "skvLegendsDb.h"
#include "skvMainForm.h"
#include "skvMapUtils.h"
#include "skvOpenForm.h"
#include "skvPackageLegends.h"
#include "skvPackageSource.h"
#include "skvReportForm.h"
#include "skvSkyrandelPackage.h"
#include "skvUpdateCheck.h"
#include "trvAppExceptionHandler.h"
#include "trvBrowseFileDialogs.h"
#include "trvImageSave.h"
#include "trvMemoryPolicy.h"
#include "trvMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace skv {

TAppController::TAppController(const QString& BasePkgStoreDir)
    : FTheme(std::make_unique<TTheme>()), FViewModel(std::make_unique<TAppModel>(BasePkgStoreDir))
{
    FTheme->LoadLightTheme();
    FPlacesSaveFailedSub = FViewModel->OnPlacesSaveFailed().Add([this](TAppModel*, const QString& Cause) {
        ReportError(TAppModel::PlacesNotSavedText(), QStringLiteral("My Places"), Cause);
    });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        FFocusWatch = QObject::connect(app, &QApplication::focusChanged, [this](QWidget*, QWidget* Now) {
            if (auto* map = dynamic_cast<gpn::TGeoPaneControl*>(Now))
                FLastFocusedMap = map;
        });
}

void TAppController::ReportError(const QString& Text, const QString& Title, const QString& Detail)
{
    const QString key = Title + QChar(0) + Text + QChar(0) + Detail;
    if (FPendingErrors.contains(key))
        return;
    FPendingErrors << key;
    std::weak_ptr<bool> alive = FAlive;
    QMetaObject::invokeMethod(qApp,
                              trv::Guarded(qApp,
                                           [this, alive, key, Text, Title, Detail] {
                                               if (alive.expired())
                                                   return;
                                               FPendingErrors.removeOne(key);
                                               if (Detail.isEmpty())
                                                   trv::TMsgBox::Error(Text, Title);
                                               else
                                                   trv::TMsgBox::ErrorWithDetail(Text, Title, Detail);
                                           }),
                              Qt::QueuedConnection);
}

TAppController::~TAppController()
{
    QObject::disconnect(FFocusWatch);
    // The model refers to the source; let go of it before it goes.
    if (FViewModel)
        FViewModel->SetPackageSource(nullptr);
}

std::unique_ptr<TAppController> TAppController::CreateController(TMainForm* Form,
                                                                 const QString& BasePkgStoreDir)
{
    return std::make_unique<TContainedMainFormController>(Form, BasePkgStoreDir);
}

void TAppController::SetCustomMode(TCustomMode Mode)
{
    FViewModel->SetCustomMode(Mode);
}

gpn::TGeoPaneControl* TAppController::GetActiveMapControl() const
{
    return dynamic_cast<gpn::TGeoPaneControl*>(QApplication::focusWidget());
}

gpn::TGeoPaneControl* TAppController::MapForImageCommand() const
{
    if (gpn::TGeoPaneControl* focused = GetActiveMapControl())
        return focused;
    if (FLastFocusedMap && FLastFocusedMap->isVisible())
        return FLastFocusedMap;
    return nullptr;
}

void TAppController::SetMapTool(TMapTool Value)
{
    if (Value == FMapTool)
        return;
    FMapTool = Value;
    ApplyMapTool();
    FViewModel->OnMapToolChanged().Send(FViewModel.get());
}

namespace {

// What each map tool sets on the maps: the map mode and, for the custom
// mode, what a click does there.
struct TMapToolMode
{
    gpn::TMapMode Mode;
    std::optional<TCustomMode> CustomMode;
};

// One row per tool, in the order of TMapTool.
constexpr TMapToolMode kMapToolModes[] = {
    {gpn::mdNone, std::nullopt}, {gpn::mdCustom, csmAddPlace},     {gpn::mdCustom, csmInfo},
    {gpn::mdPan, std::nullopt},  {gpn::mdSelection, std::nullopt}, {gpn::mdZoomToSelection, std::nullopt},
};
static_assert(std::size(kMapToolModes) == mptZoom + 1, "one row per map tool");

} // namespace

void TAppController::ApplyMapTool()
{
    const TMapToolMode& row = kMapToolModes[FMapTool];
    if (row.CustomMode)
        SetCustomMode(*row.CustomMode);
    SetGeoPaneMode(row.Mode);
}

void TAppController::SetNavSync(bool Value)
{
    if (Value == FNavSync)
        return;
    FNavSync = Value;
    FViewModel->OnMapToolChanged().Send(FViewModel.get());
}

void TAppController::CheckForUpdate()
{
    // The request goes a moment after start-up, not while the window is
    // still coming up; it is sent from the background pool and answers on the
    // main thread, so nothing here waits for it. A controller gone first
    // sends nothing.
    std::weak_ptr<bool> alive = FAlive;
    QObject* context = MainWindow() ? static_cast<QObject*>(MainWindow()) : qApp;
    QTimer::singleShot(UpdateCheckDelayMs, context, trv::Guarded(context, [this, alive] {
                           if (alive.expired())
                               return;
                           auto check =
                               std::make_shared<TUpdateCheck>(TAppConfig::InstallSettings().ServiceBaseUrl());
                           TAppModel* model = FViewModel.get();
                           check->CheckAsync(
                               [check, model](bool UpdateAvailable) {
                                   if (UpdateAvailable)
                                       model->SetIsUpdateAvailable(true);
                               },
                               MainWindow());
                       }));
}

void TAppController::OpenForecast()
{
    TOpenResult result;
    // The dialog opens and checks the package itself (on a worker, with its
    // progress); a runner gives the file alone, opened here.
    std::unique_ptr<TPackageSource> opened;
    if (FOpenDialogRunner) {
        result = FOpenDialogRunner(*this);
    } else {
        // Freed after use: a reply that arrives later finds no dialog.
        auto form = std::make_unique<TOpenForm>(MainWindow(), this);
        if (trv::TModalDialog::Exec(*form) == QDialog::Accepted &&
            (form->ResultType() == rtOpenOffline || form->ResultType() == rtOpenOnline)) {
            result.FileName = form->FileName();
            result.SourceType = form->ResultType() == rtOpenOnline ? psOnline : psOffline;
            if (const std::exception_ptr error = form->OpenError())
                std::rethrow_exception(error);
            opened = form->TakeOpenedSource();
        }
    }
    if (opened)
        ShowOpenedSource(std::move(opened));
    else if (!result.FileName.isEmpty())
        OpenPackage(result.FileName, result.SourceType);
}

void TAppController::OpenPackage(const QString& FileName, TPackageSourceType)
{
    // Opened whole before the open package is let go: a file that cannot be
    // opened leaves the user with the forecast, panels and overlays they had.
    auto source = std::make_unique<TPackageSource>();
    source->Open(FileName, &FViewModel->BasePkgLocalStore());
    ShowOpenedSource(std::move(source));
}

namespace {

// One line per legend asset of the source's packages that is not used,
// naming the package file (not its folder), the variable, what is shown in
// its place (the resource folder's legend of its type, else the default
// colours) and why; then, once, what the user can do about it: the maps are
// whole, only the package's own colours need a package that can be read.
QString RefusedLegendsText(const TPackageSource& Source)
{
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    QStringList lines;
    for (TForecastPackageType type : {ssForecast, ssHistorical}) {
        const TPackageLegends* legends = Source.GetLegends(type);
        const sk::TSkyrandelPackage* package = Source.GetPackage(type);
        if (!legends || !package)
            continue;
        const QString file = QFileInfo(package->FileName()).fileName();
        for (const TRefusedLegend& refused : legends->Refused()) {
            const sk::TSkVarType* varType =
                type == ssForecast ? types.GetVarType(refused.Var) : types.GetHistoricalVarType(refused.Var);
            const QString shown = TLegendsDb::Instance().CreateColorCalc(varType, type, nullptr)
                                      ? QStringLiteral("the program's own legend is shown")
                                      : QStringLiteral("the default colours are shown");
            lines << QStringLiteral("The legend of %1 in the package \"%2\" cannot be used, so %3. %4")
                         .arg(refused.Var, file, shown, refused.Reason);
        }
    }
    if (lines.isEmpty())
        return QString();
    lines << QStringLiteral("The maps and values are shown all the same. To see the package's own colours, "
                            "ask whoever made the package for one whose legends can be read.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TAppController::ShowOpenedSource(std::unique_ptr<TPackageSource> Source)
{
    const QString refusedLegends = RefusedLegendsText(*Source);
    const QString damage = Source->HistoricalDamage();
    const bool baseDataMissing = Source->BaseDataMissing();
    const bool forecast = Source->Forecast() != nullptr;
    const sk::TSkyrandelPackageInfo* info = Source->DefaultPackage()->Info();
    const QString country = info->CountryName.isEmpty() ? info->CountryCode : info->CountryName;
    SetPackageSource(std::move(Source));
    // Told once, in words the user acts on, never with the store's path; not
    // at all when the store could not be read, which the start told.
    if (baseDataMissing && !ViewModel().BaseDataOutOfReach())
        ReportError(
            QStringLiteral("The base data of %1 are not on this computer, so the %2 opens without %3. "
                           "Opening a forecast of %1 from the service's list downloads them.")
                .arg(country, forecast ? QStringLiteral("forecast") : QStringLiteral("climatology"),
                     forecast ? QStringLiteral("normals, boundaries and place names")
                              : QStringLiteral("boundaries and place names")),
            QStringLiteral("Base data"));
    // The forecast shows without its normals; the user hears why once, in
    // the words of the menu, not with the store's path.
    if (!damage.isEmpty())
        ReportError(QStringLiteral("The climatology of %1 is damaged, so its normals cannot be shown. "
                                   "Menu, Clear Cache renews it.")
                        .arg(country),
                    QStringLiteral("Climatology"));
    if (!refusedLegends.isEmpty())
        ReportError(refusedLegends, QStringLiteral("Legend"));
}

namespace {

// Leaves the cursor's crosshair and the selection's frame out while the map
// is painted for the clipboard or a file: they mark the screen, not the map.
class TMapCopyMarksHidden
{
public:
    explicit TMapCopyMarksHidden(gpn::TGeoPaneControl& Map)
        : FMap(Map), FCrosshair(Map.ShowCrosshair()),
          FSelection(Map.SpecialSelectionLayer() && Map.SpecialSelectionLayer()->Enabled()
                         ? Map.SpecialSelectionLayer()
                         : nullptr)
    {
        FMap.SetShowCrosshair(false);
        if (FSelection)
            FSelection->SetEnabled(false);
    }
    ~TMapCopyMarksHidden()
    {
        if (FSelection)
            FSelection->SetEnabled(true);
        FMap.SetShowCrosshair(FCrosshair);
    }
    TMapCopyMarksHidden(const TMapCopyMarksHidden&) = delete;
    TMapCopyMarksHidden& operator=(const TMapCopyMarksHidden&) = delete;

private:
    gpn::TGeoPaneControl& FMap;
    bool FCrosshair;
    gpn::TSelectionMapLayer* FSelection;
};

} // namespace

QImage TAppController::MapImageForCopy(gpn::TGeoPaneControl& Map)
{
    // A copy shows the images the panels are about to show.
    FinishMapImages(Map);
    QImage whole(Map.size(), QImage::Format_ARGB32);
    whole.fill(Qt::white);
    {
        TMapCopyMarksHidden marksHidden(Map);
        QPainter p(&whole);
        Map.PaintMap(p);
    }
    gpn::TSelectionMapLayer* sel = Map.SpecialSelectionLayer();
    if (!sel || !sel->Enabled() || !Map.Viewport())
        return whole;
    const gpn::TMapArea px = Map.Viewport()->GetRect(sel->SelectedRect());
    const int l = trv::RoundToInt(double(px.Left)), t = trv::RoundToInt(double(px.Top));
    const int r = trv::RoundToInt(double(px.Right)), b = trv::RoundToInt(double(px.Bottom));
    if (r - l == 0 || b - t == 0)
        return whole;
    QImage part(std::abs(r - l), std::abs(b - t), QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    QPainter p(&part);
    p.drawImage(QPoint(0, 0), whole, QRect(std::min(l, r), std::min(t, b), part.width(), part.height()));
    return part;
}

void TAppController::CopyImage()
{
    gpn::TGeoPaneControl* map = MapForImageCommand();
    if (!map) {
        trv::TMsgBox::Info(QStringLiteral("Click the map you want to copy, then choose Copy image again."),
                           QStringLiteral("Copy image"));
        return;
    }
    QApplication::clipboard()->setImage(MapImageForCopy(*map));
}

void TAppController::ExportImage()
{
    // The image at the map's size and its encoding are one-off.
    const trv::TReleaseFreeMemoryOnExit release;
    gpn::TGeoPaneControl* map = MapForImageCommand();
    if (!map) {
        trv::TMsgBox::Info(
            QStringLiteral("Click the map you want to export, then choose Export image again."),
            QStringLiteral("Export image"));
        return;
    }
    const QImage image = MapImageForCopy(*map);
    // The core's save dialog runs through the modal-dialog runner and adds
    // ".png" to a name typed without an extension.
    QString file;
    if (!trv::BrowseForFileSave(QStringLiteral("Save image"), file, QStringLiteral("Png images|*.png"),
                                QStringLiteral("png")))
        return;
    // Over last month's image, a refused write leaves it as it was.
    trv::SaveImageFile(image, file, "PNG");
}

void TAppController::AddShapeFile()
{
    if (!GetPackageSource())
        return;
    auto form = std::make_unique<TAddShapeForm>(MainWindow(), QStringLiteral("Add Shape file"), this);
    if (trv::TModalDialog::Exec(*form) != QDialog::Accepted)
        return;
    QString fileName, label, projection;
    trv::TColor color = trv::clNavy;
    form->GetData(fileName, label, projection, color);
    FViewModel->OpenedShapeFiles().Open(fileName, label, projection, color, form->PrjSystem());
}

void TAppController::CreateReport()
{
    const TPackageSource* source = GetPackageSource();
    if (!source)
        return;
    // The report's charts and tables go with its window.
    const trv::TReleaseFreeMemoryOnExit release;
    const TPlaceArray places = FViewModel->MyPlacesDb().GetForCountryCode(source->CountryCode());
    // No owner: the report stands on its own beside the main window.
    auto form = std::make_unique<TReportForm>(nullptr, this, places, source);
    trv::TModalDialog::Exec(*form);
}

void TAppController::MoveToMonthIndex(int MonthIndex, TForecastPanelModel* Model)
{
    Model->SetSelectedMonthIndex(MonthIndex);
    Model->NotifyUpdated();
}

namespace {

int Step(int Index, int Count, int Size)
{
    const int dir = Count < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(Count); ++i) {
        Index += dir;
        if (Index < 0)
            Index = Size - 1;
        else if (Index >= Size)
            Index = 0;
    }
    return Index;
}

} // namespace

void TAppController::MoveMonthBy(int Count, TForecastPanelModel* Model)
{
    TPackageSource* source = GetPackageSource();
    if (!Model || !source || Count == 0)
        return;
    if (!source->GetPackage(Model->SelectedSource()))
        return;
    const trv::TIntegerArray months =
        source->GetMonths(Model->SelectedSource(), Model->VarName(), sk::TSkVarTypes::Instance());
    if (months.empty() || Model->SelectedMonthIndex() == -1)
        return;
    MoveToMonthIndex(Step(Model->SelectedMonthIndex(), Count, int(months.size())), Model);
}

void TAppController::MoveMonthByNavSync(int Count, TForecastPanelModel* Model)
{
    if (!Model)
        return;
    TPackageSource* source = GetPackageSource();
    auto monthsOf = [&](TForecastPanelModel* M) {
        return source ? source->GetMonths(M->SelectedSource(), M->VarName(), sk::TSkVarTypes::Instance())
                      : trv::TIntegerArray();
    };
    auto valueOf = [&](TForecastPanelModel* M) {
        const trv::TIntegerArray m = monthsOf(M);
        const int i = M->SelectedMonthIndex();
        return i >= 0 && i < int(m.size()) ? m[size_t(i)] : -1;
    };
    const int v = valueOf(Model);
    if (v == -1)
        return;
    std::vector<TForecastPanelModel*> panels;
    for (int i = 0; i < GetNumPanels(); ++i)
        if (TForecastPanelModel* p = GetPanelModel(i); p && valueOf(p) == v)
            panels.push_back(p);
    if (panels.empty())
        return;
    if (panels.size() == 1) {
        MoveMonthBy(Count, panels.front());
        return;
    }
    std::vector<trv::TIntegerArray> lists;
    trv::TIntegerArray common;
    for (TForecastPanelModel* p : panels) {
        lists.push_back(monthsOf(p));
        for (int m : lists.back())
            if (std::find(common.begin(), common.end(), m) == common.end())
                common.push_back(m);
    }
    std::erase_if(common, [&](int m) {
        return std::any_of(lists.begin(), lists.end(), [m](const trv::TIntegerArray& l) {
            return std::find(l.begin(), l.end(), m) == l.end();
        });
    });
    std::sort(common.begin(), common.end());
    const auto at = std::find(common.begin(), common.end(), v);
    if (at == common.end())
        return;
    const int reached = common[size_t(
        Step(int(at - common.begin()), Count < 1 ? -std::abs(Count) : Count, int(common.size())))];
    for (size_t i = 0; i < panels.size(); ++i) {
        const auto pos = std::find(lists[i].begin(), lists[i].end(), reached);
        MoveToMonthIndex(int(pos - lists[i].begin()), panels[i]);
    }
}

TContainedMainFormController::TContainedMainFormController(TMainForm* Form, const QString& BasePkgStoreDir)
    : TAppController(BasePkgStoreDir), FMainForm(Form)
{}

QWidget* TContainedMainFormController::MainWindow() const
{
    return FMainForm;
}

void TContainedMainFormController::SetNumPanels(int Count)
{
    FMainForm->ForecastHost()->SetNumPanels(Count);
    ApplyMapTool();
}

int TContainedMainFormController::GetNumPanels()
{
    return FMainForm->ForecastHost() ? FMainForm->ForecastHost()->NumPanels() : 0;
}

TForecastPanelModel* TContainedMainFormController::GetPanelModel(int Index)
{
    return FMainForm->ForecastHost()->AllPanels().at(size_t(Index))->Model();
}

int TContainedMainFormController::GetPanelCount()
{
    return int(FMainForm->ForecastHost()->AllPanels().size());
}

void TContainedMainFormController::SetGeoPaneMode(gpn::TMapMode Mode)
{
    for (TForecastPanelLayout* p : FMainForm->ForecastHost()->Panels())
        p->Map()->SetMode(Mode);
}

gpn::TMapMode TContainedMainFormController::GetGeoPaneMode()
{
    const auto& panels = FMainForm->ForecastHost()->Panels();
    return panels.empty() ? gpn::mdNone : panels.front()->Map()->Mode();
}

void TContainedMainFormController::ToggleSidebar(bool& IsOn)
{
    IsOn = FMainForm->ToggleSidebar();
}

void TContainedMainFormController::SetPackageSource(std::unique_ptr<TPackageSource> Source)
{
    TAppModel& model = ViewModel();
    if (model.PackageSource()) {
        // The opened shapefiles stay (see TAppModel::SetPackageSource); the
        // panels add their layers again when they hear of the new source.
        for (TForecastPanelLayout* p : FMainForm->ForecastHost()->Panels())
            p->LayerManager()->GetLayers().Clear();
        model.SetPackageSource(nullptr);
        FPackageSource.reset();
        // The old package's grids, images and bitmaps were kept in the heap
        // for its next step; give their pages back.
        trv::ReleaseFreeMemory();
    }
    FPackageSource = std::move(Source);
    model.SetPackageSource(FPackageSource.get());
}

} // namespace skv
