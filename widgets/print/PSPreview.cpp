/*
 * Lays out, records and shows one page of a print job. TCustomPreview::Update is the hub: layout
 * setters, zooming, resizing and the job's notices lead to it. It sizes the panel for the view
 * mode, has Render record the page into the panel's picture, then tells the linked controls.
 * TDrawPanel::paintEvent replays that picture scaled to the panel, so a repaint or a scroll does
 * not run the job's drawing again. Links are plain pointers kept valid by registration: the
 * preview registers with its job, and controls register with the preview through TPreviewLink.
 */
#include "PSPreview.h"

#include "PSCommon.h"
#include "trvAppExceptionHandler.h"
#include "trvFloatUtils.h"
#include "trvImageSave.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace trw {

namespace {

// Pixels moved by an arrow key or a scroll bar step, and the overlap kept when a page key scrolls
// by a screenful.
const int ScrollStep = 8;

} // namespace

// ---------------------------------------------------------------------------
// TPreviewLink

TPreviewLink::~TPreviewLink()
{
    if (FPreview)
        FPreview->DeleteControlNotification(FOwner);
}

void TPreviewLink::Set(TCustomPreview* Value)
{
    // The owner leaves the old preview before joining the new one, so this link registers it with
    // one preview at most; null just unlinks.
    if (FPreview)
        FPreview->DeleteControlNotification(FOwner);
    FPreview = Value;
    if (FPreview)
        FPreview->AddControlNotification(FOwner);
}

bool TPreviewLink::Forget(TCustomPreview* Preview)
{
    if (Preview != FPreview || !Preview)
        return false;
    // Cleared without calling back into the preview, which is being destroyed; the link's
    // destructor then finds null and leaves it alone.
    FPreview = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// TDrawPanel

TDrawPanel::TDrawPanel(TCustomPreview* Preview, QWidget* Parent) : QWidget(Parent), FPreview(Preview) {}

QRect TDrawPanel::PageRect() const
{
    // A 108 by 158 panel with an 8 pixel shadow leaves a page of 100 by 150.
    const int Shadow = FPreview ? FPreview->ShadowSize() : 0;
    return QRect(0, 0, std::max(width() - Shadow, 0), std::max(height() - Shadow, 0));
}

QRect TDrawPanel::PrintableRect() const
{
    const QRect R = PageRect();
    TCustomPrintJob* Job = FPreview ? FPreview->PrintJob() : nullptr;
    if (!Job || !Job->Printer())
        return R.adjusted(1, 1, -1, -1);
    // The printer's paint rectangle is in device pixels and is scaled to the panel. With a page
    // 502 wide on screen and 5000 on the device, SX is 0.1004, so a left margin of 100 gives 10
    // and the printable part starts at x = 11. The right and bottom edges lose 1 because a QRect
    // made from two points includes both.
    const QRect Paint = Job->Printer()->pageLayout().paintRectPixels(Job->Printer()->resolution());
    const double SX = static_cast<double>(R.width()) / Job->PhysicalPageWidth();
    const double SY = static_cast<double>(R.height()) / Job->PhysicalPageHeight();
    const QRect Inner = R.adjusted(1, 1, -1, -1);
    return QRect(QPoint(Inner.left() + trv::RoundToInt(Paint.left() * SX),
                        Inner.top() + trv::RoundToInt(Paint.top() * SY)),
                 QPoint(Inner.left() + trv::RoundToInt((Paint.left() + Paint.width()) * SX) - 1,
                        Inner.top() + trv::RoundToInt((Paint.top() + Paint.height()) * SY) - 1));
}

void TDrawPanel::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        TCustomPrintJob* Job = FPreview ? FPreview->PrintJob() : nullptr;
        if (!Job) {
            Canvas.fillRect(rect(), VclToQColor(FPreview ? FPreview->Color() : trv::clGray));
            return;
        }
        const QRect R = PageRect();
        const QRect P = PrintableRect();
        const int Shadow = FPreview->ShadowSize();
        Canvas.fillRect(rect(), VclToQColor(FPreview->Color()));
        if (Shadow > 0) {
            // Taking the page out of the shifted rectangle leaves an L-shaped strip along the
            // right and bottom.
            const QRegion ShadowArea = QRegion(R.translated(Shadow, Shadow)) - QRegion(R);
            Canvas.setClipRegion(ShadowArea);
            Canvas.fillRect(R.translated(Shadow, Shadow), VclToQColor(FPreview->ShadowColor()));
            Canvas.setClipping(false);
        }
        // The unprintable edge: white with the frame.
        Canvas.setClipRegion(QRegion(R) - QRegion(P));
        Canvas.setPen(Qt::black);
        Canvas.setBrush(Qt::white);
        // One less each way, because a one-pixel outline reaches one pixel past the rectangle on
        // the right and bottom.
        Canvas.drawRect(R.adjusted(0, 0, -1, -1));
        // The page, stretched into R less a pixel each side, within P.
        Canvas.setClipRect(P);
        Canvas.fillRect(P, Qt::white);
        const trv::TRect Sheet = Job->GetSheetRect();
        const QRect Inner = R.adjusted(1, 1, -1, -1);
        // An empty sheet would mean a division by zero in the scale, so the page then stays blank.
        if (Sheet.Right > 0 && Sheet.Bottom > 0) {
            // The clip to P is in panel pixels, so it has to be set before the coordinates change
            // to sheet units here.
            Canvas.translate(Inner.topLeft());
            Canvas.scale(static_cast<double>(Inner.width()) / Sheet.Right,
                         static_cast<double>(Inner.height()) / Sheet.Bottom);
            Canvas.drawPicture(0, 0, FMetafile);
        }
    });
}

