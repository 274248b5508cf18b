#pragma once

#include "trvType.h"

#include <QString>

namespace sk {

// A coordinate file "<Name>.dat" in folder Path: little-endian 64-bit floats.
void WriteLocationData(const QString& Path, const QString& Name, const trv::TDoubleArray& Data);
// A size that is not a multiple of 8: "Invalid data size".
trv::TDoubleArray ReadLocationData(const QString& Path, const QString& Name);

// Coordinates from their little-endian bytes; "Invalid data size" when the
// byte count is not a multiple of 8.
trv::TDoubleArray LocationsFromBytes(const char* Data, qsizetype Size);

} // namespace sk
