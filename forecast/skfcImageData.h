#pragma once

#include "trvType.h"

#include <QString>

namespace sk {

// One month's grid as a loose file "NN.dat" in folder Path: 32-bit
// little-endian integers, the value times 100, -9999 for no data.
void WriteImageData(const QString& Path, const trv::TDoubleArray& Data, int32_t Index);
// Missing file: EFileNotFoundException with the file's path; a size that is
// not a multiple of 4: "Invalid data size".
void ReadImageData(const QString& Path, int32_t Index, trv::TDoubleArray& Data);
void ReadImageData(const QString& Path, int32_t Index, trv::TSingleArray& Data);

// The grid file's name in Path for file number Index.
QString ImageDataFileName(const QString& Path, int32_t Index);

// Scaled integers from their little-endian bytes; "Invalid data size" when
// the byte count is not a multiple of 4.
trv::TIntegerArray ScaledIntsFromBytes(const char* Data, qsizetype Size);

} // namespace sk
