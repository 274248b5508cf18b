/*
 * Holds the page setup of a print job, works out its page areas and draws and prints its pages
 * through host callbacks. Most setters end in Update, which re-reads the page from the printer,
 * checks the margins and then tells dependent jobs and controls. Areas are derived from the sheet
 * inwards, through the margins to header, footer and page, in pixels at the printer's resolution
 * for previews as well as print. PrintEx runs Draw for each page on the printer's painter.
 * FDocumentsPdf remembers a PDF name the job picked itself, which decides whether a print may use
 * that name as it stands.
 */
#include "PSJob.h"

#include "trvFloatUtils.h"
#include "trvMemoryPolicy.h"
#include "trvMessageBox.h"
#include "trwPdfFileReplacer.h"
#include "trwPdfStandIn.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace trw {

namespace {

// Sheet size in pixels and resolution assumed while there is no printer, so that the geometry
// methods still have an answer.
const int NoPrinterWidth = 2000;
const int NoPrinterHeight = 3000;
const int NoPrinterDpi = 300;
const QString MarginsOutside =
    QStringLiteral("One or more margins are set outside the printable area of the page.");

double RoundTo(double Value, int Decimals)
{
    const double Factor = std::pow(10.0, Decimals);
    // Halves go to the even neighbour in the default rounding mode: 2.5 with no decimals gives 2,
    // and 3.5 gives 4.
    return std::nearbyint(Value * Factor) / Factor;
}

QRect PaintRect(const QPrinter& Printer)
{
    // Measured from the corner of the sheet, so left and top are the width of the borders that the
    // page layout keeps free.
    return Printer.pageLayout().paintRectPixels(Printer.resolution());
}

QRect FullRect(const QPrinter& Printer)
{
    return Printer.pageLayout().fullRectPixels(Printer.resolution());
}

template <typename T> bool StoreChanged(T& Field, const T& Value)
{
    // The result tells setters whether anything changed, so that storing an equal value causes no
    // refresh.
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

template <typename T> void AddOnce(std::vector<T*>& List, T* Item)
{
    // Null and repeated entries are ignored, so a listener is called once per refresh however
    // often it was added.
    if (Item && std::find(List.begin(), List.end(), Item) == List.end())
        List.push_back(Item);
}

template <typename T> void RemoveAll(std::vector<T*>& List, T* Item)
{
    List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

// The file of one document of a multi-document print: "<name>-<page>.<ext>".
QString PdfNumberedFile(const QString& File, int Page)
{
    // Only the last extension is split off: "out/a.b.pdf" for page 3 becomes "out/a.b-3.pdf".
    const QFileInfo Info(File);
    return Info.path() + QLatin1Char('/') + Info.completeBaseName() + QStringLiteral("-%1.").arg(Page) +
           Info.suffix();
}

// The files a print of Pages writes under File: File itself, or one
// numbered file per page when Numbered.
QStringList PdfOutputFiles(const QString& File, const std::vector<int>& Pages, bool Numbered)
{
    if (!Numbered)
        return {File};
    QStringList Files;
    for (const int Page : Pages)
        Files << PdfNumberedFile(File, Page);
    return Files;
}

} // namespace

TCustomPrintJob::TCustomPrintJob()
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        UseDocumentsPdf(); // no printer installed: a PDF file stands in
    else
        FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    ResetToDefaultPage();
    // This comes last because the setter may check the margins at once, which needs the printer
    // and the page size.
    SetMarginsError(meAutoFix);
}

void TCustomPrintJob::UseDocumentsPdf()
{
    auto Pdf = std::make_shared<QPrinter>(QPrinter::HighResolution);
    Pdf->setOutputFormat(QPrinter::PdfFormat);
    const QString File = DocumentsPdfFile(QStringLiteral("Print.pdf"));
    Pdf->setOutputFileName(File);
    SetPrinter(std::move(Pdf));
    // SetPrinter clears this field, so it has to be filled afterwards; otherwise the job would
    // take its own file name for one the user chose.
    FDocumentsPdf = File;
}

TCustomPrintJob::~TCustomPrintJob()
{
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            // Nothing may stop the job from going.
        }
    }
    // The loop walks a copy, because a control may take itself off the list while it is being
    // told.
    for (IPrintJobControl* Control : std::vector<IPrintJobControl*>(FControls))
        Control->PrintJobDestroyed(this);
    // Links between jobs are kept on both sides. FReferrers are the jobs that list this one and
    // FJobs the jobs it lists; both are cleared of this pointer so that no surviving job calls a
    // destroyed one.
    for (TCustomPrintJob* Referrer : FReferrers)
        RemoveAll(Referrer->FJobs, this);
    for (TCustomPrintJob* Job : FJobs)
        RemoveAll(Job->FReferrers, this);
}

void TCustomPrintJob::SetPrinter(std::shared_ptr<QPrinter> Value)
{
    FPrinter = std::move(Value);
    // The output name of a printer handed in belongs to whoever set it up, so prints use it
    // unchanged.
    FDocumentsPdf.clear();
    // Update returns early while updates are locked or the printer is not valid, so the page size
    // is brought up to date here regardless.
    ResetToDefaultPage();
    Update();
}

// ---------------------------------------------------------------------------
// Properties

template <typename T> void TCustomPrintJob::StoreAndUpdate(T& Field, const T& Value)
{
    if (StoreChanged(Field, Value))
        Update();
}

