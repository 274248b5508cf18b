#pragma once

// GDAL as the shapefile benchmarks' anchor: built only where GDAL's
// development files are.

#include <gdal.h>

#include <QString>

namespace trvbench {

// The file opened read-only as a vector dataset; on failure the program
// ends with GDAL's reason.
GDALDatasetH OpenOgrOrExit(const QString& FileName);

} // namespace trvbench
