#pragma once

// Helpers for the controls' tests.

#include <QImage>
#include <QWidget>

namespace trwtest {

// What the widget paints, in Format_ARGB32 (transparent where it paints
// nothing).
inline QImage Grab(QWidget& Widget)
{
    QImage Image(Widget.size(), QImage::Format_ARGB32);
    Image.fill(0);
    Widget.render(&Image);
    return Image;
}

} // namespace trwtest