void TDrawPanel::mousePressEvent(QMouseEvent* Event)
{
    if (!FPreview)
        return;
    // The preview handles the keys, not the panel, so a click on the page hands it the focus.
    FPreview->setFocus(Qt::MouseFocusReason);
    if (FPreview->DragScroll()) {
        FDragging = true;
        // Screen coordinates, because scrolling moves the panel under the pointer and local
        // positions would shift with it.
        FDragStart = Event->globalPosition().toPoint();
        setCursor(Qt::SizeAllCursor);
        grabMouse();
    }
}

void TDrawPanel::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FDragging || !FPreview)
        return;
    const QPoint Now = Event->globalPosition().toPoint();
    const QPoint Moved = Now - FDragStart;
    // The start moves along, so each event scrolls by the distance since the last one.
    FDragStart = Now;
    QScrollArea* Box = FPreview->ScrollBox();
    // Subtracted so that the page follows the pointer: 10 pixels to the right lowers the value by
    // 10.
    Box->horizontalScrollBar()->setValue(Box->horizontalScrollBar()->value() - Moved.x());
    Box->verticalScrollBar()->setValue(Box->verticalScrollBar()->value() - Moved.y());
}

void TDrawPanel::mouseReleaseEvent(QMouseEvent*)
{
    if (!FDragging)
        return;
    FDragging = false;
    releaseMouse();
    unsetCursor();
}

// ---------------------------------------------------------------------------
// TCustomPreview

TCustomPreview::TCustomPreview(QWidget* Parent) : QWidget(Parent)
{
    resize(100, 150);
    setFocusPolicy(Qt::StrongFocus);
    FScrollBox = new TSpecialScrollBox(this);
    FScrollBox->setFrameShape(QFrame::Box);
    FScrollBox->setFocusPolicy(Qt::NoFocus);
    FScrollBox->horizontalScrollBar()->setSingleStep(ScrollStep);
    FScrollBox->verticalScrollBar()->setSingleStep(ScrollStep);
    // Lets eventFilter take the wheel before the scroll area acts on it.
    FScrollBox->viewport()->installEventFilter(this);
    FCanvas = new QWidget;
    FCanvas->setAutoFillBackground(true);
    FScrollBox->setWidget(FCanvas);
    FScrollBox->setWidgetResizable(false);
    FPanel = new TDrawPanel(this, FCanvas);
    FPanel->setGeometry(8, 8, 46, 67);
    FScrollBox->setGeometry(rect());
    // Uses the canvas, the scroll box and the panel, so it has to come after all three are made.
    SetColor(FColor);
    Update();
}

