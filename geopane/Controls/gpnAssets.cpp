/*
 * Draws a set of small icons in code, once, when GetInstance is first called, and keeps them in
 * the single instance. Each icon is a callback that Icon runs on a transparent square image with
 * pen and brush already set to the ink colour. The order of the push_back calls fixes each icon's
 * index in FLayerPanelAssets.
 */
#include "gpnAssets.h"

#include <QPainter>
#include <QPolygon>

#include <functional>

namespace gpn {

namespace {

const QColor kInk(64, 64, 64);

QImage Icon(const std::function<void(QPainter&)>& Draw)
{
    QImage image(TGeoPaneAssets::kImageSize, TGeoPaneAssets::kImageSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(kInk);
    p.setBrush(kInk);
    Draw(p);
    return image;
}

// An eye; closed, it is struck through.
void Eye(QPainter& P, bool Open)
{
    // Drops the preset brush, which would fill the ellipse and hide the pupil.
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QRect(1, 3, 9, 5));
    if (Open) {
        P.setBrush(kInk);
        P.drawRect(QRect(4, 4, 3, 3));
    } else {
        P.drawLine(1, 10, 10, 1);
    }
}

} // namespace

TGeoPaneAssets& TGeoPaneAssets::GetInstance()
{
    static TGeoPaneAssets instance;
    return instance;
}

TGeoPaneAssets::TGeoPaneAssets()
{
    // Closed: a triangle pointing right; open: pointing down.
    FLayerPanelAssets.push_back(Icon([](QPainter& p) {
        p.drawPolygon(QPolygon({{4, 2}, {8, 6}, {4, 10}}));
    }));
    FLayerPanelAssets.push_back(Icon([](QPainter& p) {
        p.drawPolygon(QPolygon({{2, 4}, {10, 4}, {6, 8}}));
    }));
    FLayerPanelAssets.push_back(Icon([](QPainter& p) { Eye(p, false); }));
    FLayerPanelAssets.push_back(Icon([](QPainter& p) { Eye(p, true); }));
    // A stack of sheets.
    FLayerPanelAssets.push_back(Icon([](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(1, 5, 8, 5));
        // Only the top and right edges of the rear sheet show.
        p.drawLine(3, 3, 10, 3);
        p.drawLine(10, 3, 10, 8);
    }));
    // Three bars.
    FLayerPanelAssets.push_back(Icon([](QPainter& p) {
        // Bars two pixels high, three apart, leave one clear row between them.
        for (int y : {2, 5, 8})
            p.fillRect(QRect(1, y, 10, 2), kInk);
    }));
}

} // namespace gpn
