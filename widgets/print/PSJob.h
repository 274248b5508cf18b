#pragma once

// A print job: a multi-page document described by its page geometry (sheet,
// margins, header and footer bands, in selectable units) whose pages are
// drawn through events on any painter: the printer, a preview's picture or a
// caller's image. Without a printer installed the job prints to a PDF file.

#include "trvEnumSet.h"
#include "trvSysUtils.h"
#include "trvType.h"
#include <QRect>

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace trw {

enum TUnits
{
    unPixels,
    unPercents,
    unInches,
    unMillimeters
};
enum TDirection
{
    dirHorizontal,
    dirVertical
};
enum TDrawTarget
{
    dtPrint,
    dtPreview,
    dtMetaPreview,
    dtExternal
};
enum TDrawArea
{
    daHeader,
    daPage,
    daFooter
};
enum TPageMode
{
    pmDefault,
    pmCustom
};
enum TPageOrientation
{
    orDefault,
    orPortrait,
    orLandscape
};
enum TJobOptions
{
    joMargins,
    joHeader,
    joFooter
};
using TJobOptionsSet = trv::TEnumSet<TJobOptions>;
enum TStretchMode
{
    sm1x1,
    smFit,
    smStretch,
    sm50,
    sm75,
    sm125,
    sm150,
    sm175,
    sm200
};
enum TAlignHorizontal
{
    ahLeft,
    ahCenter,
    ahRight
};
enum TAlignVertical
{
    avTop,
    avCenter,
    avBottom
};
enum TPrintMode
{
    pmReverse,
    pmMultiDoc
};
using TPrintModes = trv::TEnumSet<TPrintMode>;
enum TMarginsError
{
    meNone,
    meAutoFix,
    meMessageBox,
    meException
};

struct TMargins
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    void Assign(const TMargins& Source) { *this = Source; }
    friend bool operator==(const TMargins&, const TMargins&) = default;
};

class EPrintJobException : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

class TCustomPrintJob;

// A control that shows a job (a preview) and is refreshed by its Update.
class IPrintJobControl
{
public:
    virtual ~IPrintJobControl() = default;
    virtual void PrintJobUpdate() = 0;
    // The job is going; forget it.
    virtual void PrintJobDestroyed(TCustomPrintJob* Job) = 0;
};

using TPrintJobNotify = std::function<void(TCustomPrintJob* Sender)>;

class TCustomPrintJob
{
public:
    // Makes its own printer: the system's default printer, or, when no
    // printer is installed, a PDF file in the documents folder
    // (UseDocumentsPdf).
    TCustomPrintJob();
    virtual ~TCustomPrintJob();
    TCustomPrintJob(const TCustomPrintJob&) = delete;
    TCustomPrintJob& operator=(const TCustomPrintJob&) = delete;

    // The printer in use; nullptr means no usable printer.
    QPrinter* Printer() const { return FPrinter.get(); }
    // The caller's printer, written where the caller says.
    void SetPrinter(std::shared_ptr<QPrinter> Value);
    // Prints to a PDF file in the documents folder whose name the user did
    // not give: each print takes "Print.pdf", or "Print (2).pdf", ..., the
    // first that replaces no file, and tells the user where it went. A
    // missing documents folder is made at printing; one that cannot be made
    // leaves the file to the home folder. A name chosen in the print dialog
    // is the user's own and used as it is.
    void UseDocumentsPdf();

