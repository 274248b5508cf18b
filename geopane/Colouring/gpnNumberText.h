#pragma once

// Numbers inside the colour texts, legend files and gradient files. These
// travel between machines (inside downloaded packages too), so they are
// written with "." whatever the user's number format, and read with "."
// first and the user's decimal separator second (files written under a comma
// format by older versions still read).

#include <QString>

namespace gpn {

// Value by a printf format (e.g. "%.4f"), always with ".".
QString FormatPointFloat(const char* Format, double Value);

// Value by a printf format in the user's number format (legend labels).
QString FormatUserFloat(const char* Format, double Value);

bool TryStrToFloatPointFirst(const QString& Text, double& Value);
// Raises the platform's conversion error when neither separator reads.
double StrToFloatPointFirst(const QString& Text);

} // namespace gpn
