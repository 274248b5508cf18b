#pragma once

// Mouse gestures as the platform delivers them to widgets.

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace trwtest {

// Press, release, double-click press, release: QTest's own double-click
// sends only the third, which views ignore without the press before it.
inline void DoubleClick(QWidget* W, const QPoint& Pt, Qt::MouseButton Button = Qt::LeftButton)
{
    QTest::mousePress(W, Button, {}, Pt);
    QTest::mouseRelease(W, Button, {}, Pt);
    QTest::mouseDClick(W, Button, {}, Pt);
    QTest::mouseRelease(W, Button, {}, Pt);
}

} // namespace trwtest
