/*
 * Checks print jobs from their page geometry to the finished PDF. The fixture gives each test a
 * job that prints to a PDF in a temporary folder; tests set units, margins, header, footer and
 * options, then compare rectangles, or print and read the file back as text and as low-resolution
 * images. Handlers on the job record the order of events and draw recognisable pages. Message
 * boxes and dialogs go to lambdas held by scope objects, so nothing waits for a user. Other tests
 * cover the choice of PDF names in the documents folder, notifications between jobs and controls,
 * and the memory given back after a print.
 */
#include "PSJob.h"
#include "PSPreview.h"
#include "PSToolbar.h"

#include "ProgramHeap.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace trw;
using trwtest::PdfPages;
using trwtest::PdfText;

namespace {

// TRect holds edges with Right and Bottom outside the area, while QRect takes a width and height.
// {0, 0, 100, 50} becomes a QRect 100 wide whose right() is 99, so QRect's own edge functions
// should not be compared with a TRect.
QRect ToQRect(const trv::TRect& R)
{
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// Job is declared after Folder and so is destroyed first: the printer is let go before the
// temporary folder is removed.
class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // place for its PDF.
        ASSERT_TRUE(Folder.isValid());
        Pdf = Folder.filePath("job.pdf");
        Job.SetPrinter(trwtest::A4PdfPrinter(Pdf));
    }
    QTemporaryDir Folder;
    QString Pdf;
    TPrintJob Job;
};

} // namespace

TEST(PrintJobNoPrinterTest, FallsBackToAFixedSheet)
{
    TPrintJob Job;
    int Updates = 0;
    Job.OnUpdate = [&](TCustomPrintJob*) { ++Updates; };
    // Taking the printer away leaves a 300 dpi sheet of 2000 by 3000 pixels, so layout code still
    // gets usable numbers. Update then raises nothing, and only printing is refused with an
    // exception.
    Job.SetPrinter(nullptr);
    EXPECT_FALSE(Job.PrinterOK());
    EXPECT_EQ(Job.DPIX(), 300);
    EXPECT_EQ(Job.DPIY(), 300);
    EXPECT_EQ(Job.GetSheetRect(), (trv::TRect{0, 0, 2000, 3000}));
    EXPECT_EQ(Job.GetPrintableRect(), (trv::TRect{0, 0, 2000, 3000}));
    Job.Update();
    EXPECT_EQ(Updates, 0);
    EXPECT_THROW(Job.Print(), EPrintJobException);
}

TEST(PrintJobNoPrinterTest, AFreshJobAlwaysHasADevice)
{
    TPrintJob Job;
    ASSERT_NE(Job.Printer(), nullptr);
    EXPECT_TRUE(Job.PrinterOK());
    EXPECT_EQ(Job.MarginsError(), meAutoFix);
    EXPECT_EQ(Job.PageCount(), 1);
}

TEST_F(PrintJobTest, PageCountAndLocksStayInRange)
{
    // Zero and negative counts become 1, so a job has at least one page.
    for (const int Value : {0, -3}) {
        Job.SetPageCount(Value);
        EXPECT_EQ(Job.PageCount(), 1) << Value;
    }
    Job.SetPageCount(7);
    EXPECT_EQ(Job.PageCount(), 7);
    Job.LockUpdate();
    Job.UnlockUpdate();
    // One unlock more than there were locks. The count must stop at zero: if it went to -1, the
    // next LockUpdate would bring it to 0 and the job would not be locked.
    Job.UnlockUpdate();
    EXPECT_FALSE(Job.UpdateLocked());
    Job.LockUpdate();
    EXPECT_TRUE(Job.UpdateLocked());
    // The same for the draw lock, this time with an unlock before any lock.
    Job.UnlockDraw();
    Job.LockDraw();
    EXPECT_TRUE(Job.DrawLocked());
    Job.UnlockDraw();
    EXPECT_FALSE(Job.DrawLocked());
}

