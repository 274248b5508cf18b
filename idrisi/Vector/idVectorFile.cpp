/*
 * Loads, saves and queries vector layers kept as a data file plus a ".dvc" header of labelled text
 * lines. Loading goes header first, because the header decides the layer type and whether the data
 * is parsed as binary or text; both parsers build features point by point and hand them to
 * AddFeature, which maintains the bounding box and WrittenTo. Saving runs the other way: the data
 * is written first, as text, and the header then receives the file type, bounds and layer type.
 * Hole rings share their polygon's point list, divided by (0, 0) points, and the hit test, area
 * and centroid code all rely on that mark.
 */
#include "idVectorFile.h"

#include "idHeaderUtils.h"
#include "idlFileIO.h"
#include "idlNumberText.h"
#include "trvFileIO.h"
#include "trvGraphicPrims.h"
#include "trvTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace idl {

// ---------------------------------------------------------------- header

bool TVectorHeader::IsLatLon() const
{
    // AddReadPoint depends on this answer to decide whether negative x values are shifted by 360.
    return trv::SameText(FRefSystem, "latlong") || trv::SameText(FRefSystem, "latlon") ||
           trv::SameText(FRefSystem, "lat/long");
}

// An empty or unlisted object type gives ltNull, which TVector::LoadFromStream refuses to load.
trm::TLayerType TVectorHeader::LayerType() const
{
    if (trv::SameText(FObjType, "POINT"))
        return trm::ltPoint;
    if (trv::SameText(FObjType, "LINE"))
        return trm::ltLine;
    if (trv::SameText(FObjType, "POLYGON"))
        return trm::ltPoly;
    return trm::ltNull;
}

void TVectorHeader::SetLayerType(trm::TLayerType value)
{
    switch (value) {
    case trm::ltPoint:
        FObjType = "POINT";
        break;
    case trm::ltLine:
        FObjType = "LINE";
        break;
    case trm::ltPoly:
        FObjType = "POLYGON";
        break;
    // "NULL" is not among the words LayerType() knows, so it reads back as ltNull.
    default:
        FObjType = "NULL";
        break;
    }
}

void TVectorHeader::LoadFromStream(QIODevice& Stream)
{
    // The reset below clears fields left from an earlier load, so a key absent from this stream
    // ends up at its default. The separator is a setting of the caller and not part of the data,
    // so it is carried across.
    const QChar option = FDecimalSeparator;
    *this = TVectorHeader();
    FDecimalSeparator = option;
    const QChar separator = NumberSeparator(option);
    trv::TTextFileReader reader(&Stream);
    QString key, value;
    // These targets point into this object, so a georeference line is stored directly by
    // ReadGeoreferenceKey, and the loop then skips the text keys for that line.
    const TGeoreferenceTargets georeference{
        [this](const QString& v) { FRefSystem = v; }, &FRefUnits, &FUnitDist, &FMinX, &FMaxX, &FMinY, &FMaxY};
    while (!reader.EndOfFile()) {
        IdrisiHeaderProcessLine(reader.ReadLine(), key, value);
        auto is = [&key](TDocKey known) { return IsDocKey(key, known); };
        if (ReadGeoreferenceKey(key, value, georeference, separator))
            continue;
        // A key that matches none of these is ignored, so extra header lines do not stop a load.
        if (is(TDocKey::FileTitle))
            FTitle = value;
        else if (is(TDocKey::IdType))
            FIDType = value;
        else if (is(TDocKey::FileType))
            FFileType = value;
        else if (is(TDocKey::ObjectType))
            FObjType = value;
        else if (is(TDocKey::PosnError))
            FPosNError = value;
        else if (is(TDocKey::Resolution))
            FResolution = value;
    }
}

void TVectorHeader::SaveToStream(QIODevice& Stream) const
{
    trv::TTextFileWriter writer(&Stream);
    auto text = [&writer](TDocKey key, const QString& value) { writer.WriteLine(DocLabel(key) + value); };
    const QChar separator = NumberSeparator(FDecimalSeparator);
    auto number = [&text, separator](TDocKey key, float value) { text(key, FixedText(value, 4, separator)); };
    text(TDocKey::FileTitle, FTitle);
    text(TDocKey::IdType, FIDType);
    text(TDocKey::FileType, FFileType);
    text(TDocKey::ObjectType, FObjType);
    text(TDocKey::RefSystem, FRefSystem);
    text(TDocKey::RefUnits, FRefUnits);
    number(TDocKey::UnitDist, FUnitDist);
    number(TDocKey::MinX, FMinX);
    number(TDocKey::MaxX, FMaxX);
    number(TDocKey::MinY, FMinY);
    number(TDocKey::MaxY, FMaxY);
    text(TDocKey::PosnError, FPosNError);
    text(TDocKey::Resolution, FResolution);
    // The text has to reach the device before returning, since SaveToFile commits the file right
    // after this call.
    writer.Flush();
}

