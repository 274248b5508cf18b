#pragma once

// One entry of the places list: the place's pin and name, then one row per
// stored value (source icon, month and variable, colour swatch, value).

#include <QRect>

class QPainter;

namespace skv {

class TPlaceStoredValues;
class TTheme;

// 37 pixels for the pin and name, 35 per value and 3 between values.
int GetPlaceItemHeight(const TPlaceStoredValues& Values);

// Draws the entry of Values' place into Rect. Focused: the list has the
// keyboard focus (a selected entry then gets the focus rectangle). The
// painter's state is restored afterwards.
void RenderPlaceItem(const TPlaceStoredValues& Values, QPainter& Painter, const QRect& Rect,
                     const TTheme& Theme, bool Focused, bool Selected);

} // namespace skv
