#pragma once

// Small helpers the controls share for painting: colours of the stored
// encodings as QColors, rounding, and a guarded paint of a rendered image.

#include "trvColor.h"
#include "trvFloatUtils.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <functional>

class QPainter;
class QString;
class QWidget;

namespace trw {

// A window colour (system colours resolved from the palette), opaque.
QColor VclToQColor(trv::TColor Color);

// To the nearest integer, halves to even (the core's rounding).
using trv::RoundToInt;

// Paints what Render returns at the widget's top-left corner; an exception
// of Render is reported and leaves the widget usable.
void PaintRendered(QWidget* Widget, const std::function<QImage()>& Render);

// Text reading upwards whose box (as wide as the text, one line high) has its
// lower-left corner at (X, Y): the box of the text turned a quarter to the
// left. The box is filled with Background first unless it is invalid.
void DrawUpwardText(QPainter& Canvas, int X, int Y, const QString& Text, const QColor& Background);

} // namespace trw