void TVectorHeader::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    OpenForReading(file);
    LoadFromStream(file);
}

void TVectorHeader::SaveToFile(const QString& FileName) const
{
    // If SaveToStream throws, Commit is not reached.
    TSafeFileWriter file(FileName);
    SaveToStream(file.Device());
    file.Commit();
}

// ---------------------------------------------------------------- feature

const TGeoPoint& TFeature::GetPoint(int32_t ind) const
{
    // The check is made on the signed index, because a negative value would turn into a huge one
    // in the size_t cast below.
    if (ind < 0 || ind >= GetCount())
        throw trv::EArgumentOutOfRangeException(QString("List index out of bounds (%1)").arg(ind));
    return FPoints[size_t(ind)];
}

// ---------------------------------------------------------------- vector

TVector::TVector() : FHeader(std::make_unique<TVectorHeader>()) {}

// Delegates first so that the header exists. The header's object type is not set here; SaveToFile
// copies LayerType into it.
TVector::TVector(trm::TLayerType layerTypeIn) : TVector()
{
    LayerType = layerTypeIn;
}

std::unique_ptr<TVector> TVector::Open(const QString& vectorFN)
{
    auto vector = std::make_unique<TVector>();
    vector->LoadFromFile(vectorFN);
    return vector;
}

// Takes ownership and destroys the previous header, so pointers obtained earlier from Header()
// become invalid. Null is replaced by an empty header because the other methods use FHeader
// without checking it.
void TVector::SetHeader(std::unique_ptr<TVectorHeader> header)
{
    FHeader = header ? std::move(header) : std::make_unique<TVectorHeader>();
}

void TVector::LoadFromFile(const QString& FileName)
{
    // Stored before the checks, so the name stays set when loading fails, and LoadFromStream can
    // use it in its error text.
    this->FileName = FileName;
    WrittenTo = false;
    if (!QFileInfo::exists(FileName))
        throw EVectorFileError("Vector file (" + FileName + ") does not exist");
    const QString docName = trv::FindCompanionFile(FileName, ".dvc");
    if (!QFileInfo::exists(docName))
        throw EVectorFileError(docName + " does not exist");
    // Must come before LoadFromStream, which takes the layer type, the file type and the reference
    // system from the header.
    FHeader->LoadFromFile(docName);
    QFile data(FileName);
    OpenForReading(data);
    LoadFromStream(data);
}

void TVector::LoadFromStream(QIODevice& Stream)
{
    // Set before any point is read, since AddReadPoint counts holes only when LayerType is ltPoly.
    LayerType = FHeader->LayerType();
    if (LayerType == trm::ltNull)
        throw EVectorFileError("Can't determine feature type of " + FileName);
    // Any file type other than BINARY, including an empty one, is read as text.
    if (trv::SameText(FHeader->FileType(), "BINARY"))
        ReadBinary(Stream);
    else
        ReadAscii(Stream);
}

// Both readers pass their points through here. In a lat/long system x moves from -180..180 to
// 0..360, so -10 becomes 350, while a (0, 0) separator is left as it is. Each separator of a
// polygon raises NumOfHoles, which PointInPoly uses to choose its path; TFeature::AddPoint alone
// does not count it.
void TVector::AddReadPoint(TFeature& feature, float x, float y) const
{
    if (FHeader->IsLatLon() && x < 0)
        x += 360;
    feature.AddPoint(x, y);
    if (LayerType == trm::ltPoly && x == 0 && y == 0)
        ++feature.NumOfHoles;
}

