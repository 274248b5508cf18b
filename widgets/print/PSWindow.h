#pragma once

// A ready-made preview window: a component that, when shown, builds a form
// with a preview, a button bar and a status bar and hands them its settings.
// The form exists only while shown.

#include "PSPreview.h"
#include "PSStatusBar.h"
#include "PSToolbar.h"

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>

#include <functional>

namespace trw {

class TCustomPreviewWindow;

class TPreviewForm : public QDialog
{
public:
    static TPreviewForm* CreateWindow(TCustomPreviewWindow* AOwner);

    TPreview* Preview() const { return FPreview; }
    TPreviewToolbar* Toolbar() const { return FToolbar; }
    TPreviewStatusBar* StatusBar() const { return FStatusBar; }

    std::function<void()> OnClosed;
    // Moved, resized, maximised or restored: the state and the geometry the
    // form has when in the normal state.
    std::function<void(Qt::WindowStates State, const QRect& Geometry)> OnMoved;

protected:
    explicit TPreviewForm(QWidget* Parent);
    void closeEvent(QCloseEvent* Event) override;
    void done(int Result) override;
    void changeEvent(QEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void Closed();
    void Moved();

    TPreview* FPreview;
    TPreviewToolbar* FToolbar;
    TPreviewStatusBar* FStatusBar;
    bool FClosedOnce = false;
};

using TPreviewWindowNotify = std::function<void(TCustomPreviewWindow* Sender)>;

// Registers with its print job, so that it hears when the job goes and never
// hands a freed job to the next form it shows.
class TCustomPreviewWindow : private IPrintJobControl
{
public:
    TCustomPreviewWindow();
    ~TCustomPreviewWindow() override;
    TCustomPreviewWindow(const TCustomPreviewWindow&) = delete;
    TCustomPreviewWindow& operator=(const TCustomPreviewWindow&) = delete;

    // Builds the form when there is none, hands it the settings, raises
    // OnShow and shows it (modeless, or modal through the core's dialog
    // runner, which returns the form's result).
    void Show();
    int ShowModal();
    // Closes the form; OnClose is raised once, however the form closes.
    void Close();
    void Update();
    TPreviewForm* Form() const { return FForm; }

    TCustomPrintJob* PrintJob() const { return FPrintJob; }
    void SetPrintJob(TCustomPrintJob* Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    QFont Font() const { return FFont; }
    void SetFont(const QFont& Value);
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& Value);
    Qt::WindowStates WindowState() const { return FWindowState; }
    void SetWindowState(Qt::WindowStates Value);
    QRect WindowGeometry() const { return FGeometry; }
    void SetWindowGeometry(const QRect& Value);
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);
    trv::TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(trv::TColor Value);
    int ShadowSize() const { return FShadowSize; }
    void SetShadowSize(int Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool DragScroll() const { return FDragScroll; }
    void SetDragScroll(bool Value);
    bool ScrollTracking() const { return FScrollTracking; }
    void SetScrollTracking(bool Value);
    TViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TViewMode Value);
    int ViewScale() const { return FViewScale; }
    void SetViewScale(int Value);
    TButtons Buttons() const { return FButtons; }
    void SetButtons(TButtons Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool ScaleBox() const { return FScaleBox; }
    void SetScaleBox(bool Value);
    TButtonKind ScaleBoxPos() const { return FScaleBoxPos; }
    void SetScaleBoxPos(TButtonKind Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool UserButtonEnabled() const { return FUserButtonEnabled; }
    void SetUserButtonEnabled(bool Value);
    QPixmap UserButtonGlyph() const { return FUserButtonGlyph; }
    void SetUserButtonGlyph(const QPixmap& Value);
    QString UserButtonHint() const { return FUserButtonHint; }
    void SetUserButtonHint(const QString& Value);
    int PagePanelWidth() const { return FPagePanelWidth; }
    void SetPagePanelWidth(int Value);
    TPanels Panels() const { return FPanels; }
    void SetPanels(TPanels Value);
    int ScalePanelWidth() const { return FScalePanelWidth; }
    void SetScalePanelWidth(int Value);
    QString UserText() const { return FUserText; }
    void SetUserText(const QString& Value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);

    TPreviewWindowNotify OnCreate;
    TPreviewWindowNotify OnDestroy;
    TPreviewWindowNotify OnShow;
    TPreviewWindowNotify OnClose;
    TPreviewWindowNotify OnUpdate;
    TPreviewWindowNotify OnPageChanged;
    TPreviewWindowNotify OnUserButtonClick;

private:
    void MakeForm();
    void CopySettings();
    void FormClosed();
    // The form's preview refreshes itself; the window only forgets a job
    // that goes.
    void PrintJobUpdate() override {}
    void PrintJobDestroyed(TCustomPrintJob* Job) override;

    QPointer<TPreviewForm> FForm;
    TCustomPrintJob* FPrintJob = nullptr;
    QString FCaption;
    QFont FFont;
    QIcon FIcon;
    Qt::WindowStates FWindowState = Qt::WindowNoState;
    QRect FGeometry{QPoint(0, 0), QSize(400, 500)};
    trv::TColor FColor = trv::clGray;
    trv::TColor FShadowColor = trv::ColorFromRGB(0x40, 0x40, 0x40);
    int FShadowSize = 8;
    bool FDragScroll = true;
    bool FScrollTracking = false;
    TViewMode FViewMode = vmWholePage;
    int FViewScale = 100;
    TButtons FButtons = TCustomPreviewToolbar::DefaultButtons();
    bool FFlat = true;
    bool FScaleBox = true;
    TButtonKind FScaleBoxPos = btnZoomOut;
    bool FShowHint = true;
    bool FUserButtonEnabled = true;
    QPixmap FUserButtonGlyph;
    QString FUserButtonHint;
    int FPagePanelWidth = 100;
    TPanels FPanels{pnPage, pnScale};
    int FScalePanelWidth = 100;
    QString FUserText;
    bool FSizeGrip = true;
};

class TPreviewWindow : public TCustomPreviewWindow
{
public:
    using TCustomPreviewWindow::TCustomPreviewWindow;
};

} // namespace trw
