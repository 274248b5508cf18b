#pragma once

#include <QFont>

namespace trv {

// Loads the font and draws its printable ASCII characters once into a
// scratch image. The first text painted in a font pays for finding the face
// (fontconfig), opening it, shaping and rendering each glyph; after this the
// text finds all of it cached. Meant for idle time, on the GUI thread.
void WarmUpFont(const QFont& Font);

} // namespace trv