// Each record is a little-endian 32-bit id, a 32-bit point count, then an x and y float per point.
// A feature of 2 points thus takes 8 + 2 * 8 = 24 bytes.
void TVector::ReadBinary(QIODevice& Stream)
{
    // The data is read whole, then every record is checked against what is
    // left before it is walked, so a damaged file cannot run past the end.
    const QByteArray data = Stream.readAll();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    qsizetype pos = 0;
    while (pos < size) {
        if (size - pos < 8)
            throw EVectorFileError(
                QString("Vector file is damaged: it ends inside the record head at byte %1").arg(pos));
        const int32_t id = qFromLittleEndian<int32_t>(bytes + pos);
        const int32_t count = qFromLittleEndian<int32_t>(bytes + pos + 4);
        pos += 8;
        // A record with no points consists of its head only, so reading goes on with the next 8
        // bytes.
        if (count <= 0)
            continue;
        const uint16_t points = uint16_t(count);
        if (size - pos < qsizetype(points) * 8)
            throw EVectorFileError(
                QString("Vector file is damaged: the %1 points of feature %2 run past the end of the data")
                    .arg(points)
                    .arg(id));
        auto feature = std::make_unique<TFeature>(float(id));
        for (uint16_t i = 0; i < points; ++i, pos += 8)
            AddReadPoint(*feature, qFromLittleEndian<float>(bytes + pos),
                         qFromLittleEndian<float>(bytes + pos + 4));
        // The count is narrowed to 16 bits, so 65536 gives 0 points here even though it passed the
        // test above. AddFeature would throw on such an empty feature.
        if (feature->GetCount() > 0)
            AddFeature(std::move(feature));
    }
}

void TVector::ReadAscii(QIODevice& Stream)
{
    trv::TTextFileReader reader(&Stream);
    const QChar separator = NumberSeparator(DecimalSeparator);
    auto number = [separator](const QString& text) { return float(TextToFloat(text, separator)); };
    // Past the last line the reader gives an empty line, which is no number.
    auto nextLine = [&reader]() { return reader.EndOfFile() ? QString() : reader.ReadLine(); };
    // Splits at the first blank: "7.00 4" gives "7.00" and "4". Without a blank the whole line is
    // the first part and the second is empty.
    auto splitPair = [](const QString& line, QString& first, QString& second) {
        const int blank = int(line.indexOf(' '));
        first = blank < 0 ? line : line.left(blank);
        second = blank < 0 ? QString() : line.mid(blank + 1);
    };
    QString first, second;
    // The head of a feature, its id and point count, is read one step ahead: here for the first
    // and at the end of each pass for the next. The closing "0 0" line is therefore read as a
    // head, and the loop ends because nothing follows it.
    splitPair(nextLine(), first, second);
    float id = number(first);
    uint16_t count = uint16_t(trv::StrToInt(second));
    while (!reader.EndOfFile()) {
        if (count != 0) {
            auto feature = std::make_unique<TFeature>(id);
            for (int i = 0; i < count; ++i) {
                splitPair(nextLine(), first, second);
                AddReadPoint(*feature, number(first), number(second));
            }
            AddFeature(std::move(feature));
        }
        splitPair(nextLine(), first, second);
        id = number(first);
        count = uint16_t(trv::StrToInt(second));
    }
}

void TVector::SaveToStream(QIODevice& Stream)
{
    // The data below is text, so the header must say so for a later load to choose ReadAscii.
    // SaveToFile relies on this when it writes the header afterwards.
    FHeader->SetFileType("ASCII");
    // The whole text is collected before the single write, so a feature without points raises its
    // error before anything reaches the stream.
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += text.toUtf8();
        out += "\r\n";
    };
    // Ids and coordinates keep two decimals, and more when a value needs
    // them to read back unchanged.
    const QChar separator = NumberSeparator(DecimalSeparator);
    for (const auto& feature : FFeatures) {
        // AddFeature refuses empty features, but one can still be emptied later through GetFeature
        // and Clear.
        if (feature->GetCount() == 0)
            throw EVectorFileError("Vector file feature has zero points");
        line(FixedExactText(feature->Id, 2, separator) + ' ' + QString::number(feature->GetCount()));
        for (int32_t i = 0; i < feature->GetCount(); ++i) {
            const TGeoPoint& p = feature->GetPoint(i);
            line(FixedExactText(p.X(), 2, separator) + ' ' + FixedExactText(p.Y(), 2, separator));
        }
    }
    // ReadAscii expects another head after the last feature, and this line with a count of 0
    // supplies it.
    line("0 0");
    if (Stream.write(out) != out.size())
        throw trv::EWriteError("Cannot write the vector data: " + Stream.errorString());
}

