#pragma once

// Small painting helpers the controls share.

#include "trvColor.h"

#include <QColor>
#include <QString>

class QPainter;

namespace trw {

// A stored colour as a QColor; system colours resolve against the
// application palette.
QColor QColorOf(trv::TColor Color);

// Text reading upwards whose box (as wide as the text, one line high) has its
// lower-left corner at (X, Y): the box of the text turned a quarter to the
// left. The box is filled with Background first unless it is invalid.
void DrawUpwardText(QPainter& Canvas, int X, int Y, const QString& Text, const QColor& Background);

} // namespace trw