    bool MultiDoc() const { return FMultiDoc; }
    void SetMultiDoc(bool Value) { FMultiDoc = Value; }
    int PageCount() const { return FPageCount; }
    void SetPageCount(int Value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    const TMargins& Margins() const { return FMargins; }
    void SetMargins(const TMargins& Value);
    TUnits MarginsUnits() const { return FMarginsUnits; }
    void SetMarginsUnits(TUnits Value);
    TMarginsError MarginsError() const { return FMarginsError; }
    void SetMarginsError(TMarginsError Value);
    double Header() const { return FHeader; }
    void SetHeader(double Value);
    TUnits HeaderUnits() const { return FHeaderUnits; }
    void SetHeaderUnits(TUnits Value);
    double Footer() const { return FFooter; }
    void SetFooter(double Value);
    TUnits FooterUnits() const { return FFooterUnits; }
    void SetFooterUnits(TUnits Value);
    TPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPageMode Value);
    double PageWidth() const { return FPageWidth; }
    void SetPageWidth(double Value);
    double PageHeight() const { return FPageHeight; }
    void SetPageHeight(double Value);
    TUnits PageUnits() const { return FPageUnits; }
    void SetPageUnits(TUnits Value);
    TPageOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPageOrientation Value);
    TJobOptionsSet Options() const { return FOptions; }
    void SetOptions(TJobOptionsSet Value);
    bool RelativeCoords() const { return FRelativeCoords; }
    void SetRelativeCoords(bool Value);

    // The printer's sheet in device pixels (2000 x 3000 without a printer).
    int PhysicalPageWidth() const;
    int PhysicalPageHeight() const;
    // The unprintable edge at the left and top, in device pixels.
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    bool Aborted() const;
    bool AbortRequested() const { return FAbortRequest; }

    void LockUpdate() { ++FUpdateLock; }
    void UnlockUpdate() { FUpdateLock = std::max(FUpdateLock - 1, 0); }
    void LockJobsUpdate() { ++FJobsLock; }
    void UnlockJobsUpdate() { FJobsLock = std::max(FJobsLock - 1, 0); }
    void LockControlsUpdate() { ++FControlsLock; }
    void UnlockControlsUpdate() { FControlsLock = std::max(FControlsLock - 1, 0); }
    void LockDraw() { ++FDrawLock; }
    void UnlockDraw() { FDrawLock = std::max(FDrawLock - 1, 0); }
    bool UpdateLocked() const { return FUpdateLock > 0; }
    bool UpdateJobsLocked() const { return FJobsLock > 0; }
    bool UpdateControlsLocked() const { return FControlsLock > 0; }
    bool DrawLocked() const { return FDrawLock > 0; }

    // Events.
    TPrintJobNotify OnDestroy;
    TPrintJobNotify OnPrinterSetupChange;
    TPrintJobNotify OnStartPrint;
    TPrintJobNotify OnEndPrint;
    TPrintJobNotify OnUpdate;
    std::function<void(TCustomPrintJob* Sender, QPainter& TheCanvas, TDrawTarget Target)> OnInitDraw;
    std::function<void(TCustomPrintJob* Sender, QPainter& TheCanvas, int PageIndex, const trv::TRect& TheRect,
                       TDrawArea Area, TDrawTarget Target)>
        OnDraw;
    std::function<void(TCustomPrintJob* Sender, bool& Allow)> OnAllowPrint;
    std::function<void(TCustomPrintJob* Sender, int Pos, int Min, int Max)> OnPrintProgress;
    std::function<void(TCustomPrintJob* Sender, int PageIndex)> OnStartPrintPage;
    std::function<void(TCustomPrintJob* Sender, int PageIndex)> OnEndPrintPage;

    virtual TCustomPrintJob* ActiveInstance(int PageIndex);
    // Draws the page on a caller's painter (target dtExternal).
    virtual void PaintTo(QPainter& TheCanvas, int PageIndex);
    virtual void InitDraw(QPainter& TheCanvas, TDrawTarget Target);
    virtual void Draw(QPainter& TheCanvas, int PageIndex, TDrawTarget Target);
    virtual void DrawArea(QPainter& TheCanvas, int PageIndex, const trv::TRect& TheRect, TDrawArea Area,
                          TDrawTarget Target);
    virtual void PrinterSetupChange();
    virtual bool AllowPrint();
    virtual void StartPrint();
    virtual void EndPrint();
    virtual void PrintProgress(int CurPage, int MinPage, int MaxPage);
    virtual void StartPrintPage(int PageIndex);
    virtual void EndPrintPage(int PageIndex);
    virtual void Print();
    virtual void PrintDialog();
    virtual void PrinterSetupDialog();
    // Stops printing before the next page.
    virtual void Abort();
    virtual trv::TRect GetSheetRect();
    virtual trv::TRect GetPrintableRect();
    virtual trv::TRect GetMarginRect();
    virtual trv::TRect GetHeaderRect();
    virtual trv::TRect GetPageRect();
    virtual trv::TRect GetFooterRect();
    virtual void ResetToDefaultPage();
    virtual bool PrinterOK() const;
    virtual void Update();
    virtual void ApplyUpdates();

    void PrintEx(int StartPage, int EndPage, TPrintModes PrintMode);

    int DPIX() const;
    int DPIY() const;
    static double InchToMm(double Value) { return Value * 25.4; }
    static double MmToInch(double Value) { return Value / 25.4; }
    double InchToPix(double Value, TDirection Dir) const;
    double MmToPix(double Value, TDirection Dir) const;
    double PixToMm(double Value, TDirection Dir) const;
    double PixToInch(double Value, TDirection Dir) const;
    // Source in FromUnits to ToUnits, rounded to whole pixels, 3 decimals for
    // percents and inches, 2 for millimetres (halves to even). Percents are
    // of FullRange pixels; a FullRange of 0 gives 0 for them.
    double ConvertUnits(double Source, TUnits FromUnits, TUnits ToUnits, TDirection Dir,
                        double FullRange) const;
    TMargins ConvertMargins(const TMargins& M, TUnits FromUnits, TUnits ToUnits) const;

    void AddControlNotification(IPrintJobControl* AControl);
    void DeleteControlNotification(IPrintJobControl* AControl);
    void AddPrintJobNotification(TCustomPrintJob* APrintJob);
    void DeletePrintJobNotification(TCustomPrintJob* APrintJob);

    // Drawing helpers for event handlers.
    void DrawBitmap(QPainter& TheCanvas, const trv::TRect& TheRect, const QImage& Bitmap, TDrawTarget Target);
    // The rectangle a bitmap takes in TheRect (also what StretchBitmap draws).
    QRect StretchedBitmapRect(const trv::TRect& TheRect, const QImage& Bitmap, TStretchMode StretchMode,
                              TAlignHorizontal AlignHorizontal, TAlignVertical AlignVertical) const;
    void StretchBitmap(QPainter& TheCanvas, const trv::TRect& TheRect, const QImage& Bitmap,
                       TStretchMode StretchMode, TAlignHorizontal AlignHorizontal,
                       TAlignVertical AlignVertical, TDrawTarget Target);
    void DrawTabbedText(QPainter& TheCanvas, int X, int Y, const QString& S);
    // The pixel size of a font of Points points on the printer.
    int FontPixels(double Points) const;