TCustomPreview::~TCustomPreview()
{
    // Walks a copy, since a control that unregisters during the call would change FControls under
    // the loop.
    for (IPreviewControl* Control : std::vector<IPreviewControl*>(FControls))
        Control->PreviewDestroyed(this);
    if (FPrintJob)
        FPrintJob->DeleteControlNotification(this);
}

void TCustomPreview::SetPrintJob(TCustomPrintJob* Value)
{
    if (FPrintJob)
        FPrintJob->DeleteControlNotification(this);
    FPrintJob = Value;
    if (FPrintJob)
        FPrintJob->AddControlNotification(this);
    // Page numbers start at 1; a new job is shown from its first page, whatever page the old one
    // was on.
    FPageIndex = 1;
    FPanel->setVisible(FPrintJob != nullptr);
    Update();
}

void TCustomPreview::PrintJobDestroyed(TCustomPrintJob* Job)
{
    if (Job != FPrintJob)
        return;
    // Cleared before Update, which then finds no job and returns without touching the one being
    // destroyed.
    FPrintJob = nullptr;
    FPanel->Metafile() = QPicture();
    FPanel->hide();
    Update();
}

void TCustomPreview::SetColor(trv::TColor Value)
{
    FColor = Value;
    QPalette Palette = FCanvas->palette();
    Palette.setColor(QPalette::Window, VclToQColor(Value));
    FCanvas->setPalette(Palette);
    // The viewport gets the same colour, so its background matches the canvas.
    FScrollBox->viewport()->setPalette(Palette);
    FPanel->update();
}

void TCustomPreview::SetShadowColor(trv::TColor Value)
{
    FShadowColor = Value;
    FPanel->update();
}

void TCustomPreview::SetShadowSize(int Value)
{
    Value = std::clamp(Value, 0, 100);
    if (Value != FShadowSize) {
        FShadowSize = Value;
        // The shadow is part of the panel's size, so a change needs a new layout and not just a
        // repaint.
        Update();
    }
}

void TCustomPreview::SetViewMode(TViewMode Value)
{
    if (Value == FViewMode)
        return;
    FViewMode = Value;
    // Has an effect just when the new mode is vmCustom: the scale the fitted mode had worked out
    // is kept, but clamped to the range of the zoom steps. The mode must be set first, or
    // SetViewScale would ignore the call.
    SetViewScale(FViewScale);
    Update();
}

void TCustomPreview::SetViewScale(int Value)
{
    // In the fitted modes the scale is a result that Update works out from the window size, so it
    // cannot be set.
    if (FViewMode != vmCustom)
        return;
    Value = std::clamp(Value, ps::ZoomSteps.front(), ps::ZoomSteps.back());
    if (Value != FViewScale) {
        FViewScale = Value;
        Update();
    }
}

void TCustomPreview::SetPageIndex(int Value)
{
    const int Count = FPrintJob ? FPrintJob->PageCount() : 1;
    Value = std::clamp(Value, 1, Count);
    if (Value != FPageIndex) {
        FPageIndex = Value;
        // Another page is shown from its top left corner.
        FScrollBox->horizontalScrollBar()->setValue(0);
        FScrollBox->verticalScrollBar()->setValue(0);
        Update();
    }
    // Runs on every call, also when the clamped index equals the current page.
    if (OnPageChanged)
        OnPageChanged(this);
}

void TCustomPreview::SetScrollTracking(bool Value)
{
    FScrollTracking = Value;
    FScrollBox->horizontalScrollBar()->setTracking(Value);
    FScrollBox->verticalScrollBar()->setTracking(Value);
}