TEST_F(PrintJobTest, UnitConversions)
{
    // Range is the length that stands for 100 percent and matters only when percents are
    // converted; the other rows pass 0. Results are rounded by target unit: two decimals for
    // millimetres, three for inches, whole numbers for pixels. So 10 mm, which is 0.3937 inches,
    // gives 0.394.
    struct Case
    {
        double Source;
        TUnits From, To;
        double Range;
        double Expected;
    } Cases[] = {
        {1, unInches, unMillimeters, 0, 25.4},
        {10, unMillimeters, unInches, 0, 0.394},
        {12.3456, unMillimeters, unMillimeters, 0, 12.35},
        {300, unPixels, unInches, 0, 1},
        {25.4, unMillimeters, unPixels, 0, 300},
        {50, unPercents, unPixels, 2000, 1000},
        {600, unPixels, unPercents, 2400, 25},
        {600, unPixels, unPercents, 0, 0}, // no range: no division by zero
        {1.0 / 3, unInches, unInches, 0, 0.333},
        {100.5, unPixels, unPixels, 0, 100}, // halves to even
    };
    for (const Case& C : Cases)
        EXPECT_DOUBLE_EQ(Job.ConvertUnits(C.Source, C.From, C.To, dirHorizontal, C.Range), C.Expected)
            << C.Source << " " << C.From << "->" << C.To;
    EXPECT_DOUBLE_EQ(TCustomPrintJob::InchToMm(2), 50.8);
    EXPECT_DOUBLE_EQ(Job.MmToPix(25.4, dirVertical), 300);
}

TEST_F(PrintJobTest, RectanglesOfSheetMarginsHeaderAndFooter)
{
    // The A4 sheet at 300 dpi as the printer lays it out, printable from
    // about 10 mm in.
    const QPageLayout Layout = Job.Printer()->pageLayout();
    const QRect Full = Layout.fullRectPixels(300);
    const QRect Paint = Layout.paintRectPixels(300);
    const int W = Full.width(), H = Full.height();
    // A4 is 210 by 297 mm: 210 / 25.4 * 300 = 2480.3 and 297 / 25.4 * 300 = 3507.9. One pixel of
    // slack leaves the rounding to Qt.
    EXPECT_NEAR(W, 2480, 1);
    EXPECT_NEAR(H, 3508, 1);
    EXPECT_EQ(Job.PhysicalPageWidth(), W);
    EXPECT_EQ(Job.PhysicalOffsetX(), Paint.left());
    EXPECT_DOUBLE_EQ(Job.PageWidth(), W);
    EXPECT_EQ(Job.GetSheetRect(), (trv::TRect{0, 0, W, H}));
    // The printable rectangle starts at 0, 0 and has only the size of the paint area; its place on
    // the sheet is told separately by PhysicalOffsetX.
    EXPECT_EQ(Job.GetPrintableRect(), (trv::TRect{0, 0, Paint.width(), Paint.height()}));
    // With no options set, the header is empty and the margins take nothing off the sheet.
    EXPECT_EQ(Job.GetHeaderRect(), trv::TRect{});
    EXPECT_EQ(Job.GetMarginRect(), Job.GetSheetRect());

    Job.SetMarginsUnits(unMillimeters);
    Job.SetMargins(TMargins{20, 25.4, 20, 30});
    Job.SetHeaderUnits(unMillimeters);
    Job.SetHeader(10);
    Job.SetFooterUnits(unPercents);
    Job.SetFooter(10);
    Job.SetOptions({joMargins, joHeader, joFooter});
    // The margins lie further in than the 10 mm or so that the printer cannot reach, so the
    // default meAutoFix leaves them alone.
    EXPECT_EQ(Job.Margins(), (TMargins{20, 25.4, 20, 30})); // inside: kept
    // 20 / 25.4 * 300 = 236.2, so 236. In the same way 25.4 mm is 300 pixels, the 30 mm bottom
    // margin is 354 and the 10 mm header is 118.
    const int M20 = 236;                                    // 20 mm at 300 dpi
    const trv::TRect Margin{M20, 300, W - M20, H - 354};
    EXPECT_EQ(Job.GetMarginRect(), Margin);
    EXPECT_EQ(Job.GetHeaderRect(), (trv::TRect{M20, 300, W - M20, 300 + 118}));
    // The percentage is taken of the height between the margins, not of the sheet: for H = 3508
    // that is 3508 - 354 - 300 = 2854, and a tenth of it rounds to 285.
    const int Footer = static_cast<int>(std::nearbyint((Margin.Bottom - Margin.Top) / 10.0));
    EXPECT_EQ(Job.GetFooterRect(), (trv::TRect{M20, Margin.Bottom - Footer, W - M20, Margin.Bottom}));
    // The page area is what is left between the bottom of the header and the top of the footer.
    EXPECT_EQ(Job.GetPageRect(), (trv::TRect{M20, 300 + 118, W - M20, Margin.Bottom - Footer}));

    // A custom page in millimetres: the default page is read in the new
    // units, then the custom size is taken.
    Job.SetPageWidth(100); // ignored while the page comes from the printer
    EXPECT_DOUBLE_EQ(Job.PageWidth(), W);
    // The units come before the mode, because switching to pmCustom takes over the sheet's size in
    // the units set at that moment.
    Job.SetPageUnits(unMillimeters);
    Job.SetPageMode(pmCustom);
    // For W = 2480 this is 209.97 and not 210: the size is worked out from whole pixels and then
    // rounded to hundredths.
    EXPECT_DOUBLE_EQ(Job.PageWidth(), std::nearbyint(W * 2540.0 / 300) / 100); // the sheet, from its pixels
    Job.SetPageWidth(100);
    Job.SetPageHeight(50.8);
    // 100 mm is 1181.1 pixels and 50.8 mm is exactly 600.
    EXPECT_EQ(Job.GetSheetRect(), (trv::TRect{0, 0, 1181, 600}));
}

