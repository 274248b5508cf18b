/*
 * Checks a print preview through its public state, its scroll bars and the pixels it paints. Two
 * tests build a bare preview; the others take the fixture's window, job and preview, where the
 * job's draw handler logs page and target before filling a red area, so a test can tell both what
 * was requested and what was painted. The view mode has to be set first in the sizing tests: it
 * decides whether a scale is accepted and how large the panel becomes, which sets the range of the
 * scroll bars that the key, wheel and drag tests move.
 */
#include "PSPreview.h"

#include "PreviewFixture.h"
#include "TestSupport.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace trw;

namespace {

using PreviewTest = trwtest::PreviewFixture;

} // namespace

TEST(PreviewAloneTest, DefaultsAndNoJob)
{
    TPreview Preview;
    EXPECT_EQ(Preview.size(), QSize(100, 150));
    EXPECT_EQ(Preview.ViewMode(), vmWholePage);
    EXPECT_EQ(Preview.Color(), trv::clGray);
    // 4210752 is 0x404040, 64 in red, green and blue alike, so the check does not depend on
    // channel order.
    EXPECT_EQ(trv::ColorValue(Preview.ShadowColor()), 4210752);
    EXPECT_EQ(Preview.ShadowSize(), 8);
    EXPECT_EQ(Preview.PageIndex(), 1);
    EXPECT_TRUE(Preview.PageText().isEmpty());
    EXPECT_FALSE(Preview.DrawPanel()->isVisibleTo(&Preview));
    // The shadow size is clamped to 0..100: -5 becomes 0, 150 becomes 100 and 12 is kept.
    for (const auto& [Value, Expected] : {std::pair{-5, 0}, std::pair{150, 100}, std::pair{12, 12}}) {
        Preview.SetShadowSize(Value);
        EXPECT_EQ(Preview.ShadowSize(), Expected) << Value;
    }
}

TEST(PreviewAloneTest, WithoutAPrinterThePanelIsHidden)
{
    // Declared before the preview, so it is destroyed after it.
    TPrintJob Job;
    Job.SetPrinter(nullptr);
    TPreview Preview;
    Preview.SetPrintJob(&Job);
    EXPECT_FALSE(Preview.DrawPanel()->isVisibleTo(&Preview));
}

TEST_F(PreviewTest, ScaleIsTakenOnlyInCustomModeAndWithinTheSteps)
{
    // This scale follows from the window and the sheet, so it is read here instead of written as a
    // number; the 300 set next must leave it unchanged.
    const int WholePageScale = Preview->ViewScale();
    Preview->SetViewScale(300);
    EXPECT_EQ(Preview->ViewScale(), WholePageScale);
    EXPECT_EQ(Preview->ScaleText(), QString("Whole page (%1%)").arg(WholePageScale));
    Preview->SetViewMode(vmCustom);
    for (const auto& [Value, Expected] : {std::pair{5, 10}, std::pair{5000, 1000}, std::pair{120, 120}}) {
        Preview->SetViewScale(Value);
        EXPECT_EQ(Preview->ViewScale(), Expected) << Value;
    }
    EXPECT_EQ(Preview->ScaleText(), "120%");
    // Zooming goes to the neighbouring step, not by a fixed amount: 120 lies between two steps, so
    // in gives 150 and out gives 100, and from 100 in gives 150 as well. At the ends, 1000 and 10,
    // the scale stays put.
    struct Case
    {
        int From;
        bool In;
        int To;
    } Cases[] = {{120, true, 150}, {120, false, 100}, {1000, true, 1000}, {10, false, 10}, {100, true, 150}};
    for (const Case& C : Cases) {
        Preview->SetViewScale(C.From);
        C.In ? Preview->ZoomIn() : Preview->ZoomOut();
        EXPECT_EQ(Preview->ViewScale(), C.To) << C.From << (C.In ? " in" : " out");
        EXPECT_EQ(Preview->ViewMode(), vmCustom);
    }
    Preview->SetViewMode(vmPageWidth);
    EXPECT_TRUE(Preview->ScaleText().startsWith("Page width ("));
}

