#pragma once

// A map control over a lat/lon world of 360 x 180 pixels at scale 1, so that
// map point (x, y) starts at pixel (x + 180, 90 - y), a test layer that fills
// a map area with one colour and a custom mode object that records its calls.

#include "gpnBaseLayerManagerLayer.h"
#include "gpnGeoPaneControl.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include "trvSysUtils.h"

#include "TestSupport.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

namespace gpntest {

using namespace gpn;

// Fills its area (in map units) with one colour.
class TSquareLayer : public TBaseLayerManagerLayer
{
public:
    TSquareLayer(const ILayerManagerPtr& Manager, const TMapArea& Area, QRgb Colour,
                 const IWorldSystemPtr& System = TLatLonWorldSystemFactory::GetObject())
        : TBaseLayerManagerLayer(Manager), FColour(Colour)
    {
        if (System)
            FLayerArea = TWorldMapArea(Area, System);
        SetIsReadyToDraw(true);
    }

    int Paints = 0;
    std::function<void()> OnPaint;

    void Paint(const TWorld&, const TWorldViewport& Viewport, QPainter& Canvas) override
    {
        ++Paints;
        if (OnPaint)
            OnPaint();
        const TMapArea r = Viewport.GetRect(LayerArea().Area);
        const QPoint a = TMapPoint(r.Left, r.Top).ToPoint();
        const QPoint b = TMapPoint(r.Right, r.Bottom).ToPoint();
        Canvas.fillRect(QRect(a, b - QPoint(1, 1)), QColor::fromRgba(FColour));
    }
    QString GetLayerTypeName() const override { return QStringLiteral("Square"); }
    QString ClassName() const override { return QStringLiteral("TSquareLayer"); }
    void SetReady(bool Value) { SetIsReadyToDraw(Value); }

private:
    QRgb FColour;
};

// A host's custom mode object that records each call it gets.
class TRecordingCustomMode : public IGeoPaneControlCustomModeObject
{
public:
    std::vector<QString> Calls;
    bool ThrowOnDown = false;
    void MouseUp(TGeoPaneControl*, const QPoint& Pt, const TMapPoint&) override
    {
        Calls.push_back(QString("up %1,%2").arg(Pt.x()).arg(Pt.y()));
    }
    void MouseDown(TGeoPaneControl*, const QPoint& Pt, const TMapPoint& MapPt) override
    {
        if (ThrowOnDown)
            throw trv::EInvalidOperation("No tool for this map");
        Calls.push_back(QString("down %1,%2 at %3").arg(Pt.x()).arg(Pt.y()).arg(MapPt.ToString()));
    }
    void MouseMove(TGeoPaneControl*, const QPoint& Pt, const TMapPoint&) override
    {
        Calls.push_back(QString("move %1,%2").arg(Pt.x()).arg(Pt.y()));
    }
    Qt::CursorShape GetCursor() override { return Qt::PointingHandCursor; }
};

using trvtest::kBlue;
using trvtest::kCyan;
using trvtest::kRed;
using trvtest::kWhite;

class MapControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager = TLayerManagerFactory::GetObject();
        Map = std::make_unique<TGeoPaneControl>();
        Map->resize(360, 180);
        Map->SetLayerManager(Manager);
    }
    void TearDown() override { Map.reset(); }

    TSquareLayer* AddSquare(const TMapArea& Area, QRgb Colour,
                            const IWorldSystemPtr& System = TLatLonWorldSystemFactory::GetObject())
    {
        TSquareLayer* layer =
            Manager->GetLayers().Add(std::make_unique<TSquareLayer>(Manager, Area, Colour, System));
        // A new viewport keeps the world's top-left corner at the view's
        // centre; the tests start from it at the top-left pixel.
        if (!Homed && Map->Viewport()) {
            Map->Viewport()->SetTranslation({0, 0});
            Homed = true;
        }
        return layer;
    }

    // What the control draws on the screen (through its composite).
    QImage Screen() { return trvtest::Grab(*Map); }
    // What it draws afresh on another painter.
    QImage Painted()
    {
        QImage image(Map->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Map->PaintMap(painter);
        return image;
    }

    QPoint PixelOf(long double X, long double Y) const
    {
        return Map->Viewport()->MapPointToPoint(TMapPoint(X, Y)).ToPoint();
    }
    TMapPoint MapOf(QPoint Pt) const { return Map->Viewport()->PointToMapPoint(TMapPoint(Pt)); }
    // The map point of the pixel's centre, half a pixel right of and below
    // its top-left corner.
    TMapPoint CentreOf(QPoint Pixel) const
    {
        return Map->Viewport()->PointToMapPoint(TMapPoint(Pixel.x() + 0.5L, Pixel.y() + 0.5L));
    }

    void Drag(Qt::MouseButton Button, QPoint From, QPoint To)
    {
        QTest::mousePress(Map.get(), Button, Qt::NoModifier, From);
        QTest::mouseMove(Map.get(), (From + To) / 2);
        QTest::mouseMove(Map.get(), To);
        QTest::mouseRelease(Map.get(), Button, Qt::NoModifier, To);
    }

    // A move with no button down (QTest moves only with one).
    void Hover(QPoint At)
    {
        QMouseEvent hover(QEvent::MouseMove, QPointF(At), Map->mapToGlobal(QPointF(At)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Map.get(), &hover);
    }

    // A mouse event through the map's window at a position with fractions,
    // as a scaled screen gives (trvtest::SendWindowMouseEvent); shows the
    // map first.
    void MouseAt(QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        if (!Map->isVisible()) {
            Map->show();
            ASSERT_TRUE(trvtest::WaitForWindowExposed(Map.get()));
        }
        trvtest::SendWindowMouseEvent(*Map, Type, At, Button, Held);
    }
    // A press at From, a move with the button held and its release at To.
    void DragAt(Qt::MouseButton Button, QPointF From, QPointF To)
    {
        MouseAt(QEvent::MouseButtonPress, From, Button, Button);
        MouseAt(QEvent::MouseMove, To, Qt::NoButton, Button);
        MouseAt(QEvent::MouseButtonRelease, To, Button, Qt::NoButton);
    }

    void Wheel(QPoint At, int Delta)
    {
        QWheelEvent event(QPointF(At), QPointF(Map->mapToGlobal(At)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Map.get(), &event);
    }

    ILayerManagerPtr Manager;
    std::unique_ptr<TGeoPaneControl> Map;
    bool Homed = false;
};

} // namespace gpntest