private:
    template <typename T> void StoreAndUpdate(T& Field, const T& Value);
    void CheckMargins();
    double PixelsOf(double Value, TUnits Units, TDirection Dir, double FullRange) const;
    int SheetPixelWidth();
    int SheetPixelHeight();

    std::shared_ptr<QPrinter> FPrinter;
    // The documents-folder file the printer writes when nobody named one
    // (empty otherwise).
    QString FDocumentsPdf;
    bool FMultiDoc = false;
    int FPageCount = 1;
    QString FTitle;
    TMargins FMargins;
    TUnits FMarginsUnits = unPixels;
    TMarginsError FMarginsError = meNone;
    double FHeader = 0;
    TUnits FHeaderUnits = unPixels;
    double FFooter = 0;
    TUnits FFooterUnits = unPixels;
    TPageMode FPageMode = pmDefault;
    double FPageWidth = 0;
    double FPageHeight = 0;
    TUnits FPageUnits = unPixels;
    TPageOrientation FOrientation = orDefault;
    TJobOptionsSet FOptions;
    bool FRelativeCoords = false;
    int FUpdateLock = 0;
    int FJobsLock = 0;
    int FControlsLock = 0;
    int FDrawLock = 0;
    bool FAbortRequest = false;
    bool FPrinting = false;
    bool FUpdating = false;
    std::vector<IPrintJobControl*> FControls;
    std::vector<TCustomPrintJob*> FJobs;      // dependent jobs, not owned
    std::vector<TCustomPrintJob*> FReferrers; // jobs that list this one
};

// The published form of the job.
class TPrintJob : public TCustomPrintJob
{
public:
    using TCustomPrintJob::TCustomPrintJob;
};

} // namespace trw