TEST_F(PreviewTest, PageIndexIsClampedAndAlwaysAnnounced)
{
    int Changed = 0;
    Preview->OnPageChanged = [&](TCustomPreview*) { ++Changed; };
    // Page numbers start at 1 and are clamped to the three pages: 0 gives 1 and 9 gives 3. The
    // last case sets the page already shown and is still announced, which is why four calls count
    // as four changes.
    struct Case
    {
        int Set, Expected;
    } Cases[] = {{0, 1}, {2, 2}, {9, 3}, {3, 3}};
    for (const Case& C : Cases) {
        Preview->SetPageIndex(C.Set);
        EXPECT_EQ(Preview->PageIndex(), C.Expected) << C.Set;
    }
    EXPECT_EQ(Changed, 4);
    EXPECT_EQ(Preview->PageText(), "Page 3 of 3");
    EXPECT_EQ(Drawn.last(), 3);
    EXPECT_EQ(Targets.last(), dtMetaPreview);
    // Shrinking the job pulls the shown page from 3 to the new last page, 2, without a call on the
    // preview.
    Job.SetPageCount(2);
    EXPECT_EQ(Preview->PageIndex(), 2);
    EXPECT_EQ(Preview->PageText(), "Page 2 of 2");
}

TEST_F(PreviewTest, WholePageShowsThePageWithShadowAndUnprintableEdge)
{
    TDrawPanel* Panel = Preview->DrawPanel();
    ASSERT_TRUE(Panel->isVisible());
    const QSize Client = Preview->ScrollBox()->viewport()->size();
    // The page fits the box and keeps the sheet's proportions.
    const QRect Page = Panel->PageRect();
    EXPECT_LE(Panel->width(), Client.width());
    EXPECT_LE(Panel->height(), Client.height());
    // A4 is 210 by 297 mm; the tolerance absorbs rounding to whole pixels.
    EXPECT_NEAR(double(Page.width()) / Page.height(), 210.0 / 297.0, 0.01);
    EXPECT_NEAR(Panel->geometry().center().x(), Client.width() / 2, 1);

    // The bitmap shares the panel's coordinates, so rectangles taken from the panel can index its
    // pixels directly.
    const QImage Image = Preview->GetBitmap();
    const QRect P = Panel->PrintableRect();
    EXPECT_EQ(Image.pixel(Page.center()), qRgb(255, 0, 0));                          // the drawn page
    EXPECT_EQ(Image.pixel(Page.left() + 2, Page.center().y()), qRgb(255, 255, 255)); // unprintable edge
    EXPECT_LT(Page.left() + 2, P.left());
    EXPECT_EQ(Image.pixel(Page.left(), Page.center().y()), qRgb(0, 0, 0)); // frame
    const QRgb Shadow = VclToQColor(Preview->ShadowColor()).rgb();
    // The shadow is 8 pixels wide by default, so 4 pixels past the page edge falls inside it.
    EXPECT_EQ(Image.pixel(Page.right() + 4, Page.center().y()), Shadow);
    EXPECT_EQ(Image.pixel(Page.center().x(), Page.bottom() + 4), Shadow);
    EXPECT_EQ(Image.pixel(Page.right() + 4, 2), VclToQColor(trv::clGray).rgb()); // above the shadow

    // The content bitmap is the page at the sheet's size.
    const QImage Content = Preview->GetContentBitmap();
    EXPECT_EQ(Content.size(), QSize(Job.GetSheetRect().Right, Job.GetSheetRect().Bottom));
    EXPECT_EQ(Content.pixel(Content.width() / 2, Content.height() / 2), qRgb(255, 0, 0));
    // The fixture's fill starts 300 units inside the area it is given, so this corner stays paper
    // white.
    EXPECT_EQ(Content.pixel(100, 100), qRgb(255, 255, 255));
}

TEST_F(PreviewTest, CustomScaleAndPageWidthSizeThePanel)
{
    Preview->SetViewMode(vmCustom);
    Preview->SetViewScale(100);
    const int Dpi = Preview->logicalDpiX();
    const trv::TRect Sheet = Job.GetSheetRect();
    // The 100.0 keeps the whole product in floating point until it is rounded. A sheet 2480 wide
    // on a 96 dpi screen would give 793.6, rounded to 794, and 796 with the 2 added.
    const int Expected = static_cast<int>(std::nearbyint(Sheet.Right * 100.0 * Dpi / 300 / 100)) + 2;
    EXPECT_EQ(Preview->DrawPanel()->PageRect().width(), Expected);
    EXPECT_EQ(Preview->DrawPanel()->pos(), QPoint(8, 8)); // larger than the box: not centred

    Preview->SetViewMode(vmPageWidth);
    EXPECT_EQ(Preview->DrawPanel()->pos(), QPoint(8, 8));
    const int Bar = Preview->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Taken from the box's outer width less one scroll bar, so the expected value does not change
    // with the bar being shown or hidden.
    EXPECT_EQ(Preview->DrawPanel()->PageRect().width(), Preview->ScrollBox()->width() - Bar - 20);
}

