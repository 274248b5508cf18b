#pragma once

// The preview of a print job: one page drawn once into a picture through the
// job's own drawing and shown at a chosen size on a page panel inside a
// scroll area, with a drop shadow and the printer's unprintable edge shown.
// Keys, the wheel and dragging page and scroll; linked bars are refreshed
// after every update.

#include "PSJob.h"
#include "trvColor.h"

#include <QPicture>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>

namespace trw {

enum TViewMode
{
    vmWholePage,
    vmPageWidth,
    vmCustom
};

class TCustomPreview;

// A bar linked to a preview (zoom box, button bar, status bar, label).
class IPreviewControl
{
public:
    virtual ~IPreviewControl() = default;
    virtual void PreviewUpdate() = 0;
    // The preview is going; forget it.
    virtual void PreviewDestroyed(TCustomPreview* Preview) = 0;
};

// A bar's link to its preview: registers and unregisters the bar, and
// forgets the preview when it goes.
class TPreviewLink
{
public:
    explicit TPreviewLink(IPreviewControl* Owner) : FOwner(Owner) {}
    ~TPreviewLink();
    TPreviewLink(const TPreviewLink&) = delete;
    TPreviewLink& operator=(const TPreviewLink&) = delete;

    TCustomPreview* Get() const { return FPreview; }
    void Set(TCustomPreview* Value);
    // True when Preview was the linked one (now forgotten).
    bool Forget(TCustomPreview* Preview);

private:
    IPreviewControl* FOwner;
    TCustomPreview* FPreview = nullptr;
};

// A scroll area that takes no child but its canvas.
class TSpecialScrollBox : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
};

class TDrawPanel : public QWidget
{
public:
    TDrawPanel(TCustomPreview* Preview, QWidget* Parent);

    TCustomPreview* Preview() const { return FPreview; }
    QPicture& Metafile() { return FMetafile; }
    // The page without the shadow, and its printable part.
    QRect PageRect() const;
    QRect PrintableRect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TCustomPreview* FPreview;
    QPicture FMetafile;
    QPoint FDragStart;
    bool FDragging = false;
};

class TCustomPreview : public QWidget, public IPrintJobControl
{
public:
    explicit TCustomPreview(QWidget* Parent = nullptr);
    ~TCustomPreview() override;

    TCustomPrintJob* PrintJob() const { return FPrintJob; }
    void SetPrintJob(TCustomPrintJob* Value);
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);
    trv::TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(trv::TColor Value);
    int ShadowSize() const { return FShadowSize; }
    void SetShadowSize(int Value);
    TViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TViewMode Value);
    int ViewScale() const { return FViewScale; }
    void SetViewScale(int Value);
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int Value);
    bool ScrollTracking() const { return FScrollTracking; }
    void SetScrollTracking(bool Value);
    bool DragScroll() const { return FDragScroll; }
    void SetDragScroll(bool Value) { FDragScroll = Value; }
    QString ScaleText() const;
    QString PageText() const;

    std::function<void(TCustomPreview* Sender)> OnUpdate;
    std::function<void(TCustomPreview* Sender)> OnPageChanged;

    void Update();
    void Repaint();
    void ZoomIn();
    void ZoomOut();
    void AddControlNotification(IPreviewControl* Control);
    void DeleteControlNotification(IPreviewControl* Control);
    int DPIX() const;
    int DPIY() const;
    // The page panel as it shows, and the page itself at the sheet's size.
    QImage GetBitmap() const;
    QImage GetContentBitmap() const;
    void CopyToClipboard() const;
    // A Windows bitmap file, through trv::SaveImageFile: EFCreateError when
    // it cannot be made, EWriteError naming it and why when a write is
    // refused (the earlier file then stays).
    void SaveToFile(const QString& FileName) const;

    TSpecialScrollBox* ScrollBox() const { return FScrollBox; }
    TDrawPanel* DrawPanel() const { return FPanel; }

    void PrintJobUpdate() override { Update(); }
    void PrintJobDestroyed(TCustomPrintJob* Job) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TDrawPanel;
    void Place(int PanelWidth, int PanelHeight, int RangeWidth, int RangeHeight, bool CentreX, bool CentreY);
    void Render();
    int ScreenDpi() const;

    TSpecialScrollBox* FScrollBox;
    QWidget* FCanvas;
    TDrawPanel* FPanel;
    TCustomPrintJob* FPrintJob = nullptr;
    trv::TColor FColor = trv::clGray;
    trv::TColor FShadowColor = trv::ColorFromRGB(0x40, 0x40, 0x40);
    int FShadowSize = 8;
    TViewMode FViewMode = vmWholePage;
    int FViewScale = 100;
    int FPageIndex = 1;
    bool FScrollTracking = false;
    bool FDragScroll = false;
    std::vector<IPreviewControl*> FControls;
};

class TPreview : public TCustomPreview
{
public:
    using TCustomPreview::TCustomPreview;
};

} // namespace trw
