/*
 * Fills a TShpFile from a shapefile and tests points against its polygons. LoadFromFile hooks an
 * adapter to a reader; as the reader meets the header and each record, the adapter's handlers
 * convert coordinates if there is a converter, widen the running extent and append the record to
 * the list for its kind. Finish must follow the last record, because it replaces the header's
 * bounds with the extent gathered from the shapes. Two boxes are kept apart throughout: one in
 * converted coordinates, one in the coordinates as stored.
 */
#include "trvShapeFile.h"

#include <algorithm>

namespace trv {

namespace {

// The points of a part, walked by the even-odd rule: each vertex is paired
// with the one before it (the last one for the first).
bool InsideRing(std::span<const TShpPoint> Ring, double X, double Y)
{
    // For an empty ring count - 1 wraps round, but the loop never runs, j is not used and the
    // answer is false.
    bool inside = false;
    const size_t count = Ring.size();
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const TShpPoint& a = Ring[i];
        const TShpPoint& b = Ring[j];
        // Counts the edges crossed to the right of the point. Using >= for both ends counts a
        // shared vertex once and skips level edges, so the division is never by zero. In the
        // square (0,0), (10,0), (10,10), (0,10), the point (5,5) meets the left edge with 0 > 5,
        // false, and the right edge with 0 > -5, true: one crossing, so inside.
        if (((Y >= a.Y) != (Y >= b.Y)) && ((b.X - a.X) * (Y - a.Y) / (b.Y - a.Y) > X - a.X))
            inside = !inside;
    }
    return inside;
}

} // namespace

bool TShpFilePolygonShape::PointInPolygon(double X, double Y, bool CheckHoles) const
{
    if (Parts.empty())
        return false;
    // A cheap way out before walking the rings; it relies on the box being in the same coordinates
    // as the parts.
    if (!BoundingBox.Contains(X, Y))
        return false;
    bool result = InsideRing(Parts[0], X, Y);
    if (result && CheckHoles) {
        for (size_t i = 1; i < Parts.size(); ++i) {
            if (InsideRing(Parts[i], X, Y))
                return false;
        }
    }
    return result;
}

TShpFile::TShpFile(IShapePointConverterPtr PointConverter) : FPointConverter(std::move(PointConverter)) {}

std::unique_ptr<TShpFile> TShpFile::LoadFromFile(const QString& FileName,
                                                 IShapePointConverterPtr PointConverter)
{
    // The file and the adapter share the converter. If reading throws, the half-filled file is
    // freed here and the caller gets nothing.
    auto file = std::make_unique<TShpFile>(PointConverter);
    TShapeFileReader reader;
    {
        // The inner scope ends the adapter before the file is handed out; it must exist before
        // ReadFile, which delivers records through its handlers.
        TShapeFileReaderAdapter adapter(reader, *file, PointConverter);
        reader.ReadFile(FileName);
        adapter.Finish();
    }
    file->FFileName = FileName;
    return file;
}

template <typename TPoint> void TShapeFileReaderAdapter::ConvertPoint(TPoint& Point)
{
    // The stored values are kept because the conversion overwrites Point, and the box below is in
    // stored coordinates.
    const double x = Point.X, y = Point.Y;
    FPointConverter->Convert(x, y, Point.X, Point.Y);
    // The test is on the converted values: a point that lands on no longitude and latitude stays
    // converted but does not widen the stored box.
    if (!IsPlaceLongitude(Point.X) || !IsPlaceLatitude(Point.Y))
        return;
    if (!FAnyStoredPlace) {
        FAnyStoredPlace = true;
        // The first place sets all four sides, so no initial value gets into the box. Stored
        // points (3,4) and then (1,9) give 3,4,3,4 and then 1,4,3,9 as XMin, YMin, XMax, YMax.
        FStoredPlaces = {x, y, x, y};
        return;
    }
    FStoredPlaces.XMin = std::min(FStoredPlaces.XMin, x);
    FStoredPlaces.YMin = std::min(FStoredPlaces.YMin, y);
    FStoredPlaces.XMax = std::max(FStoredPlaces.XMax, x);
    FStoredPlaces.YMax = std::max(FStoredPlaces.YMax, y);
}

template <typename TBox> void TShapeFileReaderAdapter::ConvertBox(TBox& Box) const
{
    // Convert takes its inputs by value, so the same fields can serve as outputs. Any M or Z range
    // in the box is left alone.
    FPointConverter->Convert(Box.XMin, Box.YMin, Box.XMin, Box.YMin);
    FPointConverter->Convert(Box.XMax, Box.YMax, Box.XMax, Box.YMax);
}

template <typename TPoints> void TShapeFileReaderAdapter::ConvertPoints(TPoints&& Points)
{
    for (auto& point : Points)
        ConvertPoint(point);
}

template <typename TParts> void TShapeFileReaderAdapter::AddParts(const TParts& Parts)
{
    // Each part is added as a line of its own, so the end of one is not joined to the start of the
    // next.
    for (const auto& part : Parts)
        FExtent.AddLine(part);
}

void TShapeFileReaderAdapter::Finish()
{
    TShpFile& f = FShpFile;
    f.FPlaceExtent = FExtent.Extent();
    // Only ConvertPoint sets FAnyStoredPlace, so without a converter this is the header's box.
    f.FStoredPlaceBounds = FAnyStoredPlace ? FStoredPlaces : f.FStoredBounds;
    // With no places the bounds set by the header handler stand.
    if (f.FPlaceExtent.Places == 0)
        return;
    f.FMinX = f.FPlaceExtent.West;
    f.FMaxX = f.FPlaceExtent.East;
    f.FMinY = f.FPlaceExtent.South;
    f.FMaxY = f.FPlaceExtent.North;
}