TEST_F(PrintJobTest, MarginsOutsideThePrintableAreaAreCheckedByPolicy)
{
    Job.SetMarginsUnits(unMillimeters);
    Job.SetOptions({joMargins});
    QStringList Boxes;
    // Captured by reference, so changing it later changes the answer given to the next box.
    uint32_t Answer = trv::IDNO;
    trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
        Boxes << R.Text;
        return Answer;
    });

    Job.SetMarginsError(meNone);
    // With meNone the 5 mm left margin goes in unchecked. Switching the policy afterwards checks
    // the margins already set, which is why exactly one box appears without another SetMargins.
    Job.SetMargins(TMargins{5, 20, 20, 20});
    Job.SetMarginsError(meMessageBox);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(
        Boxes[0],
        "One or more margins are set outside the printable area of the page.\nDo you want to fix them?");
    EXPECT_DOUBLE_EQ(Job.Margins().Left, 5); // No leaves them

    // Yes: the offending margin becomes the unprintable edge, in millimetres.
    const double Edge = std::nearbyint(Job.PhysicalOffsetX() * 2540.0 / 300) / 100;
    Answer = trv::IDYES;
    // Update checks the margins again under the current policy. Only the left one is outside, so
    // the top keeps its 20.
    Job.Update();
    EXPECT_DOUBLE_EQ(Job.Margins().Left, Edge);
    EXPECT_DOUBLE_EQ(Job.Margins().Top, 20);

    Job.SetMarginsError(meException);
    try {
        // Reaching the next line means that nothing was thrown, so it reports a failure itself.
        Job.SetMargins(TMargins{20, 20, 20, 2});
        ADD_FAILURE() << "no exception";
    } catch (const EPrintJobException& E) {
        EXPECT_EQ(E.Message(), "One or more margins are set outside the printable area of the page.");
    }

    // The margins were stored before the exception was thrown: Bottom is 2 here, and the new
    // policy moves it to the edge. Had the call been undone, it would still be 20.
    Job.SetMarginsError(meAutoFix);
    EXPECT_NEAR(Job.Margins().Bottom, Edge, 0.1);
    EXPECT_DOUBLE_EQ(Job.Margins().Right, 20);
}

namespace {

// Draws each area of a page: the page area filled grey with "Page n", the
// header light blue with "Header n", the footer pink with "Footer n".
void DrawTestPage(TCustomPrintJob*, QPainter& Canvas, int PageIndex, const trv::TRect& R, TDrawArea Area,
                  TDrawTarget)
{
    const QRect Box = ToQRect(R);
    // The three fills differ by far more than Near allows, so a single pixel tells which area it
    // belongs to.
    const QColor Fill = Area == daPage     ? QColor(128, 128, 128)
                        : Area == daHeader ? QColor(128, 192, 255)
                                           : QColor(255, 160, 200);
    Canvas.fillRect(Box, Fill);
    const QString Name = Area == daPage ? "Page" : Area == daHeader ? "Header" : "Footer";
    Canvas.setPen(Qt::black);
    // drawText takes the baseline as its y, so the ascent is added to keep the whole line inside
    // the area.
    Canvas.drawText(Box.left() + 20, Box.top() + Canvas.fontMetrics().ascent() + 10,
                    QString("%1 %2").arg(Name).arg(PageIndex));
}

// Compares colours channel by channel with a slack of 8, since the page has been through a PDF and
// back at low resolution: 136 passes for 128, 137 does not. Alpha is left out.
bool Near(QRgb A, QRgb B)
{
    return std::abs(qRed(A) - qRed(B)) <= 8 && std::abs(qGreen(A) - qGreen(B)) <= 8 &&
           std::abs(qBlue(A) - qBlue(B)) <= 8;
}

} // namespace

