/*
 * Rasterizes a vector file with GDAL into an in-memory band and counts the pixels set.
 * GdalOpenReadBurn joins the parts: ReadOgrGeometries passes on each geometry with its ownership,
 * a batch collects them, TGdalTarget burns the batch and DestroyGeometries frees it. GDAL's
 * drivers have to be registered before the first call. A failed open, create, burn or read-back
 * exits the process, so callers get no error to check.
 */
#include "trvBenchOgr.h"

#include <QFile>

#include <gdal_alg.h>

#include <cpl_error.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace trvbench {

namespace {

[[noreturn]] void GdalFailed(const char* What)
{
    std::fprintf(stderr, "%s failed: %s\n", What, CPLGetLastErrorMsg());
    std::exit(1);
}

} // namespace

GDALDatasetH OpenOgrOrExit(const QString& FileName)
{
    const QByteArray name = QFile::encodeName(FileName);
    GDALDatasetH source =
        GDALOpenEx(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!source) {
        std::fprintf(stderr, "GDAL cannot open %s: %s\n", name.constData(), CPLGetLastErrorMsg());
        std::exit(1);
    }
    return source;
}

TGdalTarget::TGdalTarget(const TGdalRaster& Raster)
    : FSize(Raster.Size), FDataset(GDALCreate(GDALGetDriverByName("MEM"), "", Raster.Size.width(),
                                              Raster.Size.height(), 1, GDT_Byte, nullptr))
{
    if (!FDataset)
        GdalFailed("GDALCreate (MEM)");
    // GDAL's order is left, pixel width, rotation, top, rotation, pixel height. The height is
    // negative when Top is north of Bottom: from -34 to -47 over 800 rows gives -0.01625.
    double transform[6] = {Raster.Left, (Raster.Right - Raster.Left) / FSize.width(), 0, Raster.Top,
                           0,           (Raster.Bottom - Raster.Top) / FSize.height()};
    GDALSetGeoTransform(FDataset, transform);
}

TGdalTarget::~TGdalTarget()
{
    GDALClose(FDataset);
}

void TGdalTarget::Burn(std::vector<OGRGeometryH>& Geometries)
{
    if (Geometries.empty())
        return;
    int band = 1;
    // One value per geometry for the single band. Values kept from an earlier batch are 255 too,
    // so resizing never leaves a wrong one.
    FBurnValues.resize(Geometries.size(), 255.0);
    if (GDALRasterizeGeometries(FDataset, 1, &band, int(Geometries.size()), Geometries.data(), nullptr,
                                nullptr, FBurnValues.data(), nullptr, nullptr, nullptr) != CE_None)
        GdalFailed("GDALRasterizeGeometries");
}

int64_t TGdalTarget::Pixels() const
{
    const int width = FSize.width(), height = FSize.height();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    if (GDALRasterIO(GDALGetRasterBand(FDataset, 1), GF_Read, 0, 0, width, height, pixels.data(), width,
                     height, GDT_Byte, 0, 0) != CE_None)
        GdalFailed("reading the burnt raster");
    // A new MEM band starts at zero, so nonzero means burnt; a pixel covered by several geometries
    // counts once.
    return std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; });
}

void ReadOgrGeometries(const QString& FileName, bool AsLines, const std::function<void(OGRGeometryH)>& Take)
{
    GDALDatasetH source = OpenOgrOrExit(FileName);
    OGRLayerH layer = GDALDatasetGetLayer(source, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        // Stealing detaches the geometry, so it outlives the feature destroyed below. A feature
        // without one gives null and is passed over. The conversion to lines consumes g and
        // returns the geometry that Take then owns.
        if (OGRGeometryH g = OGR_F_StealGeometry(feature))
            Take(AsLines ? OGR_G_ForceToMultiLineString(g) : g);
        OGR_F_Destroy(feature);
    }
    GDALClose(source);
}

void DestroyGeometries(std::vector<OGRGeometryH>& Geometries)
{
    for (OGRGeometryH g : Geometries)
        OGR_G_DestroyGeometry(g);
    Geometries.clear();
}

int64_t GdalOpenReadBurn(const QString& FileName, bool AsLines, const TGdalRaster& Raster)
{
    constexpr size_t kBatch = 64;
    TGdalTarget target(Raster);
    std::vector<OGRGeometryH> batch;
    batch.reserve(kBatch);
    ReadOgrGeometries(FileName, AsLines, [&](OGRGeometryH G) {
        batch.push_back(G);
        if (batch.size() == kBatch) {
            target.Burn(batch);
            DestroyGeometries(batch);
        }
    });
    // Burns what is left over: of 130 geometries, two batches of 64 went in the callback and 2
    // remain. After an exact multiple of 64 the batch is empty and Burn returns at once.
    target.Burn(batch);
    DestroyGeometries(batch);
    return target.Pixels();
}

} // namespace trvbench
