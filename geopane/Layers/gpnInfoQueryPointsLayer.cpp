#include "gpnInfoQueryPointsLayer.h"

#include "trvExceptions.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace gpn {

using namespace trv;

// ---------------------------------------------------------------------------
// TInfoQueryPoint

TInfoQueryPoint::TInfoQueryPoint(TInfoQueryPointLayer* Layer, const TMapPoint& Point, TColor32 Color)
    : FLayer(Layer), FColor(Color), FPoint(Point)
{}

void TInfoQueryPoint::Changed()
{
    if (FLayer)
        FLayer->Invalidate();
}

void TInfoQueryPoint::SetColor(TColor32 Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TInfoQueryPoint::SetPoint(const TMapPoint& Value)
{
    if (FPoint.Equals(Value))
        return;
    FPoint = Value;
    Changed();
}

void TInfoQueryPoint::SetPointLabel(const QString& Value)
{
    if (FPointLabel == Value)
        return;
    FPointLabel = Value;
    Changed();
}

QString TInfoQueryPoint::LabelOrLocation() const
{
    return FPointLabel.isEmpty() ? FPoint.ToString(true) : FPointLabel;
}

// ---------------------------------------------------------------------------
// TInfoQueryPointList

TInfoQueryPoint* TInfoQueryPointList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FItems[size_t(Index)].get();
}

int TInfoQueryPointList::IndexOf(const TInfoQueryPoint* Point) const
{
    const auto It =
        std::find_if(FItems.begin(), FItems.end(), [Point](const auto& P) { return P.get() == Point; });
    return It == FItems.end() ? -1 : int(It - FItems.begin());
}

TInfoQueryPoint* TInfoQueryPointList::Add(std::unique_ptr<TInfoQueryPoint> Point)
{
    return Insert(Count(), std::move(Point));
}

TInfoQueryPoint* TInfoQueryPointList::Insert(int Index, std::unique_ptr<TInfoQueryPoint> Point)
{
    if (!Point)
        throw EArgumentNilException(QStringLiteral("Point"));
    if (Index < 0 || Index > Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    TInfoQueryPoint* Raw = Point.get();
    FItems.insert(FItems.begin() + Index, std::move(Point));
    if (FOnNotify)
        FOnNotify(Raw, lnAdded);
    return Raw;
}

void TInfoQueryPointList::Delete(int Index)
{
    Items(Index);
    std::unique_ptr<TInfoQueryPoint> Point = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    if (FOnNotify)
        FOnNotify(Point.get(), lnDeleted);
}

int TInfoQueryPointList::Remove(TInfoQueryPoint* Point)
{
    const int Index = IndexOf(Point);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

std::unique_ptr<TInfoQueryPoint> TInfoQueryPointList::Extract(TInfoQueryPoint* Point)
{
    const int Index = IndexOf(Point);
    if (Index < 0)
        return nullptr;
    std::unique_ptr<TInfoQueryPoint> Taken = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    if (FOnNotify)
        FOnNotify(Taken.get(), lnExtracted);
    return Taken;
}

void TInfoQueryPointList::Clear()
{
    while (!FItems.empty())
        Delete(0);
}

// ---------------------------------------------------------------------------
// Marker

void InfoPointPaint(const TMapPoint& Point, QPainter& Canvas, TColor32 Color, bool Translucent, int32_t Size,
                    int32_t LineWidth)
{
    if (Size <= 0)
        Size = 20;
    if (LineWidth < 0)
        LineWidth = 3;
    const double X = double(Point.X);
    const double Y = double(Point.Y);
    const QPolygonF Triangle(
        {QPointF(X, Y), QPointF(X - Size / 2.0, Y - Size), QPointF(X + Size / 2.0, Y - Size)});
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, true);
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(QColor::fromRgba(Color));
    Canvas.drawPolygon(Triangle);
    if (LineWidth != 0) {
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(QPen(QColor(0, 0, 0, Translucent ? 100 : 255), LineWidth));
        Canvas.drawPolygon(Triangle);
    }
    Canvas.restore();
}

// ---------------------------------------------------------------------------
// TInfoQueryPointLayer

TInfoQueryPointLayer::TInfoQueryPointLayer(const ILayerManagerPtr& LayerManager)
    : TBaseLayerManagerLayer(LayerManager),
      FPoints([this](TInfoQueryPoint* Point, TListNotification Action) { PointsNotify(Point, Action); })
{}

TInfoQueryPointLayer::~TInfoQueryPointLayer()
{
    // Subscribers hear of each point; a layer being destroyed does not
    // invalidate itself.
    FDestroying = true;
    FPoints.Clear();
}

void TInfoQueryPointLayer::PointsNotify(TInfoQueryPoint* Point, TListNotification Action)
{
    if (Action == lnAdded)
        FOnAdded.Send(this, Point);
    else
        FOnRemoved.Send(this, Point);
    if (!FDestroying)
        Invalidate();
}

void TInfoQueryPointLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseLayerManagerLayer::Paint(World, Viewport, Canvas);
    for (int i = 0; i < FPoints.Count(); ++i) {
        const TInfoQueryPoint* P = FPoints[i];
        InfoPointPaint(Viewport.MapPointToPoint(P->Point()), Canvas, P->Color(), true, -1, 3);
    }
}

} // namespace gpn