TEST_F(PrintJobTest, ThreePagesWithHeadersFootersAndMarginsPrintToPdf)
{
    Job.SetTitle("Forecast table");
    Job.SetPageCount(3);
    Job.SetMarginsUnits(unMillimeters);
    Job.SetMargins(TMargins{30, 20, 15, 20});
    Job.SetHeaderUnits(unMillimeters);
    Job.SetHeader(15);
    Job.SetFooterUnits(unMillimeters);
    Job.SetFooter(10);
    Job.SetOptions({joMargins, joHeader, joFooter});
    // The function draws from the rectangle it is given, so the bands found in the PDF show the
    // job's own layout.
    Job.OnDraw = DrawTestPage;
    QStringList Events;
    Job.OnStartPrint = [&](TCustomPrintJob*) { Events << "start"; };
    Job.OnEndPrint = [&](TCustomPrintJob*) { Events << "end"; };
    Job.OnPrintProgress = [&](TCustomPrintJob*, int Pos, int Min, int Max) {
        Events << QString("%1/%2..%3").arg(Pos).arg(Min).arg(Max);
    };
    Job.Print();
    // Progress is reported once for each page, as position and range, between the start and end
    // events.
    EXPECT_EQ(Events, QStringList({"start", "1/1..3", "2/1..3", "3/1..3", "end"}));

    const QString Text = PdfText(Pdf);
    for (const QString Word : {"Header 1", "Page 1", "Footer 1", "Header 2", "Page 3", "Footer 3"})
        EXPECT_TRUE(Text.contains(Word)) << Word.toStdString();
    const QList<QImage> Pages = PdfPages(Pdf, 50);
    ASSERT_EQ(Pages.size(), 3);
    // At 50 dpi a millimetre is 1.97 pixels: check well inside and outside
    // each band.
    const double Mm = 50 / 25.4;
    // The middle page, so that the check does not rest on the first page alone.
    const QImage& Page = Pages[1];
    EXPECT_NEAR(Page.width(), 210 * Mm, 1.5);
    // Takes millimetres from the top left corner of the sheet: (25, 100) becomes pixel (49, 196),
    // with the fractions cut off.
    auto At = [&](double XMm, double YMm) { return Page.pixel(int(XMm * Mm), int(YMm * Mm)); };
    EXPECT_TRUE(Near(At(25, 100), qRgb(255, 255, 255)));  // left margin (30 mm)
    EXPECT_TRUE(Near(At(35, 100), qRgb(128, 128, 128)));  // page area
    EXPECT_TRUE(Near(At(190, 100), qRgb(128, 128, 128))); // page area up to 195 mm
    EXPECT_TRUE(Near(At(200, 100), qRgb(255, 255, 255))); // right margin (15 mm)
    EXPECT_TRUE(Near(At(100, 15), qRgb(255, 255, 255)));  // top margin (20 mm)
    EXPECT_TRUE(Near(At(100, 33), qRgb(128, 192, 255)));  // header 20..35 mm
    EXPECT_TRUE(Near(At(100, 37), qRgb(128, 128, 128)));
    // The sheet is 297 mm high. Less the 20 mm margin the footer ends at 277, and being 10 mm high
    // it starts at 267.
    EXPECT_TRUE(Near(At(100, 268), qRgb(255, 160, 200))); // footer 267..277 mm
    EXPECT_TRUE(Near(At(100, 280), qRgb(255, 255, 255)));
}

