#pragma once

// A shapefile loaded whole into memory: the records of its ".shp" sorted into
// one list per shape kind, in file order, with the file's bounds and shape
// type. Coordinates pass through an optional point converter while loading.

#include "trvLonLatExtent.h"
#include "trvShapeFileReader.h"
#include "trvShapePointConverter.h"

#include <QString>

#include <memory>
#include <vector>

namespace trv {

using TShpPointM = TShapeFileReader::TShpPointM;
using TShpPointZ = TShapeFileReader::TShpPointZ;
using TShpBoundingBox = TShapeFileReader::TShpBoundingBox;
using TShpBoundingBoxM = TShapeFileReader::TShpBoundingBoxM;
using TShpBoundingBoxZ = TShapeFileReader::TShpBoundingBoxZ;
using TShpPointArr = TShapeFileReader::TShpPointArr;
using TShpPointMArr = TShapeFileReader::TShpPointMArr;
using TShpPointZArr = TShapeFileReader::TShpPointZArr;
using TShpPartArr = TShapeFileReader::TShpPartArr;
using TShpPartMArr = TShapeFileReader::TShpPartMArr;
using TShpPartZArr = TShapeFileReader::TShpPartZArr;

struct TShpFileNullShape
{
    uint32_t RecordNo = 0;
    explicit TShpFileNullShape(uint32_t ARecordNo) : RecordNo(ARecordNo) {}
};

struct TShpFilePoint
{
    uint32_t RecordNo = 0;
    TShpPoint Point;
    TShpFilePoint(uint32_t ARecordNo, const TShpPoint& APoint) : RecordNo(ARecordNo), Point(APoint) {}
};

struct TShpFilePointM
{
    uint32_t RecordNo = 0;
    TShpPointM PointM;
    TShpFilePointM(uint32_t ARecordNo, const TShpPointM& APoint) : RecordNo(ARecordNo), PointM(APoint) {}
};

struct TShpFilePointZ
{
    uint32_t RecordNo = 0;
    TShpPointZ PointZ;
    TShpFilePointZ(uint32_t ARecordNo, const TShpPointZ& APoint) : RecordNo(ARecordNo), PointZ(APoint) {}
};

// A record of parts (polylines, polygons) or of points (multipoints).
template <typename TBox, typename TArray> struct TShpFileShapeOf
{
    uint32_t RecordNo = 0;
    TBox BoundingBox;
    TArray Parts;
    TShpFileShapeOf(uint32_t ARecordNo, const TBox& ABox, TArray AParts)
        : RecordNo(ARecordNo), BoundingBox(ABox), Parts(std::move(AParts))
    {}
};

template <typename TBox, typename TArray> struct TShpFileMultiPointOf
{
    uint32_t RecordNo = 0;
    TBox BoundingBox;
    TArray Points;
    TShpFileMultiPointOf(uint32_t ARecordNo, const TBox& ABox, TArray APoints)
        : RecordNo(ARecordNo), BoundingBox(ABox), Points(std::move(APoints))
    {}
};

using TShpFilePolyLineShape = TShpFileShapeOf<TShpBoundingBox, TShpPartArr>;
using TShpFilePolyLineMShape = TShpFileShapeOf<TShpBoundingBoxM, TShpPartMArr>;
using TShpFilePolyLineZShape = TShpFileShapeOf<TShpBoundingBoxZ, TShpPartZArr>;
using TShpFilePolygonMShape = TShpFileShapeOf<TShpBoundingBoxM, TShpPartMArr>;
using TShpFilePolygonZShape = TShpFileShapeOf<TShpBoundingBoxZ, TShpPartZArr>;
using TShpFileMultiPointShape = TShpFileMultiPointOf<TShpBoundingBox, TShpPointArr>;
using TShpFileMultiPointMShape = TShpFileMultiPointOf<TShpBoundingBoxM, TShpPointMArr>;
using TShpFileMultiPointZShape = TShpFileMultiPointOf<TShpBoundingBoxZ, TShpPointZArr>;

struct TShpFilePolygonShape : TShpFileShapeOf<TShpBoundingBox, TShpPartArr>
{
    using TShpFileShapeOf::TShpFileShapeOf;

    // Even-odd test against part 0 (the outer ring); with CheckHoles a point
    // inside any later part (a hole) is outside. Bounds are inclusive.
    bool PointInPolygon(double X, double Y, bool CheckHoles) const;
};

class TShpFile
{
public:
    explicit TShpFile(IShapePointConverterPtr PointConverter = nullptr);

    // Loads the ".shp" named; the converter may be none. Any failure passes
    // on and nothing is returned.
    static std::unique_ptr<TShpFile> LoadFromFile(const QString& FileName,
                                                  IShapePointConverterPtr PointConverter = nullptr);