QString TCustomPreview::ScaleText() const
{
    switch (FViewMode) {
    case vmWholePage:
        return QString::asprintf(ps::WholePageScale, FViewScale);
    case vmPageWidth:
        return QString::asprintf(ps::PageWidthScale, FViewScale);
    case vmCustom:
        break;
    }
    return QString::number(FViewScale) + QLatin1Char('%');
}

QString TCustomPreview::PageText() const
{
    if (!FPrintJob)
        return QString();
    return QString::asprintf(ps::PageOfPages, FPageIndex, FPrintJob->PageCount());
}

void TCustomPreview::ZoomIn()
{
    FViewMode = vmCustom;
    // The first step strictly above the scale, which relies on ascending steps. With steps at 75
    // and 100, a fitted scale of 87 goes to 100. Past the last step the scale stays, but the view
    // still leaves its fitted mode.
    const auto Next = std::upper_bound(ps::ZoomSteps.begin(), ps::ZoomSteps.end(), FViewScale);
    if (Next != ps::ZoomSteps.end())
        FViewScale = *Next;
    Update();
}

void TCustomPreview::ZoomOut()
{
    FViewMode = vmCustom;
    // lower_bound finds the first step not below the scale, so the one before it is strictly
    // smaller: with steps at 75 and 100, both 87 and 100 go to 75.
    const auto Below = std::lower_bound(ps::ZoomSteps.begin(), ps::ZoomSteps.end(), FViewScale);
    if (Below != ps::ZoomSteps.begin())
        FViewScale = *(Below - 1);
    Update();
}

void TCustomPreview::AddControlNotification(IPreviewControl* Control)
{
    // Null and repeated registrations are ignored, so a control gets one notice per update.
    if (Control && std::find(FControls.begin(), FControls.end(), Control) == FControls.end())
        FControls.push_back(Control);
}

void TCustomPreview::DeleteControlNotification(IPreviewControl* Control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
}

int TCustomPreview::ScreenDpi() const
{
    // At least 1, since Update divides by it.
    return std::max(logicalDpiX(), 1);
}

int TCustomPreview::DPIX() const
{
    // Without a job, or with a panel too narrow to hold a page, the screen's resolution is
    // returned; the width is the divisor below.
    if (!FPrintJob || FPanel->PageRect().width() <= 0)
        return ScreenDpi();
    return FPrintJob->PhysicalPageWidth() * FPrintJob->DPIX() / FPanel->PageRect().width();
}

int TCustomPreview::DPIY() const
{
    if (!FPrintJob || FPanel->PageRect().height() <= 0)
        return std::max(logicalDpiY(), 1);
    return FPrintJob->PhysicalPageHeight() * FPrintJob->DPIY() / FPanel->PageRect().height();
}

void TCustomPreview::Place(int PanelWidth, int PanelHeight, int RangeWidth, int RangeHeight, bool CentreX,
                           bool CentreY)
{
    const QSize Client = FScrollBox->viewport()->size();
    // The canvas is never smaller than the viewport, so a range of 0 means "as large as the
    // viewport". It is resized first because centring uses its size: a panel 300 wide on a canvas
    // of 400 goes to x = 50. An axis that is not centred gets a margin of 8.
    FCanvas->resize(std::max(RangeWidth, Client.width()), std::max(RangeHeight, Client.height()));
    const int X = CentreX ? (FCanvas->width() - PanelWidth) / 2 : 8;
    const int Y = CentreY ? (FCanvas->height() - PanelHeight) / 2 : 8;
    FPanel->setGeometry(X, Y, PanelWidth, PanelHeight);
}