TEST(PrintJobDocumentsPdfTest, PrintingReplacesNoFileAndSaysWhereItWent)
{
    // The run's HOME is a temporary folder: its documents hold the user's
    // own "Print.pdf".
    const QDir Documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Must hold before anything is written: Cleanup below deletes files by pattern in this folder,
    // so it has to lie inside the temporary home.
    ASSERT_TRUE(Documents.absolutePath().startsWith(trvtest::UserHome()));
    ASSERT_TRUE(Documents.mkpath("."));
    const QString Own = Documents.filePath("Print.pdf");
    const QByteArray OwnBytes = "the user's own file";
    {
        QFile File(Own);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(OwnBytes);
    }
    // Works from a destructor so that the files also go when an assertion leaves the test early;
    // otherwise later tests would find the names taken and get other numbers.
    struct RemovePrints
    {
        QDir Folder;
        ~RemovePrints()
        {
            for (const QString& Name : Folder.entryList({"Print*.pdf"}, QDir::Files))
                Folder.remove(Name);
        }
    } Cleanup{Documents};

    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
        Boxes << R.Title + "|" + R.Text;
        return trv::IDOK;
    });
    // Printing to the documents folder should ask nothing, so any dialog that is run counts as a
    // failure.
    trv::TModalDialogRunnerScope NoDialog([](QDialog& Dialog) {
        ADD_FAILURE() << "a dialog was shown: " << Dialog.metaObject()->className();
        return int(QDialog::Rejected);
    });
    TPrintJob Job;
    Job.UseDocumentsPdf();
    Job.OnDraw = DrawTestPage;
    Job.Print();
    // "Print.pdf" is taken by the user's file, so the first free name is used.
    const QString Second = Documents.filePath("Print (2).pdf");
    EXPECT_TRUE(PdfText(Second).contains("Page 1"));
    EXPECT_EQ(Boxes, QStringList({"Print|The document was saved as a PDF file:\n" + Second}));

    // The preview bar's Print button prints at once: again to a free name.
    QWidget Window;
    auto* Bar = new TPreviewToolbar(&Window);
    auto* Preview = new TPreview(&Window);
    Bar->SetPreview(Preview);
    Preview->SetPrintJob(&Job);
    Window.show();
    QTest::mouseClick(Bar->Button(btnPrint), Qt::LeftButton);
    const QString Third = Documents.filePath("Print (3).pdf");
    EXPECT_TRUE(PdfText(Third).contains("Page 1"));
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_EQ(Boxes[1], "Print|The document was saved as a PDF file:\n" + Third);

    // One file per page: a name none of whose numbered files is taken.
    {
        QFile Taken(Documents.filePath("Print-2.pdf"));
        // Opening for writing creates an empty file. It blocks the base name "Print" for a job of
        // two pages even though "Print-1.pdf" is free, so both pages move on to "Print (2)" and
        // keep a common name. The existing "Print (2).pdf" is no hindrance, as it is not one of
        // the numbered files.
        ASSERT_TRUE(Taken.open(QIODevice::WriteOnly));
    }
    Job.SetPageCount(2);
    Job.SetMultiDoc(true);
    Job.Print();
    const QString Page1 = Documents.filePath("Print (2)-1.pdf");
    const QString Page2 = Documents.filePath("Print (2)-2.pdf");
    EXPECT_TRUE(PdfText(Page2).contains("Page 2"));
    ASSERT_EQ(Boxes.size(), 3);
    EXPECT_EQ(Boxes[2], "Print|The document was saved as PDF files:\n" + Page1 + "\n" + Page2);
    EXPECT_EQ(QFileInfo(Documents.filePath("Print-2.pdf")).size(), 0);

    // The print dialog offers a name that replaces nothing.
    QString Offered;
    {
        // Takes the dialog in place of NoDialog while this block lasts, reads the suggested name
        // and cancels, so nothing is printed.
        trv::TModalDialogRunnerScope Offer([&](QDialog& Dialog) {
            Offered = dynamic_cast<QPrintDialog&>(Dialog).printer()->outputFileName();
            return int(QDialog::Rejected);
        });
        Job.PrintDialog();
    }
    // "Print.pdf", "Print (2).pdf" and "Print (3).pdf" exist by now.
    EXPECT_EQ(Offered, Documents.filePath("Print (4).pdf"));

    QFile File(Own);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), OwnBytes);
    // The free names were used for single prints; the printer's own file name is unchanged at the
    // end.
    EXPECT_EQ(Job.Printer()->outputFileName(), Own);
}