void TCustomPrintJob::SetPageCount(int Value)
{
    Value = std::max(Value, 1);
    if (Value != FPageCount) {
        FPageCount = Value;
        Update();
    }
}

void TCustomPrintJob::SetMargins(const TMargins& Value)
{
    FMargins.Assign(Value);
    // The update also runs CheckMargins, so with joMargins on and meAutoFix set, margins outside
    // the printable area read back larger than they were given.
    Update();
}

void TCustomPrintJob::SetMarginsUnits(TUnits Value)
{
    // The numbers are not converted: a margin of 10 millimeters turns into 10 inches when the
    // units change to unInches. ConvertMargins does the conversion where it is wanted. Header and
    // footer units behave the same way.
    StoreAndUpdate(FMarginsUnits, Value);
}

void TCustomPrintJob::SetMarginsError(TMarginsError Value)
{
    if (Value == FMarginsError)
        return;
    FMarginsError = Value;
    // A stricter mode applies to the present margins at once, so with meException this setter
    // itself can throw.
    if (Value != meNone)
        CheckMargins();
}

void TCustomPrintJob::SetHeader(double Value)
{
    StoreAndUpdate(FHeader, Value);
}

void TCustomPrintJob::SetHeaderUnits(TUnits Value)
{
    StoreAndUpdate(FHeaderUnits, Value);
}

void TCustomPrintJob::SetFooter(double Value)
{
    StoreAndUpdate(FFooter, Value);
}

void TCustomPrintJob::SetFooterUnits(TUnits Value)
{
    StoreAndUpdate(FFooterUnits, Value);
}

void TCustomPrintJob::SetOptions(TJobOptionsSet Value)
{
    StoreAndUpdate(FOptions, Value);
}

void TCustomPrintJob::SetRelativeCoords(bool Value)
{
    StoreAndUpdate(FRelativeCoords, Value);
}

void TCustomPrintJob::SetPageMode(TPageMode Value)
{
    if (StoreChanged(FPageMode, Value)) {
        ResetToDefaultPage();
        Update();
    }
}

void TCustomPrintJob::SetPageUnits(TUnits Value)
{
    if (StoreChanged(FPageUnits, Value)) {
        // In default page mode this expresses the printer's page in the new units; in custom mode
        // the host's numbers stay and simply mean something else.
        ResetToDefaultPage();
        Update();
    }
}

void TCustomPrintJob::SetOrientation(TPageOrientation Value)
{
    if (StoreChanged(FOrientation, Value)) {
        ResetToDefaultPage();
        Update();
    }
}

void TCustomPrintJob::SetPageWidth(double Value)
{
    if (Value == FPageWidth)
        return;
    // Outside custom mode the given value is not stored, and the width follows the printer again.
    if (FPageMode == pmCustom)
        FPageWidth = Value;
    else
        ResetToDefaultPage();
    Update();
}

void TCustomPrintJob::SetPageHeight(double Value)
{
    if (Value == FPageHeight)
        return;
    if (FPageMode == pmCustom)
        FPageHeight = Value;
    else
        ResetToDefaultPage();
    Update();
}

int TCustomPrintJob::PhysicalPageWidth() const
{
    return FPrinter ? FullRect(*FPrinter).width() : NoPrinterWidth;
}

int TCustomPrintJob::PhysicalPageHeight() const
{
    return FPrinter ? FullRect(*FPrinter).height() : NoPrinterHeight;
}

int TCustomPrintJob::PhysicalOffsetX() const
{
    return FPrinter ? PaintRect(*FPrinter).left() : 0;
}

int TCustomPrintJob::PhysicalOffsetY() const
{
    return FPrinter ? PaintRect(*FPrinter).top() : 0;
}

bool TCustomPrintJob::Aborted() const
{
    // This is the printer's own state. A stop asked for through Abort is kept in FAbortRequest and
    // does not show here.
    return FPrinter && FPrinter->printerState() == QPrinter::Aborted;
}