void TCustomPreview::Update()
{
    // Returns before any layout, drawing or notice, so the code below can rely on a job with a
    // working printer.
    if (!FPrintJob || !FPrintJob->PrinterOK()) {
        FPanel->hide();
        return;
    }
    // The job may have become shorter since the page was chosen.
    if (FPageIndex > FPrintJob->PageCount())
        FPageIndex = FPrintJob->PageCount();
    FPanel->update();

    FPrintJob->ResetToDefaultPage();
    const trv::TRect Sheet = FPrintJob->GetSheetRect();
    const double SheetW = std::max(Sheet.Right - Sheet.Left, 1);
    const double SheetH = std::max(Sheet.Bottom - Sheet.Top, 1);
    const int Extra = FShadowSize; // the page rectangle holds its own border
    int PageW = 0, PageH = 0;
    switch (FViewMode) {
    case vmWholePage: {
        // The bars go off before the viewport is measured, because a visible bar takes room from
        // it.
        FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QSize Client = FScrollBox->viewport()->size();
        // Fits the height first, then the width if that comes out too wide. In a 500 by 400
        // viewport with a shadow of 8, the height is 376; a 7000 by 5000 sheet would then be 526
        // wide, over the limit of 484, so it becomes 484 by 346.
        PageH = Client.height() - FShadowSize - 16;
        PageW = trv::RoundToInt(PageH * SheetW / SheetH);
        if (PageW > Client.width() - 16) {
            PageW = Client.width() - 16;
            PageH = trv::RoundToInt(PageW * SheetH / SheetW);
        }
        // A tiny window could give zero or negative sizes. Two pixels are the border alone, for
        // which the scale worked out below is 0.
        PageW = std::max(PageW, 2);
        PageH = std::max(PageH, 2);
        Place(PageW + Extra, PageH + Extra, 0, 0, true, true);
        break;
    }
    case vmPageWidth: {
        FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Always on, so the page width does not depend on whether the page is tall enough to need
        // the bar.
        FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        const int ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        PageW = std::max(FScrollBox->width() - ScrollBarWidth - 20, 2);
        PageH = std::max(trv::RoundToInt(PageW * SheetH / SheetW), 2);
        Place(PageW + Extra, PageH + Extra, 0, PageH + Extra + 16, false, false);
        break;
    }
    case vmCustom: {
        FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        FScrollBox->horizontalScrollBar()->setValue(0);
        FScrollBox->verticalScrollBar()->setValue(0);
        // Sheet units to screen pixels, plus a border pixel each side. A sheet 5000 wide at 600
        // dpi, shown at 100% on a 96 dpi screen, takes 5000 * 96 / 600 = 800, so 802.
        PageW = trv::RoundToInt(SheetW * FViewScale * ScreenDpi() / FPrintJob->DPIX() / 100.0) + 2;
        PageH = std::max(trv::RoundToInt(PageW * SheetH / SheetW), 2);
        const int RangeW = PageW + Extra + 16;
        const int RangeH = PageH + Extra + 16;
        const QSize Client = FScrollBox->viewport()->size();
        // An axis is centred when page, shadow and margins fit the viewport; otherwise it starts
        // at the margin and scrolls.
        Place(PageW + Extra, PageH + Extra, RangeW, RangeH, RangeW < Client.width(),
              RangeH < Client.height());
        break;
    }
    }
    // The reverse of the vmCustom formula: 802 pixels less the border gives 800 * 100 * 600 / 5000
    // / 96 = 100. ScaleText shows this value, and ZoomIn and ZoomOut start from it.
    if (FViewMode != vmCustom)
        FViewScale = trv::RoundToInt((PageW - 2) * 100.0 * FPrintJob->DPIX() / SheetW / ScreenDpi());

    Render();
    FPanel->show();
    FPanel->update();
    // A copy again, so that a control may link or unlink during its notice.
    for (IPreviewControl* Control : std::vector<IPreviewControl*>(FControls)) {
        try {
            Control->PreviewUpdate();
        } catch (...) {
            // One bar's trouble does not stop the others.
        }
    }
    if (OnUpdate)
        OnUpdate(this);
}

void TCustomPreview::Render()
{
    QPicture Picture;
    QPainter Canvas(&Picture);
    // Needs a job; Update, the one caller, has checked for it.
    FPrintJob->Draw(Canvas, FPageIndex, dtMetaPreview);
    // The recording has to be ended before the picture is copied to the panel.
    Canvas.end();
    FPanel->Metafile() = Picture;
}