TEST(PrintJobDocumentsPdfTest, WithoutADocumentsFolderThePdfStillGoesSomewhereTheUserOwns)
{
    const QString Home = trvtest::UserHome();
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The rows below delete this folder with everything in it, so it must lie inside the temporary
    // home.
    ASSERT_TRUE(Documents.startsWith(Home + "/"));
    const trwtest::TRestoreDocumentsFolder Restore;

    struct Row
    {
        const char* what;
        // What stands where the documents folder belongs: nothing, or a file.
        bool FileInTheWay;
        QString Pdf;
    };
    const Row Rows[] = {
        {"no documents folder: it is made", false, Documents + "/Print.pdf"},
        {"a file in its place: the home folder takes the PDF", true, Home + "/Print.pdf"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.what);
        // Also true when the folder is not there, so a row can start from either state.
        ASSERT_TRUE(QDir(Documents).removeRecursively());
        if (R.FileInTheWay) {
            QFile File(Documents);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        }
        QStringList Boxes;
        trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& Box) {
            Boxes << Box.Title + "|" + Box.Text;
            return trv::IDOK;
        });
        TPrintJob Job;
        Job.UseDocumentsPdf();
        Job.OnDraw = DrawTestPage;
        // MessageOf turns an exception into text, so a failed print shows its message in the test
        // output instead of ending the test.
        EXPECT_EQ(trvtest::MessageOf([&] { Job.Print(); }), "<no exception>");
        EXPECT_TRUE(PdfText(R.Pdf).contains("Page 1"));
        EXPECT_EQ(Boxes, QStringList({"Print|The document was saved as a PDF file:\n" + R.Pdf}));

        // The print dialog offers a file where one can be written.
        QString Offered;
        {
            trv::TModalDialogRunnerScope Offer([&](QDialog& Dialog) {
                Offered = dynamic_cast<QPrintDialog&>(Dialog).printer()->outputFileName();
                return int(QDialog::Rejected);
            });
            Job.PrintDialog();
        }
        // The file just printed holds "Print.pdf" in the same folder, so the next number is
        // offered there.
        EXPECT_EQ(Offered, QFileInfo(R.Pdf).path() + "/Print (2).pdf");
        EXPECT_TRUE(QFileInfo(QFileInfo(Offered).path()).isDir());
        QFile::remove(R.Pdf);
        // Clears the blocking file of the second row. In the first row Documents is a folder,
        // which QFile::remove does not delete; the next row removes it.
        QFile::remove(Documents);
    }
}

TEST_F(PrintJobTest, ReversePrintingOfARangeAndProgress)
{
    Job.SetPageCount(5);
    Job.OnDraw = DrawTestPage;
    QStringList Events;
    Job.OnStartPrintPage = [&](TCustomPrintJob*, int Page) { Events << QString("page %1").arg(Page); };
    Job.OnPrintProgress = [&](TCustomPrintJob*, int Pos, int, int Max) {
        Events << QString("%1 of %2").arg(Pos).arg(Max);
    };
    // Pages 2 to 4 backwards. The position counts sheets done, not page numbers, so page 4 is "1
    // of 3".
    Job.PrintEx(2, 4, {pmReverse});
    EXPECT_EQ(Events, QStringList({"page 4", "1 of 3", "page 3", "2 of 3", "page 2", "3 of 3"}));
    // Form feeds separate the pages in the text. Empty parts are skipped because a trailing one
    // would add an entry that is no page.
    const QStringList Sheets = PdfText(Pdf).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(Sheets.size(), 3);
    EXPECT_TRUE(Sheets[0].contains("Page 4"));
    EXPECT_TRUE(Sheets[2].contains("Page 2"));
    EXPECT_EQ(PdfPages(Pdf, 20).size(), 3);
}

TEST_F(PrintJobTest, AnAbortDuringAPageEndsTheJobWithoutABlankSheet)
{
    struct Case
    {
        int AbortOn;
        int Sheets;
    } Cases[] = {{1, 1}, {2, 2}};
    for (const Case& C : Cases) {
        // Without this, the sheets counted in the second pass could be those of the first.
        QFile::remove(Pdf);
        Job.SetPageCount(4);
        Job.OnDraw = DrawTestPage;
        // The handlers capture C and Ended by reference, and both belong to one pass of the loop,
        // so they are set anew each time before printing.
        Job.OnStartPrintPage = [&](TCustomPrintJob* Sender, int Page) {
            if (Page == C.AbortOn)
                Sender->Abort();
        };
        bool Ended = false;
        Job.OnEndPrint = [&](TCustomPrintJob*) { Ended = true; };
        Job.Print();
        EXPECT_TRUE(Ended);
        // The request is cleared when the job ends; left standing, it would reach into the next
        // print.
        EXPECT_FALSE(Job.AbortRequested());
        const QList<QImage> Pages = PdfPages(Pdf, 20);
        // The page during which the abort comes is still finished and counted, and no new sheet is
        // begun after it: an abort on page 2 leaves two sheets.
        EXPECT_EQ(Pages.size(), C.Sheets) << "abort on page " << C.AbortOn;
        EXPECT_TRUE(PdfText(Pdf).contains(QString("Page %1").arg(C.AbortOn)));
    }
}