// Writes to the given path without changing the FileName member; SaveAs is the call that changes
// it.
void TVector::SaveToFile(const QString& FileName)
{
    TSafeFileWriter data(FileName);
    SaveToStream(data.Device());
    data.Commit();
    // The header is brought up to date only now, so its bounds and object type may be stale until
    // a save.
    FHeader->SetMinX(MinX);
    FHeader->SetMaxX(MaxX);
    FHeader->SetMinY(MinY);
    FHeader->SetMaxY(MaxY);
    FHeader->SetLayerType(LayerType);
    FHeader->SaveToFile(trv::ChangeFileExt(FileName, ".dvc"));
}

void TVector::Save()
{
    // AddFeature sets this flag; changing points through GetFeature does not.
    if (!WrittenTo)
        return;
    if (FileName.isEmpty())
        throw EVectorFileError("A filename must be specified to save the vector file");
    SaveToFile(FileName);
}

void TVector::SaveAs(const QString& fileNameIn)
{
    FileName = fileNameIn;
    Save();
}

void TVector::AddFeature(std::unique_ptr<TFeature> feature)
{
    if (!feature || feature->GetCount() == 0)
        throw EVectorFileError("Can't add a feature with zero points");
    // The first feature seeds the bounds from its own first point; otherwise the initial zeros
    // would stay in the box. Points (10, 20) and (30, 5) give X 10 to 30 and Y 5 to 20. After
    // Clear the list is empty again, so the next feature reseeds them.
    if (FFeatures.empty()) {
        const TGeoPoint& p = feature->GetPoint(0);
        MinX = MaxX = p.X();
        MinY = MaxY = p.Y();
    }
    for (int32_t i = 0; i < feature->GetCount(); ++i) {
        const TGeoPoint& p = feature->GetPoint(i);
        MinX = std::min(MinX, p.X());
        MaxX = std::max(MaxX, p.X());
        MinY = std::min(MinY, p.Y());
        MaxY = std::max(MaxY, p.Y());
    }
    FFeatures.push_back(std::move(feature));
    WrittenTo = true;
}

TFeature* TVector::GetFeature(int32_t ind) const
{
    if (ind < 0 || ind >= GetCount())
        throw trv::EArgumentOutOfRangeException(QString("List index out of bounds (%1)").arg(ind));
    return FFeatures[size_t(ind)].get();
}

// Adds to the selection; features selected earlier stay selected until ClearSelect.
void TVector::SelectFeature(int32_t nFeature)
{
    if (nFeature < 0 || nFeature >= GetCount())
        throw EVectorFileError("Feature index out of range");
    FFeatures[size_t(nFeature)]->SetSelected(true);
}

void TVector::SelectAll()
{
    for (auto& f : FFeatures)
        f->SetSelected(true);
}

void TVector::ClearSelect()
{
    for (auto& f : FFeatures)
        f->SetSelected(false);
}

int32_t TVector::FindNearest(float x, float y) const
{
    // -1 is returned only for an empty layer, and SelectNearest depends on that to skip the
    // selection.
    if (FFeatures.empty())
        return -1;
    auto distance = [x, y](const TGeoPoint& p) {
        return float(std::hypot(double(x) - p.X(), double(y) - p.Y()));
    };
    int32_t result = 0;
    float best = distance(FFeatures[0]->GetPoint(0));
    if (LayerType == trm::ltPoint) {
        for (int32_t f = 0; f < GetCount(); ++f) {
            const TFeature& feature = *FFeatures[size_t(f)];
            for (int32_t i = 0; i < feature.GetCount(); ++i) {
                const float d = distance(feature.GetPoint(i));
                // The strict comparison keeps the lowest index when two features are equally near.
                if (d < best) {
                    best = d;
                    result = f;
                }
            }
        }
    } else if (LayerType == trm::ltPoly) {
        // There is no early exit, so where polygons overlap the last one containing the point
        // wins.
        for (int32_t f = 0; f < GetCount(); ++f)
            if (PointInPoly(x, y, f))
                result = f;
    }
    return result;
}

int32_t TVector::SelectNearest(float x, float y)
{
    const int32_t found = FindNearest(x, y);
    if (found != -1)
        SelectFeature(found);
    return found;
}

namespace {

// The comparison is exact, so a ring vertex lying at (0, 0) cannot be told from a separator.
bool IsSeparator(const TGeoPoint& p)
{
    return p.X() == 0 && p.Y() == 0;
}

// Copies the points from index from up to but not including to; the result is empty when to is not
// above from.
trv::TFloatPointArray Ring(const TFeature& feature, int32_t from, int32_t to)
{
    trv::TFloatPointArray ring;
    for (int32_t i = from; i < to; ++i)
        ring.push_back(trv::FloatPoint(feature.GetPoint(i).X(), feature.GetPoint(i).Y()));
    return ring;
}

} // namespace