TShapeFileReaderAdapter::TShapeFileReaderAdapter(TShapeFileReader& Reader, TShpFile& ShpFile,
                                                 IShapePointConverterPtr PointConverter)
    : FReader(Reader), FShpFile(ShpFile), FPointConverter(std::move(PointConverter))
{
    using R = TShapeFileReader;
    TShpFile& f = FShpFile;
    const bool convert = FPointConverter != nullptr;

    FReader.OnFileHeader = [this, &f, convert](R* Reader, uint32_t, int64_t FileLength, uint32_t,
                                               TShapeTypeEnum ShapeType, double XMin, double YMin,
                                               TNullableDouble, TNullableDouble, double XMax, double YMax,
                                               TNullableDouble, TNullableDouble) {
        f.FShapeType = ShapeType;
        TShpBoundingBox box{XMin, YMin, XMax, YMax};
        // Kept before ConvertBox changes the local copy.
        f.FStoredBounds = box;
        if (convert)
            ConvertBox(box);
        f.FMinX = box.XMin;
        f.FMinY = box.YMin;
        f.FMaxX = box.XMax;
        f.FMaxY = box.YMax;
        // Memory comes as the checked records take it, never for what the
        // header or the file's size claims. A point file's records are 28
        // bytes each: one reservation up front, bounded by the bytes present,
        // whose pages come only as points are stored.
        const int64_t length = std::min(FileLength, Reader->DataSize());
        // A length of 184 reserves (184 - 100) / 28 = 3 points. The test for more than 100 keeps a
        // short or negative length from becoming a huge size_t.
        if (ShapeType == stPoint && length > 100)
            f.FPoints.reserve(size_t((length - 100) / 28));
    };
    FReader.OnNullShape = [&f](R*, uint32_t RecordNo) { f.FNullShapes.emplace_back(RecordNo); };
    FReader.OnPointShape = [this, &f, convert](R*, uint32_t RecordNo, const TShpPoint& Point) {
        // The reader's point is const, so a copy is converted; the extent and the list both take
        // the converted values.
        TShpPoint p = Point;
        if (convert)
            ConvertPoint(p);
        FExtent.AddPoint(p.X, p.Y);
        f.FPoints.emplace_back(RecordNo, p);
    };
    FReader.OnPointMShape = [this, &f, convert](R*, uint32_t RecordNo, const R::TShpPointM& Point) {
        R::TShpPointM p = Point;
        if (convert)
            ConvertPoint(p);
        FExtent.AddPoint(p.X, p.Y);
        f.FPointMs.emplace_back(RecordNo, p);
    };
    FReader.OnPointZShape = [this, &f, convert](R*, uint32_t RecordNo, const R::TShpPointZ& Point) {
        R::TShpPointZ p = Point;
        if (convert)
            ConvertPoint(p);
        FExtent.AddPoint(p.X, p.Y);
        f.FPointZs.emplace_back(RecordNo, p);
    };

    // Every point of every part converted, then the box's two corners.
    auto parts = [this, convert](auto& List) {
        // List refers to a member of the file, so the file has to stay in place while records
        // arrive. The auto parameters let one body serve the plain, M and Z kinds.
        return [this, convert, &List](R*, uint32_t RecordNo, auto& Box, auto& Parts) {
            if (convert) {
                ConvertPoints(Parts.Points());
                ConvertBox(Box);
            }
            // Has to come after conversion, as the extent is in longitude and latitude, and before
            // the move below, which gives the vertices away.
            AddParts(Parts);
            List.emplace_back(RecordNo, Box, std::move(Parts));
        };
    };
    FReader.OnPolyLineShape = parts(f.FPolyLineShapes);
    FReader.OnPolygonShape = parts(f.FPolygonShapes);
    FReader.OnPolyLineMShape = parts(f.FPolyLineMShapes);
    FReader.OnPolygonMShape = parts(f.FPolygonMShapes);
    FReader.OnPolyLineZShape = parts(f.FPolyLineZShapes);
    FReader.OnPolygonZShape = parts(f.FPolygonZShapes);

    auto points = [this, convert](auto& List) {
        return [this, convert, &List](R*, uint32_t RecordNo, auto& Box, auto& Points) {
            if (convert) {
                ConvertPoints(Points);
                ConvertBox(Box);
            }
            // Multipoints go in as separate points, not as a line, since nothing joins them.
            FExtent.AddPoints(Points);
            List.emplace_back(RecordNo, Box, std::move(Points));
        };
    };
    FReader.OnMultiPointShape = points(f.FMultiPointShapes);
    FReader.OnMultiPointMShape = points(f.FMultiPointMShapes);
    FReader.OnMultiPointZShape = points(f.FMultiPointZShapes);
}

TShapeFileReaderAdapter::~TShapeFileReaderAdapter()
{
    // The record handlers refer to this adapter or to the file's lists, and in LoadFromFile the
    // reader outlives the adapter. A handler added for a new record kind needs its reset here too.
    FReader.OnNullShape = nullptr;
    FReader.OnPointShape = nullptr;
    FReader.OnPointMShape = nullptr;
    FReader.OnPointZShape = nullptr;
    FReader.OnPolyLineShape = nullptr;
    FReader.OnPolygonShape = nullptr;
    FReader.OnPolyLineMShape = nullptr;
    FReader.OnPolygonMShape = nullptr;
    FReader.OnPolyLineZShape = nullptr;
    FReader.OnPolygonZShape = nullptr;
    FReader.OnMultiPointShape = nullptr;
    FReader.OnMultiPointMShape = nullptr;
    FReader.OnMultiPointZShape = nullptr;
}

} // namespace trv