bool TCustomPrintJob::PrinterOK() const
{
    try {
        return FPrinter && FPrinter->isValid();
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Units

int TCustomPrintJob::DPIX() const
{
    return FPrinter ? FPrinter->resolution() : NoPrinterDpi;
}

int TCustomPrintJob::DPIY() const
{
    // QPrinter has a single resolution, so both directions give the same number; the direction is
    // still passed along by the conversions.
    return FPrinter ? FPrinter->resolution() : NoPrinterDpi;
}

double TCustomPrintJob::InchToPix(double Value, TDirection Dir) const
{
    return Value * (Dir == dirHorizontal ? DPIX() : DPIY());
}

double TCustomPrintJob::MmToPix(double Value, TDirection Dir) const
{
    return Value * (Dir == dirHorizontal ? DPIX() : DPIY()) / 25.4;
}

double TCustomPrintJob::PixToMm(double Value, TDirection Dir) const
{
    return Value * 25.4 / (Dir == dirHorizontal ? DPIX() : DPIY());
}

double TCustomPrintJob::PixToInch(double Value, TDirection Dir) const
{
    return Value / (Dir == dirHorizontal ? DPIX() : DPIY());
}

// Every conversion goes through millimeters, so each unit needs one way in and one way out.
// FullRange is the length in pixels that counts as 100 percent and matters to percents only. At
// 300 dpi, 10 percent of 2000 pixels is 200 pixels or 16.933 mm, returned as 16.93.
double TCustomPrintJob::ConvertUnits(double Source, TUnits FromUnits, TUnits ToUnits, TDirection Dir,
                                     double FullRange) const
{
    double Result = Source;
    if (FromUnits != ToUnits) {
        double Mm = 0;
        switch (FromUnits) {
        case unPixels:
            Mm = PixToMm(Source, Dir);
            break;
        case unPercents:
            Mm = PixToMm(Source * FullRange / 100, Dir);
            break;
        case unInches:
            Mm = InchToMm(Source);
            break;
        case unMillimeters:
            Mm = Source;
            break;
        }
        switch (ToUnits) {
        case unPixels:
            Result = MmToPix(Mm, Dir);
            break;
        case unPercents:
            // Percents of nothing are nothing (no division by zero).
            Result = FullRange == 0 ? 0 : MmToPix(Mm, Dir) * 100 / FullRange;
            break;
        case unInches:
            Result = MmToInch(Mm);
            break;
        case unMillimeters:
            Result = Mm;
            break;
        }
    }
    // Rounding applies even when both units are the same: 12.3456 millimeters comes back as 12.35.
    switch (ToUnits) {
    case unPixels:
        return RoundTo(Result, 0);
    case unPercents:
    case unInches:
        return RoundTo(Result, 3);
    case unMillimeters:
        return RoundTo(Result, 2);
    }
    return Result;
}

TMargins TCustomPrintJob::ConvertMargins(const TMargins& M, TUnits FromUnits, TUnits ToUnits) const
{
    TMargins Result;
    Result.Left = ConvertUnits(M.Left, FromUnits, ToUnits, dirHorizontal, FPageWidth);
    Result.Right = ConvertUnits(M.Right, FromUnits, ToUnits, dirHorizontal, FPageWidth);
    Result.Top = ConvertUnits(M.Top, FromUnits, ToUnits, dirVertical, FPageHeight);
    Result.Bottom = ConvertUnits(M.Bottom, FromUnits, ToUnits, dirVertical, FPageHeight);
    return Result;
}

double TCustomPrintJob::PixelsOf(double Value, TUnits Units, TDirection Dir, double FullRange) const
{
    return ConvertUnits(Value, Units, unPixels, Dir, FullRange);
}

// ---------------------------------------------------------------------------
// Page geometry

void TCustomPrintJob::ResetToDefaultPage()
{
    // Without a printer the page size is fixed, whatever mode and units are set.
    if (!FPrinter) {
        FPageWidth = NoPrinterWidth;
        FPageHeight = NoPrinterHeight;
        return;
    }
    // PrintEx sets the orientation before the document starts, and Draw passes through here for
    // each page, so the layout is left alone during printing. With orDefault the printer stays
    // turned the way it last was.
    if (FOrientation != orDefault && !FPrinting)
        FPrinter->setPageOrientation(FOrientation == orPortrait ? QPageLayout::Portrait
                                                                : QPageLayout::Landscape);
    // A custom size is kept. Otherwise the sheet is read from the printer: 2480 pixels at 300 dpi
    // become 209.97 mm. Each side is its own full range, so in percents the page measures 100 by
    // 100.
    if (FPageMode == pmDefault) {
        const int W = PhysicalPageWidth();
        const int H = PhysicalPageHeight();
        FPageWidth = ConvertUnits(W, unPixels, FPageUnits, dirHorizontal, W);
        FPageHeight = ConvertUnits(H, unPixels, FPageUnits, dirVertical, H);
    }
}

int TCustomPrintJob::SheetPixelWidth()
{
    // This is the way back from ResetToDefaultPage: 209.97 mm at 300 dpi is 2479.96 pixels, which
    // rounds to the original 2480.
    return trv::RoundToInt(
        ConvertUnits(FPageWidth, FPageUnits, unPixels, dirHorizontal, PhysicalPageWidth()));
}

int TCustomPrintJob::SheetPixelHeight()
{
    return trv::RoundToInt(
        ConvertUnits(FPageHeight, FPageUnits, unPixels, dirVertical, PhysicalPageHeight()));
}

trv::TRect TCustomPrintJob::GetSheetRect()
{
    if (!FPrinter) {
        FPageWidth = NoPrinterWidth;
        FPageHeight = NoPrinterHeight;
        return trv::TRect{0, 0, NoPrinterWidth, NoPrinterHeight};
    }
    // Right and Bottom lie one past the last pixel, so their difference from Left and Top is the
    // size.
    return trv::TRect{0, 0, SheetPixelWidth(), SheetPixelHeight()};
}

trv::TRect TCustomPrintJob::GetPrintableRect()
{
    if (!FPrinter)
        return GetSheetRect();
    // Only the size is passed on, with the corner moved to 0, 0. Where the area lies on the sheet
    // is given by PhysicalOffsetX and PhysicalOffsetY.
    const QRect Paint = PaintRect(*FPrinter);
    return trv::TRect{0, 0, Paint.width(), Paint.height()};
}

trv::TRect TCustomPrintJob::GetMarginRect()
{
    trv::TRect R = GetSheetRect();
    if (FOptions.Contains(joMargins)) {
        // Both sizes are taken before any side moves, so percent margins refer to the whole sheet.
        // On a sheet 2000 pixels wide, 10 percent left and right give Left 200 and Right 1800.
        const double W = R.Right - R.Left;
        const double H = R.Bottom - R.Top;
        R.Left += trv::RoundToInt(PixelsOf(FMargins.Left, FMarginsUnits, dirHorizontal, W));
        R.Top += trv::RoundToInt(PixelsOf(FMargins.Top, FMarginsUnits, dirVertical, H));
        R.Right -= trv::RoundToInt(PixelsOf(FMargins.Right, FMarginsUnits, dirHorizontal, W));
        R.Bottom -= trv::RoundToInt(PixelsOf(FMargins.Bottom, FMarginsUnits, dirVertical, H));
    }
    return R;
}

trv::TRect TCustomPrintJob::GetHeaderRect()
{
    if (!FOptions.Contains(joHeader))
        return trv::TRect{};
    trv::TRect R = GetMarginRect();
    // The header takes its height from the top of the margin rectangle, and percents refer to that
    // rectangle's height, not to the sheet's.
    R.Bottom = R.Top + trv::RoundToInt(PixelsOf(FHeader, FHeaderUnits, dirVertical, R.Bottom - R.Top));
    return R;
}

trv::TRect TCustomPrintJob::GetFooterRect()
{
    if (!FOptions.Contains(joFooter))
        return trv::TRect{};
    trv::TRect R = GetMarginRect();
    // The footer grows upwards from the bottom margin, with percents again taken of the margin
    // rectangle.
    R.Top = R.Bottom - trv::RoundToInt(PixelsOf(FFooter, FFooterUnits, dirVertical, R.Bottom - R.Top));
    return R;
}

trv::TRect TCustomPrintJob::GetPageRect()
{
    trv::TRect R = GetMarginRect();
    // The height is taken before the header is cut off, as GetHeaderRect and GetFooterRect do, so
    // the three areas meet exactly. Of 2400 pixels, a 10 percent header takes 240 and a 5 percent
    // footer 120, which leaves 2040 for the page.
    const double H = R.Bottom - R.Top;
    if (FOptions.Contains(joHeader))
        R.Top += trv::RoundToInt(PixelsOf(FHeader, FHeaderUnits, dirVertical, H));
    if (FOptions.Contains(joFooter))
        R.Bottom -= trv::RoundToInt(PixelsOf(FFooter, FFooterUnits, dirVertical, H));
    return R;
}

// ---------------------------------------------------------------------------
// Drawing

TCustomPrintJob* TCustomPrintJob::ActiveInstance(int)
{
    return this;
}

int TCustomPrintJob::FontPixels(double Points) const
{
    // A point is 1/72 inch: 10 points at 300 dpi are 41.67 pixels, rounded to 42. The result is at
    // least 1 because QFont accepts no pixel size of zero.
    return std::max(trv::RoundToInt(Points * DPIY() / 72.0), 1);
}

void TCustomPrintJob::InitDraw(QPainter& TheCanvas, TDrawTarget Target)
{
    // Font sizes follow the printer's resolution on every target, so a
    // preview shows the page as it prints.
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(FontPixels(10));
    TheCanvas.setFont(Font);
    // Width 0 makes a cosmetic pen, which stays one pixel wide under any scaling of the painter.
    TheCanvas.setPen(QPen(Qt::black, 0, Qt::SolidLine));
    TheCanvas.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    TheCanvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const trv::TRect Sheet = GetSheetRect();
    QPoint Origin;
    // Unless the printer uses the full page, the painter starts at the corner of the printable
    // area, so the corner of the sheet lies at negative coordinates.
    if (Target == dtPrint && FPrinter && !FPrinter->fullPage())
        Origin = QPoint(-PhysicalOffsetX(), -PhysicalOffsetY());
    // A QRect made of two points includes the second one, hence the 1 taken off the exclusive
    // right and bottom edges.
    TheCanvas.fillRect(
        QRect(QPoint(Sheet.Left, Sheet.Top), QPoint(Sheet.Right - 1, Sheet.Bottom - 1)).translated(Origin),
        Qt::white);
    // The host is called after the defaults are set, so its own font, pen or brush stays in force
    // for the drawing that follows.
    if (OnInitDraw)
        OnInitDraw(this, TheCanvas, Target);
}

void TCustomPrintJob::Draw(QPainter& TheCanvas, int PageIndex, TDrawTarget Target)
{
    if (DrawLocked())
        return;
    // The page is read from the printer again because its setup may have changed since the last
    // refresh; the areas below depend on it.
    ResetToDefaultPage();
    InitDraw(TheCanvas, Target);
    struct Area
    {
        TDrawArea Kind;
        trv::TRect Rect;
    };
    std::vector<Area> Areas{{daPage, GetPageRect()}};
    if (FOptions.Contains(joHeader))
        Areas.push_back({daHeader, GetHeaderRect()});
    if (FOptions.Contains(joFooter))
        Areas.push_back({daFooter, GetFooterRect()});
    for (Area& A : Areas) {
        if (Target == dtPrint && FPrinter && !FPrinter->fullPage()) {
            // The printer's origin is the corner of its printable area.
            A.Rect.Left -= PhysicalOffsetX();
            A.Rect.Right -= PhysicalOffsetX();
            A.Rect.Top -= PhysicalOffsetY();
            A.Rect.Bottom -= PhysicalOffsetY();
        }
        if (FRelativeCoords) {
            TheCanvas.save();
            // With relative coordinates the handler always sees its area starting at 0, 0, and the
            // painter's shift puts it in place.
            TheCanvas.translate(A.Rect.Left, A.Rect.Top);
            const trv::TRect Local{0, 0, A.Rect.Right - A.Rect.Left, A.Rect.Bottom - A.Rect.Top};
            try {
                DrawArea(TheCanvas, PageIndex, Local, A.Kind, Target);
            } catch (...) {
                // The painter belongs to the caller, so its saved state is taken back even when
                // the handler throws.
                TheCanvas.restore();
                throw;
            }
            TheCanvas.restore();
        } else
            DrawArea(TheCanvas, PageIndex, A.Rect, A.Kind, Target);
    }
}

void TCustomPrintJob::DrawArea(QPainter& TheCanvas, int PageIndex, const trv::TRect& TheRect, TDrawArea Area,
                               TDrawTarget Target)
{
    if (OnDraw)
        OnDraw(this, TheCanvas, PageIndex, TheRect, Area, Target);
}

void TCustomPrintJob::PaintTo(QPainter& TheCanvas, int PageIndex)
{
    Draw(TheCanvas, PageIndex, dtExternal);
}

// ---------------------------------------------------------------------------
// Events

void TCustomPrintJob::PrinterSetupChange()
{
    if (OnPrinterSetupChange)
        OnPrinterSetupChange(this);
}

bool TCustomPrintJob::AllowPrint()
{
    // Without a handler printing is allowed; a handler can refuse by clearing the flag.
    bool Allow = true;
    if (OnAllowPrint)
        OnAllowPrint(this, Allow);
    return Allow;
}

void TCustomPrintJob::StartPrint()
{
    if (OnStartPrint)
        OnStartPrint(this);
}

void TCustomPrintJob::EndPrint()
{
    if (OnEndPrint)
        OnEndPrint(this);
}

void TCustomPrintJob::PrintProgress(int CurPage, int MinPage, int MaxPage)
{
    if (OnPrintProgress)
        OnPrintProgress(this, CurPage, MinPage, MaxPage);
}

void TCustomPrintJob::StartPrintPage(int PageIndex)
{
    if (OnStartPrintPage)
        OnStartPrintPage(this, PageIndex);
}

void TCustomPrintJob::EndPrintPage(int PageIndex)
{
    if (OnEndPrintPage)
        OnEndPrintPage(this, PageIndex);
}

// ---------------------------------------------------------------------------
// Printing

void TCustomPrintJob::Abort()
{
    // This only records the request. PrintEx looks at it before each page, so a page being drawn
    // is still finished.
    FAbortRequest = true;
}

// Prints StartPage to EndPage inclusive, as one document or, with pmMultiDoc, as one document per
// page. An abort closes the document with the pages drawn so far and still reaches EndPrint,
// whereas an exception leaves without it.
void TCustomPrintJob::PrintEx(int StartPage, int EndPage, TPrintModes PrintMode)
{
    if (!AllowPrint())
        return;
    if (!FPrinter)
        throw EPrintJobException(QStringLiteral("There is no printer to print \"") + FTitle +
                                 QStringLiteral("\" on"));
    // The pages drawn at the printer's resolution are one-off: given back
    // once the painter and the document have gone.
    const trv::TReleaseFreeMemoryOnExit release;
    // Requests left from earlier are dropped before StartPrint, so an Abort called in the
    // OnStartPrint handler still stops this print ahead of its first page.
    FAbortRequest = false;
    if (FOrientation != orDefault)
        FPrinter->setPageOrientation(FOrientation == orPortrait ? QPageLayout::Portrait
                                                                : QPageLayout::Landscape);
    FPrinter->setDocName(FTitle);
    StartPrint();

    std::vector<int> Pages;
    for (int Page = StartPage; Page <= EndPage; ++Page)
        Pages.push_back(Page);
    // The order is settled in the list beforehand, so the loop below is the same both ways: pages
    // 2 to 4 are drawn as 4, 3, 2.
    if (PrintMode.Contains(pmReverse))
        std::reverse(Pages.begin(), Pages.end());
    const bool MultiDoc = PrintMode.Contains(pmMultiDoc);
    // A PDF printer writes one file per document: number them so that the
    // documents of a multi-document print do not overwrite each other.
    const QString OutputFile = FPrinter->outputFileName();
    const bool ToPdf = FPrinter->outputFormat() == QPrinter::PdfFormat && !OutputFile.isEmpty();
    const bool NumberFiles = MultiDoc && ToPdf;
    // A file nobody named replaces nothing: each print takes a free name.
    const bool OwnFile = ToPdf && !FDocumentsPdf.isEmpty() && OutputFile == FDocumentsPdf;
    // The callback lists the files a candidate name leads to. A numbered print under "Print.pdf"
    // writes "Print-1.pdf", "Print-2.pdf" and so on, and never the plain name.
    const QString PrintFile =
        OwnFile
            ? StandInPdfFile(OutputFile,
                             [&](const QString& Name) { return PdfOutputFiles(Name, Pages, NumberFiles); })
            : OutputFile;
    if (OwnFile)
        FPrinter->setOutputFileName(PrintFile);
    // Only in these cases does the printer's file name change. Both ways out put OutputFile back,
    // since the next print recognises the job's own file by comparing that name with
    // FDocumentsPdf.
    const bool Restore = OwnFile || NumberFiles;
    QStringList Written;

    QPainter Canvas;
    // Each PDF document is written whole or not at all: an earlier file of
    // its name stays as it was when the disk refuses it.
    std::optional<TPdfFileReplacer> Pdf;
    auto Begin = [&] {
        Pdf.emplace(*FPrinter);
        // Begin is called inside the try block below, so a failed start also goes through the
        // clean-up there.
        if (!Canvas.begin(FPrinter.get()))
            throw EPrintJobException(QStringLiteral("The printer could not start the document \"") + FTitle +
                                     QStringLiteral("\"") +
                                     (Pdf->FileName().isEmpty()
                                          ? QString()
                                          : QStringLiteral(" (") + Pdf->FileName() + QStringLiteral(")")));
    };
    auto End = [&] {
        // Ending the painter completes the PDF, so it has to come before Commit. The name is noted
        // before the replacer is destroyed.
        Canvas.end();
        Pdf->Commit();
        if (ToPdf)
            Written << Pdf->FileName();
        Pdf.reset();
    };
    // While this is set, ResetToDefaultPage does not touch the printer's orientation.
    FPrinting = true;
    try {
        if (!MultiDoc)
            Begin();
        int Done = 0;
        for (size_t i = 0; i < Pages.size(); ++i) {
            if (FAbortRequest) {
                FAbortRequest = false;
                break;
            }
            const int Page = Pages[i];
            if (MultiDoc) {
                // The name must be in place before Begin, which opens the document under it.
                if (NumberFiles)
                    FPrinter->setOutputFileName(PdfNumberedFile(PrintFile, Page));
                Begin();
            }
            StartPrintPage(Page);
            Draw(Canvas, Page, dtPrint);
            EndPrintPage(Page);
            // A new page is started only between two pages, so three pages need two calls and no
            // empty fourth sheet follows.
            if (MultiDoc)
                End();
            else if (i + 1 < Pages.size() && !FAbortRequest)
                FPrinter->newPage(); // no blank sheet after an abort request
            // Progress counts finished pages and not page numbers: printing pages 5 to 7 reports
            // 1, 2 and 3 of 3.
            PrintProgress(++Done, 1, static_cast<int>(Pages.size()));
            // Pending events are handled after each page, which lets a click on a cancel button
            // reach Abort. Other handlers can run here too, in the middle of a print.
            QCoreApplication::processEvents();
        }
        // A single document is still open at this point, also after an abort; with pmMultiDoc each
        // document was closed in the loop.
        if (Canvas.isActive())
            End();
    } catch (...) {
        if (Canvas.isActive())
            Canvas.end();
        // The replacer goes without Commit, so a document broken off by an exception is not put in
        // place of an earlier file.
        Pdf.reset();
        FPrinting = false;
        if (Restore)
            FPrinter->setOutputFileName(OutputFile);
        throw;
    }
    FPrinting = false;
    if (Restore)
        FPrinter->setOutputFileName(OutputFile);
    EndPrint();
    // Only a name the job picked itself needs announcing, and only if a document was really
    // completed.
    if (OwnFile && !Written.isEmpty())
        TellPdfSaved(Written);
}

void TCustomPrintJob::Print()
{
    PrintEx(1, FPageCount, FMultiDoc ? TPrintModes{pmMultiDoc} : TPrintModes{});
}

void TCustomPrintJob::PrintDialog()
{
    if (!FPrinter)
        return;
    // The dialog offers a file that replaces nothing; the name it accepts
    // (after asking before replacing a file) is the user's.
    const bool OwnFile = !FDocumentsPdf.isEmpty() && FPrinter->outputFileName() == FDocumentsPdf;
    if (OwnFile)
        FPrinter->setOutputFileName(StandInPdfFile(FDocumentsPdf));
    QPrintDialog Dialog(FPrinter.get());
    Dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    Dialog.setMinMax(1, FPageCount);
    Dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (trv::TModalDialog::Exec(Dialog) != QDialog::Accepted) {
        // A cancelled dialog must leave the job's own name on the printer, or later prints would
        // not recognise it as theirs.
        if (OwnFile)
            FPrinter->setOutputFileName(FDocumentsPdf);
        return;
    }
    // From here on PrintEx takes the accepted name as it is and looks for no free one.
    FDocumentsPdf.clear();
    Update();
    FAbortRequest = false;
    FPrinter->setDocName(FTitle);
    Update();
    PrinterSetupChange();
    int From = 1;
    int To = FPageCount;
    // QPrinter reports page 0 when no range was set; the whole job is printed then. A range is cut
    // to the pages that exist, so 3 to 99 of a 10-page job prints 3 to 10.
    if (Dialog.printRange() == QAbstractPrintDialog::PageRange && FPrinter->fromPage() > 0) {
        From = std::max(FPrinter->fromPage(), 1);
        To = std::min(FPrinter->toPage(), FPageCount);
    }
    PrintEx(From, To, FMultiDoc ? TPrintModes{pmMultiDoc} : TPrintModes{});
}

void TCustomPrintJob::PrinterSetupDialog()
{
    if (!FPrinter)
        return;
    QPageSetupDialog Dialog(FPrinter.get());
    if (trv::TModalDialog::Exec(Dialog) != QDialog::Accepted)
        return;
    Update();
    PrinterSetupChange();
    Update();
}

// ---------------------------------------------------------------------------
// Refresh and margins

void TCustomPrintJob::Update()
{
    ApplyUpdates();
}

void TCustomPrintJob::ApplyUpdates()
{
    // A refresh asked for while updates are locked, or without a valid printer, ends here before
    // anyone is notified.
    if (UpdateLocked() || !PrinterOK() || FUpdating)
        return;
    FUpdating = true; // dependent jobs may list each other
    try {
        // The page size comes first because the margin check measures against it, and dependents
        // are told last so that they read settled values.
        ResetToDefaultPage();
        CheckMargins();
        // Copies of both lists are walked, here and for the controls, because a callback may add
        // or remove entries.
        if (!UpdateJobsLocked())
            for (TCustomPrintJob* Job : std::vector<TCustomPrintJob*>(FJobs)) {
                try {
                    Job->Update();
                } catch (...) {
                    // One dependent's trouble does not stop the refresh.
                }
            }
        if (!UpdateControlsLocked())
            for (IPrintJobControl* Control : std::vector<IPrintJobControl*>(FControls)) {
                try {
                    Control->PrintJobUpdate();
                } catch (...) {
                    // As above.
                }
            }
    } catch (...) {
        // CheckMargins throws in meException mode. If the flag stayed set, every later refresh
        // would return at once.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // The flag is already down, so a handler that changes a property starts another full refresh
    // and is entered again; its changes must come to rest.
    if (OnUpdate)
        OnUpdate(this);
}

void TCustomPrintJob::CheckMargins()
{
    // Margins that are not in use cannot lie outside the printable area:
    // without joMargins the margin rectangle is the whole sheet, and fixing
    // would overwrite margins the host has set for later.
    if (FMarginsError == meNone || !FPrinter || !FOptions.Contains(joMargins))
        return;
    // Both rectangles are in pixels from the corner of the sheet, so they can be compared
    // directly.
    const trv::TRect M = GetMarginRect();
    const QRect Paint = PaintRect(*FPrinter);
    const int Left = Paint.left();
    const int Top = Paint.top();
    // QRect's own right() is the last pixel inside, one less than the exclusive edge that the
    // margin rectangle uses, so the edge is built from left and width. The same goes for the
    // bottom.
    const int Right = Paint.left() + Paint.width();
    const int Bottom = Paint.top() + Paint.height();
    if (M.Left >= Left && M.Top >= Top && M.Right <= Right && M.Bottom <= Bottom)
        return;
    // Answering no keeps the margins as they are, and the question returns with the next refresh
    // that finds them outside. The meAutoFix mode goes straight on to the correction.
    if (FMarginsError == meMessageBox) {
        const uint32_t Answer = trv::TMsgBox::Show(
            MarginsOutside + QStringLiteral("\nDo you want to fix them?"),
            QCoreApplication::applicationName(), trv::MB_YESNO | trv::MB_ICONWARNING, nullptr);
        if (!trv::ClickedYes(Answer))
            return;
    } else if (FMarginsError == meException)
        throw EPrintJobException(MarginsOutside);
    const double SheetW = PhysicalPageWidth();
    const double SheetH = PhysicalPageHeight();
    // Only the sides that lie outside are replaced. With a printable area starting at pixel 50 and
    // 300 dpi, a smaller left margin in millimeters becomes 4.23.
    TMargins Fixed = FMargins;
    if (M.Left < Left)
        Fixed.Left = ConvertUnits(Left, unPixels, FMarginsUnits, dirHorizontal, SheetW);
    if (M.Top < Top)
        Fixed.Top = ConvertUnits(Top, unPixels, FMarginsUnits, dirVertical, SheetH);
    // The right margin is measured from the far edge: a sheet of 2480 pixels printable up to 2430
    // needs 50. The bottom works alike.
    if (M.Right > Right)
        Fixed.Right = ConvertUnits(SheetW - Right, unPixels, FMarginsUnits, dirHorizontal, SheetW);
    if (M.Bottom > Bottom)
        Fixed.Bottom = ConvertUnits(SheetH - Bottom, unPixels, FMarginsUnits, dirVertical, SheetH);
    // The field is assigned directly, since SetMargins would start another update from within this
    // one.
    FMargins = Fixed;
}

// ---------------------------------------------------------------------------
// Notification lists

void TCustomPrintJob::AddControlNotification(IPrintJobControl* AControl)
{
    AddOnce(FControls, AControl);
}

void TCustomPrintJob::DeleteControlNotification(IPrintJobControl* AControl)
{
    RemoveAll(FControls, AControl);
}

void TCustomPrintJob::AddPrintJobNotification(TCustomPrintJob* APrintJob)
{
    // A job that listed itself would only call itself during its own refresh.
    if (!APrintJob || APrintJob == this)
        return;
    AddOnce(FJobs, APrintJob);
    // The other job notes who lists it, so that its destructor can take itself off this job's
    // list.
    AddOnce(APrintJob->FReferrers, this);
}

void TCustomPrintJob::DeletePrintJobNotification(TCustomPrintJob* APrintJob)
{
    RemoveAll(FJobs, APrintJob);
    if (APrintJob)
        RemoveAll(APrintJob->FReferrers, this);
}

// ---------------------------------------------------------------------------
// Drawing helpers

namespace {

QRect ToQRect(const trv::TRect& R)
{
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

} // namespace

void TCustomPrintJob::DrawBitmap(QPainter& TheCanvas, const trv::TRect& TheRect, const QImage& Bitmap,
                                 TDrawTarget)
{
    // The image is stretched to fill the rectangle whatever its proportions; StretchBitmap is the
    // one that can keep them.
    if (!Bitmap.isNull())
        TheCanvas.drawImage(ToQRect(TheRect), Bitmap);
}

// Works out where the bitmap lands without painting, so that callers can learn the place
// beforehand. A null bitmap gives an empty rectangle, and smStretch takes the whole box regardless
// of alignment.
QRect TCustomPrintJob::StretchedBitmapRect(const trv::TRect& TheRect, const QImage& Bitmap,
                                           TStretchMode StretchMode, TAlignHorizontal AlignHorizontal,
                                           TAlignVertical AlignVertical) const
{
    const QRect Box = ToQRect(TheRect);
    if (Bitmap.isNull())
        return QRect();
    if (StretchMode == smStretch)
        return Box;
    int W = 0, H = 0;
    if (StretchMode == smFit) {
        // The full width is tried first, and the height decides if that comes out too tall. A 400
        // by 300 bitmap in a box of 200 by 100 would be 150 high, so it becomes 133 by 100.
        W = Box.width();
        H = Bitmap.height() * Box.width() / Bitmap.width();
        if (H > Box.height()) {
            H = Box.height();
            W = Bitmap.width() * Box.height() / Bitmap.height();
        }
    } else {
        // QImage gives dots per meter, and 0.0254 turns that into dots per inch: 3780 becomes 96.
        // An image without a resolution counts as 96 dpi.
        const int BitmapDpiX = trv::RoundToInt(Bitmap.dotsPerMeterX() * 0.0254) > 0
                                   ? trv::RoundToInt(Bitmap.dotsPerMeterX() * 0.0254)
                                   : 96;
        const int BitmapDpiY = trv::RoundToInt(Bitmap.dotsPerMeterY() * 0.0254) > 0
                                   ? trv::RoundToInt(Bitmap.dotsPerMeterY() * 0.0254)
                                   : 96;
        int Num = 1, Den = 1;
        switch (StretchMode) {
        case sm50:
            Den = 2;
            break;
        case sm75:
            Num = 2;
            Den = 3;
            break;
        case sm125:
            Num = 5;
            Den = 4;
            break;
        case sm150:
            Num = 3;
            Den = 2;
            break;
        case sm175:
            Num = 7;
            Den = 4;
            break;
        case sm200:
            Num = 2;
            break;
        default:
            break;
        }
        // The bitmap keeps its physical size, times the fraction. At 96 dpi, 960 pixels are 10
        // inches, which is 6000 pixels on a 600 dpi printer and 3000 with sm50. Multiplying before
        // dividing keeps the integer arithmetic from losing precision.
        W = Bitmap.width() * DPIX() / BitmapDpiX * Num / Den;
        H = Bitmap.height() * DPIY() / BitmapDpiY * Num / Den;
    }
    int X = Box.left();
    // A bitmap larger than the box gets a negative difference here: centred, it sticks out on both
    // sides, and aligned right, on the left. Nothing in this class clips it.
    if (AlignHorizontal == ahCenter)
        X = Box.left() + (Box.width() - W) / 2;
    else if (AlignHorizontal == ahRight)
        X = Box.left() + Box.width() - W;
    int Y = Box.top();
    if (AlignVertical == avCenter)
        Y = Box.top() + (Box.height() - H) / 2;
    else if (AlignVertical == avBottom)
        Y = Box.top() + Box.height() - H;
    return QRect(X, Y, W, H);
}

void TCustomPrintJob::StretchBitmap(QPainter& TheCanvas, const trv::TRect& TheRect, const QImage& Bitmap,
                                    TStretchMode StretchMode, TAlignHorizontal AlignHorizontal,
                                    TAlignVertical AlignVertical, TDrawTarget)
{
    const QRect Target = StretchedBitmapRect(TheRect, Bitmap, StretchMode, AlignHorizontal, AlignVertical);
    // The rectangle is empty for a null bitmap and for one scaled down to nothing.
    if (!Target.isEmpty())
        TheCanvas.drawImage(Target, Bitmap);
}

void TCustomPrintJob::DrawTabbedText(QPainter& TheCanvas, int X, int Y, const QString& S)
{
    const QFontMetrics Metrics(TheCanvas.font());
    // Tab stops stand eight average characters apart. The minimum of 1 keeps the division below
    // from dividing by zero.
    const int Tab = std::max(8 * Metrics.averageCharWidth(), 1);
    int Pos = X;
    const QStringList Parts = S.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < Parts.size(); ++i) {
        // QPainter places text by its baseline, so adding the ascent makes Y the top of the line.
        TheCanvas.drawText(Pos, Y + Metrics.ascent(), Parts[i]);
        Pos += Metrics.horizontalAdvance(Parts[i]);
        // The next stop always lies beyond the text, counted from X. With X 100 and stops every 80
        // pixels, text ending at 130 continues at 180, and text ending exactly at 180 continues at
        // 260.
        if (i + 1 < Parts.size())
            Pos = X + ((Pos - X) / Tab + 1) * Tab;
    }
}

} // namespace trw