bool TVector::PointInPoly(float x, float y, int32_t ind) const
{
    if (LayerType != trm::ltPoly)
        throw EVectorFileError("Layer type must be polygon for point in polygon test");
    const TFeature& feature = *GetFeature(ind);
    const int32_t n = feature.GetCount();
    if (n == 0)
        throw EVectorFileError("No points in feature");
    const trv::TFloatPoint point = trv::FloatPoint(x, y);
    // A result of 0 or more counts as inside, both here and in the ring tests below.
    if (feature.NumOfHoles == 0)
        return trv::PointInPoly(point, Ring(feature, 0, n)) >= 0;

    int32_t firstSeparator = 0;
    while (firstSeparator < n && !IsSeparator(feature.GetPoint(firstSeparator)))
        ++firstSeparator;
    // The outer ring without its closing repeat of the first point.
    if (trv::PointInPoly(point, Ring(feature, 0, std::max(0, firstSeparator - 1))) < 0)
        return false;
    // With points A B C A (0,0) D E F D, the first separator is at 4, so the outer ring tested is
    // A B C and the hole starts at 5. No further separator is found, so end is 9, holeEnd is 8 and
    // the hole tested is D E F.
    int32_t start = firstSeparator + 1;
    while (start < n) {
        int32_t end = start;
        while (end < n && !IsSeparator(feature.GetPoint(end)))
            ++end;
        // The last hole drops its final point, the closing repeat; a hole ended by a separator
        // keeps it.
        const int32_t holeEnd = end < n ? end : n - 1;
        if (holeEnd > start && trv::PointInPoly(point, Ring(feature, start, holeEnd)) >= 0)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

// Calls edge(a, b, inHole) for each pair of consecutive points that does
// not start at a hole separator; the first separator starts the holes.
template <typename Edge> void ForEachRingEdge(const TFeature& Polygon, Edge edge)
{
    bool hole = false;
    // Rings are not closed here, so each must repeat its first point at its end. The pair leading
    // from a ring into a separator is still passed on, but the cross products used below are 0
    // when b is (0, 0).
    for (int32_t i = 0; i + 1 < Polygon.GetCount(); ++i) {
        const TGeoPoint& a = Polygon.GetPoint(i);
        if (IsSeparator(a)) {
            hole = true;
            continue;
        }
        edge(a, Polygon.GetPoint(i + 1), hole);
    }
}

} // namespace

// Shoelace sum, positive for a clockwise outer ring with y pointing up. The ring (1,1) (1,3) (3,3)
// (3,1) (1,1) gives -2 + 6 + 6 - 2 = 8, so the area is 4; the reverse order gives -4. Hole terms
// are negated, so a hole is subtracted only if it runs in the same direction as the outer ring.
double TVector::CalcArea(const TFeature& Polygon) const
{
    if (Polygon.GetCount() < 3)
        throw EImageFileError(
            "Area can not be calculated. Check file to make sure it includes a closed area.");
    double sum = 0;
    ForEachRingEdge(Polygon, [&sum](const TGeoPoint& a, const TGeoPoint& b, bool hole) {
        const double term = double(b.X()) * a.Y() - double(a.X()) * b.Y();
        sum += hole ? -term : term;
    });
    return sum / 2;
}

trv::TFloatPoint TVector::CalcCentroid(const TFeature& Polygon) const
{
    if (Polygon.GetCount() < 3)
        throw EImageFileError(
            "The Centroid can not be calculated. make sure the file includes a closed area.");
    // In 32-bit floats throughout.
    float area = 0, sx = 0, sy = 0;
    ForEachRingEdge(Polygon, [&](const TGeoPoint& a, const TGeoPoint& b, bool hole) {
        const float e = a.X() * b.Y() - b.X() * a.Y();
        if (hole) {
            area -= e;
        } else {
            area += e;
            sx += (a.X() + b.X()) * e;
            sy += (a.Y() + b.Y()) * e;
        }
    });
    // Here area is twice the signed area, hence the factor 3 in place of the usual 6. The
    // direction of the ring cancels out in the division: the square from (1,1) to (3,3), taken
    // clockwise, gives -48 / (3 * -8) = 2 for both coordinates.
    return trv::FloatPoint(sx / (3 * area), sy / (3 * area));
}

} // namespace idl