    const std::vector<TShpFileNullShape>& NullShapes() const { return FNullShapes; }
    const std::vector<TShpFilePoint>& Points() const { return FPoints; }
    const std::vector<TShpFilePointM>& PointMs() const { return FPointMs; }
    const std::vector<TShpFilePointZ>& PointZs() const { return FPointZs; }
    const std::vector<TShpFilePolygonShape>& PolygonShapes() const { return FPolygonShapes; }
    const std::vector<TShpFilePolygonMShape>& PolygonMShapes() const { return FPolygonMShapes; }
    const std::vector<TShpFilePolygonZShape>& PolygonZShapes() const { return FPolygonZShapes; }
    const std::vector<TShpFilePolyLineShape>& PolyLineShapes() const { return FPolyLineShapes; }
    const std::vector<TShpFilePolyLineMShape>& PolyLineMShapes() const { return FPolyLineMShapes; }
    const std::vector<TShpFilePolyLineZShape>& PolyLineZShapes() const { return FPolyLineZShapes; }
    const std::vector<TShpFileMultiPointShape>& MultiPointShapes() const { return FMultiPointShapes; }
    const std::vector<TShpFileMultiPointMShape>& MultiPointMShapes() const { return FMultiPointMShapes; }
    const std::vector<TShpFileMultiPointZShape>& MultiPointZShapes() const { return FMultiPointZShapes; }
    const QString& FileName() const { return FFileName; }
    TShapeTypeEnum ShapeType() const { return FShapeType; }
    // The file's bounds: its places' extent (PlaceExtent: MaxX past 180 for
    // shapes across it) when it has any; else the header's box, its two
    // corners converted.
    double MinX() const { return FMinX; }
    double MinY() const { return FMinY; }
    double MaxX() const { return FMaxX; }
    double MaxY() const { return FMaxY; }
    // Where the points and vertices lie, read as longitude and latitude after
    // any conversion: each part's vertices joined the short way, as the maps
    // draw them, and those that are no place left out.
    const TLonLatExtent& PlaceExtent() const { return FPlaceExtent; }
    // The bounds the file's header gives, as stored: before any conversion.
    const TShpBoundingBox& StoredBounds() const { return FStoredBounds; }
    // The box, as stored, of the points and vertices that are places once
    // converted (see PlaceExtent); StoredBounds when there was no
    // conversion or no place.
    const TShpBoundingBox& StoredPlaceBounds() const { return FStoredPlaceBounds; }

private:
    friend class TShapeFileReaderAdapter;

    std::vector<TShpFilePointZ> FPointZs;
    std::vector<TShpFileMultiPointShape> FMultiPointShapes;
    std::vector<TShpFilePolygonShape> FPolygonShapes;
    std::vector<TShpFileNullShape> FNullShapes;
    std::vector<TShpFilePolyLineShape> FPolyLineShapes;
    std::vector<TShpFileMultiPointMShape> FMultiPointMShapes;
    std::vector<TShpFilePolygonMShape> FPolygonMShapes;
    std::vector<TShpFilePolyLineMShape> FPolyLineMShapes;
    std::vector<TShpFilePoint> FPoints;
    std::vector<TShpFileMultiPointZShape> FMultiPointZShapes;
    std::vector<TShpFilePolygonZShape> FPolygonZShapes;
    std::vector<TShpFilePolyLineZShape> FPolyLineZShapes;
    std::vector<TShpFilePointM> FPointMs;
    QString FFileName;
    TShapeTypeEnum FShapeType = stNullShape;
    double FMinX = 0;
    double FMinY = 0;
    double FMaxX = 0;
    double FMaxY = 0;
    TShpBoundingBox FStoredBounds;
    TShpBoundingBox FStoredPlaceBounds;
    TLonLatExtent FPlaceExtent;
    IShapePointConverterPtr FPointConverter;
};

// Joins a reader to the file it fills; lives only while a file loads.
class TShapeFileReaderAdapter
{
public:
    TShapeFileReaderAdapter(TShapeFileReader& Reader, TShpFile& ShpFile,
                            IShapePointConverterPtr PointConverter);
    ~TShapeFileReaderAdapter();
    TShapeFileReaderAdapter(const TShapeFileReaderAdapter&) = delete;
    TShapeFileReaderAdapter& operator=(const TShapeFileReaderAdapter&) = delete;

    // Gives the file its places' extent once every record is read.
    void Finish();

private:
    // Converts, and widens the stored box of places when it lands on one.
    template <typename TPoint> void ConvertPoint(TPoint& Point);
    template <typename TBox> void ConvertBox(TBox& Box) const;
    template <typename TPoints> void ConvertPoints(TPoints&& Points);
    template <typename TParts> void AddParts(const TParts& Parts);

    TShapeFileReader& FReader;
    TShpFile& FShpFile;
    IShapePointConverterPtr FPointConverter;
    TLonLatExtentBuilder FExtent;
    bool FAnyStoredPlace = false;
    TShpBoundingBox FStoredPlaces;
};

} // namespace trv