TEST_F(PreviewTest, PageKeysScrollThenTurnThePage)
{
    Preview->SetViewMode(vmPageWidth);
    QScrollBar* V = Preview->ScrollBox()->verticalScrollBar();
    // Without a scroll range the view would already be at its end, and PageDown could not be seen
    // to scroll before it turns the page.
    ASSERT_GT(V->maximum(), 0);
    Preview->setFocus();
    QTest::keyClick(Preview, Qt::Key_PageDown);
    EXPECT_EQ(Preview->PageIndex(), 1);
    EXPECT_GT(V->value(), 0);
    // Control takes the view to the bottom of the same page; from there a plain PageDown has
    // nothing left to scroll and moves on to page 2.
    QTest::keyClick(Preview, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(V->value(), V->maximum());
    QTest::keyClick(Preview, Qt::Key_PageDown);
    EXPECT_EQ(Preview->PageIndex(), 2);
    EXPECT_EQ(V->value(), 0); // a new page starts at the top
    QTest::keyClick(Preview, Qt::Key_PageUp);
    EXPECT_EQ(Preview->PageIndex(), 1);
    QTest::keyClick(Preview, Qt::Key_Down);
    EXPECT_EQ(V->value(), 8);
    QTest::keyClick(Preview, Qt::Key_Up);
    EXPECT_EQ(V->value(), 0);
}

namespace {
// Stands in for a toolbar linked to the preview: it counts refreshes and notes that the preview
// has gone.
struct TRecordingBar : IPreviewControl
{
    void PreviewUpdate() override { ++Updates; }
    void PreviewDestroyed(TCustomPreview*) override { Gone = true; }
    int Updates = 0;
    bool Gone = false;
};
} // namespace

TEST_F(PreviewTest, LinkedBarsAreRefreshedAndTheJobMayGoFirst)
{
    TRecordingBar Bar;
    Preview->AddControlNotification(&Bar);
    // Adding the same bar twice must not double its refreshes: the page change below brings the
    // count to 1, not 2.
    Preview->AddControlNotification(&Bar);
    Preview->SetPageIndex(2);
    EXPECT_EQ(Bar.Updates, 1);
    Job.Update(); // the job refreshes its preview, which refreshes the bar
    EXPECT_EQ(Bar.Updates, 2);
    {
        // This job dies at the end of the block while the preview still shows it; the preview has
        // to drop its pointer and hide the panel.
        auto Short = std::make_unique<TPrintJob>();
        Short->SetPrinter(trwtest::A4PdfPrinter(Folder.filePath("s.pdf")));
        Preview->SetPrintJob(Short.get());
        EXPECT_EQ(Preview->PrintJob(), Short.get());
    }
    EXPECT_EQ(Preview->PrintJob(), nullptr);
    EXPECT_FALSE(Preview->DrawPanel()->isVisible());
    // Deleted here while the bar still exists. Left to the fixture's window, the preview would be
    // freed after the bar had gone out of scope.
    delete Preview;
    EXPECT_TRUE(Bar.Gone);
}

TEST_F(PreviewTest, WheelAndDragScroll)
{
    Preview->SetViewMode(vmCustom);
    Preview->SetViewScale(200);
    QScrollBar* V = Preview->ScrollBox()->verticalScrollBar();
    QScrollBar* H = Preview->ScrollBox()->horizontalScrollBar();
    // Room for the moves below, which reach 80 vertically and 20 horizontally; a shorter range
    // would cut them off.
    ASSERT_GT(V->maximum(), 100);
    ASSERT_GT(H->maximum(), 100);
    QWidget* Viewport = Preview->ScrollBox()->viewport();
    QWheelEvent Wheel(QPointF(50, 50), Viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport, &Wheel);
    // One wheel notch of 120 at scale 200 moves the bar by 50.
    EXPECT_EQ(V->value(), 120 * 200 / 480);

    // Without DragScroll a press only focuses; with it, dragging moves both
    // bars by the distance dragged.
    TDrawPanel* Panel = Preview->DrawPanel();
    const int Before = V->value();
    QTest::mousePress(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(Preview->hasFocus());
    Preview->SetDragScroll(true);
    QTest::mousePress(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(Panel->cursor().shape(), Qt::SizeAllCursor);
    // A move event names no button of its own; the held left button is passed in the button state,
    // which marks it as a drag.
    QMouseEvent Move(QEvent::MouseMove, QPointF(80, 70), Panel->mapToGlobal(QPointF(80, 70)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Panel, &Move);
    QTest::mouseRelease(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    // Dragging from (100, 100) to (80, 70) goes 20 left and 30 up. The page follows the pointer,
    // so both bars grow: vertical from 50 to 80, horizontal from 0 to 20.
    EXPECT_EQ(V->value(), Before + 30);
    EXPECT_EQ(H->value(), 20);
    EXPECT_NE(Panel->cursor().shape(), Qt::SizeAllCursor);
}
