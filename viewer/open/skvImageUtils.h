#pragma once

// The image of one month of a package variable, regridded to a regular
// latitude/longitude raster (cells outside the source latitudes -9999, other
// cells without data -9990).

#include "gpnIdrisiMapLayer.h"
#include "idlbIdrisiImageTypes.h"
#include "trvType.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace sk {
class TSkyrandelPackage;
}

namespace skv {

// The position in a month list of Count entries that MonthIndex stands for:
// an index past the end (a panel kept its index while a package with fewer
// months was opened) becomes the last entry. Raises
// EArgumentOutOfRangeException for a negative index or an empty list.
int32_t ClampMonthIndex(int32_t MonthIndex, int32_t Count, const QString& VarName);

// MonthIndex is a position in the variable's month list (GetMonths).
std::unique_ptr<idl::TAbstractImage> CreateMonthImage(sk::TSkyrandelPackage& Package, const QString& VarName,
                                                      int32_t MonthIndex, bool UseCache);
// The same in two steps: the month's grid is read from the package now
// (TSkyrandelPackage::ReadCheckedMonth: a grid that does not fit its
// coordinates raises sk::EPackageMemberError here), and the routine returned
// regrids it, on any thread (the package is not read
// again), into the buffers it is given.
gpn::TRasterImageMaker CreateMonthImageMaker(sk::TSkyrandelPackage& Package, const QString& VarName,
                                             int32_t MonthIndex, bool UseCache);

} // namespace skv