TEST_F(PrintJobTest, MultiDocumentPrintingWritesOneFilePerPage)
{
    Job.SetPageCount(2);
    Job.SetMultiDoc(true);
    Job.OnDraw = DrawTestPage;
    Job.Print();
    EXPECT_TRUE(PdfText(Folder.filePath("job-1.pdf")).contains("Page 1"));
    EXPECT_TRUE(PdfText(Folder.filePath("job-2.pdf")).contains("Page 2"));
    // The numbered names are used only while printing; the printer gets its plain "job.pdf" back.
    EXPECT_EQ(Job.Printer()->outputFileName(), Pdf);
}

TEST_F(PrintJobTest, PaintToDrawsAreasInRelativeCoordinates)
{
    Job.SetMarginsUnits(unPixels);
    // At 300 dpi these are 16.9 and 12.7 mm, both inside the printable area, so the automatic fix
    // does not move them.
    Job.SetMargins(TMargins{200, 150, 200, 150});
    Job.SetOptions({joMargins});
    Job.SetRelativeCoords(true);
    std::vector<trv::TRect> Rects;
    Job.OnDraw = [&](TCustomPrintJob*, QPainter& Canvas, int, const trv::TRect& R, TDrawArea,
                     TDrawTarget Target) {
        EXPECT_EQ(Target, dtExternal);
        Rects.push_back(R);
        // Drawn at 0, 0 in the area's own coordinates. Since the painter's origin is moved to the
        // margin corner, the square lands at 200, 150 on the sheet, and pixel (205, 155) is in it.
        Canvas.fillRect(0, 0, 10, 10, Qt::red);
    };
    const trv::TRect Sheet = Job.GetSheetRect();
    QImage Image(Sheet.Right, Sheet.Bottom, QImage::Format_ARGB32);
    // Starts transparent, so white pixels later can only come from PaintTo.
    Image.fill(Qt::transparent);
    QPainter Canvas(&Image);
    Job.PaintTo(Canvas, 1);
    Canvas.end();
    ASSERT_EQ(Rects.size(), 1u);
    EXPECT_EQ(Rects[0], (trv::TRect{0, 0, Sheet.Right - 400, Sheet.Bottom - 300}));
    EXPECT_EQ(Image.pixel(205, 155), qRgb(255, 0, 0));
    EXPECT_EQ(Image.pixel(195, 155), qRgb(255, 255, 255)); // the sheet is filled white
    EXPECT_EQ(Image.pixel(5, 5), qRgb(255, 255, 255));

    Job.LockDraw();
    Job.PaintTo(Canvas, 1);
    // The locked job did not call OnDraw, so the count is still 1.
    EXPECT_EQ(Rects.size(), 1u);
}