void TCustomPreview::Repaint()
{
    // Repaints at once from the picture already recorded; Update is what records a new one.
    repaint();
    FPanel->repaint();
}

QImage TCustomPreview::GetBitmap() const
{
    QImage Image(FPanel->size(), QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    FPanel->render(&Image);
    return Image;
}

QImage TCustomPreview::GetContentBitmap() const
{
    if (!FPrintJob)
        return QImage();
    const trv::TRect Sheet = FPrintJob->GetSheetRect();
    // One pixel per sheet unit, whatever the zoom, and without shadow or edge. At four bytes a
    // pixel, a 5000 by 7000 sheet takes 140 MB.
    QImage Image(std::max(Sheet.Right, 1), std::max(Sheet.Bottom, 1), QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter Canvas(&Image);
    Canvas.drawPicture(0, 0, FPanel->Metafile());
    return Image;
}

void TCustomPreview::CopyToClipboard() const
{
    QApplication::clipboard()->setImage(GetBitmap());
}

void TCustomPreview::SaveToFile(const QString& FileName) const
{
    trv::SaveImageFile(GetBitmap(), FileName, "BMP");
}

void TCustomPreview::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Comes before Update, which measures the scroll box and its viewport.
    FScrollBox->setGeometry(rect());
    trv::GuardHandler(this, [this] { Update(); });
}

bool TCustomPreview::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FScrollBox->viewport() && Event->type() == QEvent::Wheel) {
        const int Delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        QScrollBar* Bar = FScrollBox->verticalScrollBar();
        // Scrolls further at larger scales: a usual wheel notch of 120 moves 25 pixels at 100% and
        // 50 at 200%.
        Bar->setValue(Bar->value() - Delta * FViewScale / 480);
        // Marks the event as handled, or the scroll area would scroll a second time.
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TCustomPreview::keyPressEvent(QKeyEvent* Event)
{
    QScrollBar* V = FScrollBox->verticalScrollBar();
    QScrollBar* H = FScrollBox->horizontalScrollBar();
    const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
    const int ClientH = FScrollBox->viewport()->height();
    const int ClientW = FScrollBox->viewport()->width();
    trv::GuardHandler(this, [&] {
        switch (Event->key()) {
        case Qt::Key_PageUp:
            // Scrolls within the page until its top is reached, then goes to the previous page. In
            // the whole-page view there is nothing to scroll, so the key turns the page at once.
            if (Ctrl)
                V->setValue(V->minimum());
            else if (V->value() > V->minimum())
                V->setValue(V->value() - (ClientH - ScrollStep));
            else
                SetPageIndex(FPageIndex - 1);
            break;
        case Qt::Key_PageDown:
            // The mirror of Page Up: the next page comes once the bar is at its end.
            if (Ctrl)
                V->setValue(V->maximum());
            else if (V->value() < V->maximum())
                V->setValue(V->value() + (ClientH - ScrollStep));
            else
                SetPageIndex(FPageIndex + 1);
            break;
        case Qt::Key_Up:
            V->setValue(V->value() - ScrollStep);
            break;
        case Qt::Key_Down:
            V->setValue(V->value() + ScrollStep);
            break;
        case Qt::Key_Home:
            H->setValue(H->minimum());
            if (Ctrl)
                V->setValue(V->minimum());
            break;
        case Qt::Key_End:
            H->setValue(H->maximum());
            if (Ctrl)
                V->setValue(V->maximum());
            break;
        case Qt::Key_Left:
            // With Ctrl a step is the viewport's width less ScrollStep, so a strip of the old view
            // stays in sight.
            H->setValue(H->value() - (Ctrl ? ClientW - ScrollStep : ScrollStep));
            break;
        case Qt::Key_Right:
            H->setValue(H->value() + (Ctrl ? ClientW - ScrollStep : ScrollStep));
            break;
        // Other keys go to the base class, which ignores them so that the parent widget can have
        // them.
        default:
            QWidget::keyPressEvent(Event);
        }
    });
}

} // namespace trw
