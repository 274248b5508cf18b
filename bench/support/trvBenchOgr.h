#pragma once

// GDAL as the shapefile benchmarks' anchor: built only where GDAL's
// development files are.

#include <gdal.h>
#include <ogr_api.h>

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace trvbench {

// The file opened read-only as a vector dataset; on failure the program
// ends with GDAL's reason.
GDALDatasetH OpenOgrOrExit(const QString& FileName);

// A raster GDAL burns into: its size in pixels and the map area it covers
// (top-left corner of the top-left pixel, bottom-right corner of the
// bottom-right one).
struct TGdalRaster
{
    QSize Size;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// GDAL's target: a new MEM dataset of the raster's size and area, burnt
// (255) geometry by geometry. Any GDAL failure ends the program with GDAL's
// reason.
class TGdalTarget
{
public:
    explicit TGdalTarget(const TGdalRaster& Raster);
    TGdalTarget(const TGdalTarget&) = delete;
    TGdalTarget& operator=(const TGdalTarget&) = delete;
    ~TGdalTarget();

    void Burn(std::vector<OGRGeometryH>& Geometries);
    // The pixels burnt so far.
    int64_t Pixels() const;

private:
    QSize FSize;
    GDALDatasetH FDataset;
    std::vector<double> FBurnValues;
};

// Reads the file's features in order, each geometry (with AsLines polygons
// as their rings as lines) handed to Take, which owns it from then on.
void ReadOgrGeometries(const QString& FileName, bool AsLines, const std::function<void(OGRGeometryH)>& Take);

void DestroyGeometries(std::vector<OGRGeometryH>& Geometries);

// GDAL's streaming path: open, read the features one by one and burn them in
// batches of 64 into a new TGdalTarget (the batch's geometries freed after
// each burn). Gives the pixels burnt.
int64_t GdalOpenReadBurn(const QString& FileName, bool AsLines, const TGdalRaster& Raster);

} // namespace trvbench