TEST_F(PrintJobTest, StretchBitmapFitsAndAligns)
{
    QImage Bitmap(200, 100, QImage::Format_ARGB32);
    Bitmap.fill(Qt::blue);
    struct Case
    {
        TStretchMode Mode;
        TAlignHorizontal H;
        TAlignVertical V;
        QRect Expected;
    } Cases[] = {
        {smFit, ahLeft, avTop, QRect(0, 0, 100, 50)},
        {smFit, ahCenter, avCenter, QRect(0, 25, 100, 50)},
        {smFit, ahRight, avBottom, QRect(0, 50, 100, 50)},
        {smStretch, ahRight, avBottom, QRect(0, 0, 100, 100)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Job.StretchedBitmapRect(trv::TRect{0, 0, 100, 100}, Bitmap, C.Mode, C.H, C.V), C.Expected)
            << C.Mode << " " << C.H << " " << C.V;
    // Own-size modes convert the bitmap's resolution (96 dpi here) to the
    // printer's 300 dpi, then scale with whole numbers.
    Bitmap.setDotsPerMeterX(3780);
    Bitmap.setDotsPerMeterY(3780);
    const trv::TRect Box{0, 0, 5000, 5000};
    // 200 * 300 / 96 = 625 and 100 * 300 / 96 = 312.5, cut to 312. That whole number is what gets
    // scaled: sm200 gives a height of 624, not 625, and sm75 gives two thirds, 416 by 208.
    EXPECT_EQ(Job.StretchedBitmapRect(Box, Bitmap, sm1x1, ahLeft, avTop).size(), QSize(625, 312));
    EXPECT_EQ(Job.StretchedBitmapRect(Box, Bitmap, sm75, ahLeft, avTop).size(), QSize(416, 208));
    EXPECT_EQ(Job.StretchedBitmapRect(Box, Bitmap, sm200, ahLeft, avTop).size(), QSize(1250, 624));
    // An empty bitmap has no proportions to keep, so the answer is a null rectangle.
    EXPECT_TRUE(Job.StretchedBitmapRect(Box, QImage(), smFit, ahLeft, avTop).isNull());
}

namespace {
// Counts the updates it receives, and can fail on demand. The count goes up before the throw, so a
// failing call is counted too.
struct TRecordingControl : IPrintJobControl
{
    void PrintJobUpdate() override
    {
        ++Updates;
        if (Throw)
            throw std::runtime_error("control trouble");
    }
    void PrintJobDestroyed(TCustomPrintJob* Job) override { Gone = Job; }
    int Updates = 0;
    bool Throw = false;
    TCustomPrintJob* Gone = nullptr;
};
} // namespace

TEST_F(PrintJobTest, UpdatesReachControlsAndDependentJobs)
{
    TRecordingControl First, Second;
    First.Throw = true;
    Job.AddControlNotification(&First);
    // Added twice on purpose: a control is registered once, so First must end with one update.
    Job.AddControlNotification(&First);
    Job.AddControlNotification(&Second);
    auto Dependent = std::make_unique<TPrintJob>();
    int DependentUpdates = 0;
    Dependent->OnUpdate = [&](TCustomPrintJob*) { ++DependentUpdates; };
    Job.AddPrintJobNotification(Dependent.get());
    Dependent->AddPrintJobNotification(&Job); // a cycle ends
    int Updates = 0;
    Job.OnUpdate = [&](TCustomPrintJob*) { ++Updates; };
    // First throws in here. The exception must neither leave Update nor keep Second and the
    // dependent job from being told.
    Job.Update();
    EXPECT_EQ(First.Updates, 1);
    EXPECT_EQ(Second.Updates, 1);
    EXPECT_EQ(DependentUpdates, 1);
    EXPECT_EQ(Updates, 1);

    // The locks hold back controls and dependent jobs only; the job's own OnUpdate still fires,
    // hence 2.
    Job.LockControlsUpdate();
    Job.LockJobsUpdate();
    Job.Update();
    EXPECT_EQ(Second.Updates, 1);
    EXPECT_EQ(DependentUpdates, 1);
    EXPECT_EQ(Updates, 2);
    // Destroyed while its notifications are locked. The Update after the unlock would call into
    // freed memory if the entry were still in the list.
    Dependent.reset(); // leaves no dangling entry behind
    Job.UnlockJobsUpdate();
    Job.Update();

    {
        TPrintJob Short;
        Short.AddControlNotification(&Second);
    }
    // Compared with null only: Short is already destroyed, so the pointer must not be followed.
    EXPECT_NE(Second.Gone, nullptr);
    // The fixture's job outlives these controls.
    Job.DeleteControlNotification(&First);
    Job.DeleteControlNotification(&Second);
}

// What a print took for its pages goes back when it ends, though it is less
// than the heap keeps by itself: here each page is drawn through a bitmap of
// 12 MB. Once the print has ended, a trim finds nothing more to give back.
// Under the program's heap policy, in a process of its own.
TEST_F(PrintJobTest, WhatAPrintTookGoesBackWhenItEnds)
{
    // Resident memory depends on how the heap is set up, so the measurement counts only in a
    // process started with that policy; elsewhere the test passes without checking.
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    Job.OnDraw = [](TCustomPrintJob*, QPainter& Canvas, int, const trv::TRect& R, TDrawArea, TDrawTarget) {
        // 2000 * 1500 pixels of 4 bytes make 12,000,000 bytes. The fill writes to the whole
        // bitmap, so its memory really becomes resident.
        QImage page(2000, 1500, QImage::Format_ARGB32);
        page.fill(Qt::white);
        Canvas.drawText(ToQRect(R), Qt::AlignCenter, QString::number(page.pixel(10, 10)));
    };
    Job.Print();
    // Measured after the print has ended and before the explicit trim, so the difference is what
    // the print itself failed to give back. Less than 2 MiB is accepted as noise, against 12 MB if
    // the bitmap's memory had been kept.
    const int64_t printed = trvtest::ResidentBytes();
    trv::ReleaseFreeMemory();
    EXPECT_LT(printed - trvtest::ResidentBytes(), int64_t(2) << 20);
}
