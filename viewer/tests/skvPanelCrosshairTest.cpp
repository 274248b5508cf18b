#include "skvOpenPanelsFixture.h"

#include "skvAppModel.h"

#include <QApplication>
#include <QMouseEvent>

using namespace skv;

namespace {

class PanelCrosshairTest : public skvtest::OpenPanelsTest
{
protected:
    gpn::TGeoPaneControl* Map(int I) { return Panel(I).Map(); }
    QImage MapImage(int I) { return trvtest::Grab(*Map(I)); }

    // A real move with no button down, as mouse tracking delivers it.
    void Hover(int I, QPoint At)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(At), Map(I)->mapToGlobal(QPointF(At)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Map(I), &move);
    }
    void Leave(int I)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Map(I), &leave);
    }
    static int Marked(const QImage& Image, const QImage& Base, QPoint At)
    {
        return skvtest::CrosshairPixels(Image, Base, At);
    }
    // Where panel I shows the application's map point.
    QPoint PixelOfMapPt(int I)
    {
        return Map(I)->Viewport()->MapPointToPoint(C().ViewModel().MapPt()).ToPoint();
    }
};

TEST_F(PanelCrosshairTest, EveryPanelMarksTheCursorWhileItIsOnAMapAndNoneOnceItLeaves)
{
    const QImage base0 = MapImage(0), base1 = MapImage(1);
    const QPoint at(Map(0)->width() / 2, Map(0)->height() / 2);
    Hover(0, at);
    EXPECT_GT(Marked(MapImage(0), base0, at), 20);
    EXPECT_GT(Marked(MapImage(1), base1, PixelOfMapPt(1)), 20);

    // Out of the map: no panel marks the point any more (the footers still
    // show its value).
    Leave(0);
    EXPECT_EQ(Marked(MapImage(0), base0, at), 0);
    EXPECT_EQ(Marked(MapImage(1), base1, PixelOfMapPt(1)), 0);

    // Back on the other map: both mark it again.
    Hover(1, at + QPoint(15, 5));
    EXPECT_GT(Marked(MapImage(1), base1, at + QPoint(15, 5)), 20);
    EXPECT_GT(Marked(MapImage(0), base0, PixelOfMapPt(0)), 20);
    Leave(1);
    EXPECT_EQ(Marked(MapImage(1), base1, at + QPoint(15, 5)), 0);
    EXPECT_EQ(Marked(MapImage(0), base0, PixelOfMapPt(0)), 0);
}

TEST_F(PanelCrosshairTest, APanelWithoutAPackageMarksNothing)
{
    C().SetPackageSource(nullptr);
    QCoreApplication::processEvents();
    const QImage base = MapImage(0);
    const QPoint at(Map(0)->width() / 2, Map(0)->height() / 2);
    Hover(0, at);
    EXPECT_EQ(Marked(MapImage(0), base, at), 0);
    Hover(0, at + QPoint(30, 30));
    EXPECT_EQ(Marked(MapImage(0), base, at + QPoint(30, 30)), 0);

    // Opened again, the map marks the cursor once it moves.
    C().OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
    QCoreApplication::processEvents();
    const QImage open = MapImage(0);
    Hover(0, at);
    EXPECT_GT(Marked(MapImage(0), open, at), 20);
}

} // namespace
