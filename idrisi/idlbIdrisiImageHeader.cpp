/*
 * Reads, writes and compares the documentation of an Idrisi raster image, and converts its units
 * to metres. Loading splits the text into key and value lines, stores each known key in its member
 * and finally derives the cell size from bounds and dimensions. SaveToStream writes the same keys
 * back in a fixed order, and GetHeaderText builds a similar text for the caller. Number texts in
 * files follow the header's DecimalSeparator, or the process format when that is null, so reading
 * needs the separator used for writing.
 */
#include "idlbIdrisiImageHeader.h"

#include "idHeaderUtils.h"
#include "idlFileIO.h"
#include "idlNumberText.h"
#include "trvFileIO.h"
#include "trvFloatUtils.h"
#include "trvTextFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace idl {

namespace {

const char* const kUnspecified = "Unspecified";
const char* const kMissingData = "Missing data";
const char* const kUnknownDataType = "Unknown Image Header DataType";

const char* const kUnknown = "unknown";
const char* const kCategory = "category ";
const char* const kCategorySep = " : ";

// These words are the ones LoadFromStream accepts, so a new data type has to be added in both
// places. The throw catches a value outside the three cases.
QString DataTypeWord(trm::TDataType type)
{
    switch (type) {
    case trm::TReal:
        return "real";
    case trm::TInteger:
        return "integer";
    case trm::TByte:
        return "byte";
    }
    throw EImageHeaderError(kUnknownDataType);
}

// Returns the label together with the word, as both SaveToStream and GetHeaderText put out this
// line as it is.
QString FileTypeLine(trm::TFileType type)
{
    switch (type) {
    case trm::Ascii:
        return DocLabel(TDocKey::FileType) + "ascii";
    case trm::Binary:
        return DocLabel(TDocKey::FileType) + "binary";
    }
    throw trv::Exception("Unknown File Type");
}

// The cell width as written; a header without columns has none.
double WrittenResolution(const TImageHeader& h)
{
    // The edges are widened to double before the subtraction, so the difference isn't rounded to
    // 32 bits.
    return h.Width == 0 ? 0.0 : (double(h.Maxx) - double(h.Minx)) / h.Width;
}

float ToFloat(const QString& text, QChar separator)
{
    return float(TextToFloat(text, separator));
}

} // namespace

// An empty message is replaced by the text for an unknown data type.
EImageHeaderError::EImageHeaderError(const QString& message)
    : trv::Exception(message.isEmpty() ? QString(kUnknownDataType) : message)
{}

TImageHeader::TImageHeader() : RefUnits(kUnspecified), ValueUnits(kUnspecified), FlagDef(kMissingData) {}

TImageHeader::TImageHeader(const TImageHeader& Source) = default;
TImageHeader& TImageHeader::operator=(const TImageHeader& Source) = default;

// The caller owns the header. If loading throws, the half-filled object is freed and nothing is
// returned.
std::unique_ptr<TImageHeader> TImageHeader::Open(const QString& imageFN)
{
    auto header = std::make_unique<TImageHeader>();
    header->LoadFromFile(imageFN);
    return header;
}

// Sets the name and both flags together, so they can't disagree. Case and outer blanks don't
// matter: " LATLON " counts as Latlon. Any name other than the two clears both flags.
void TImageHeader::SetRefSystem(const QString& RefSystem)
{
    FRefSystem = trv::Trim(RefSystem);
    FIsLatLon = trv::SameText(FRefSystem, "Latlon");
    FIsPlane = trv::SameText(FRefSystem, "Plane");
}

void TImageHeader::LoadFromFile(const QString& FileName)
{
    // The name is stored before the file is opened, so it stays changed even when opening or
    // parsing fails.
    this->FileName = trv::FindCompanionFile(FileName, ".doc");
    QFile file(this->FileName);
    OpenForReading(file);
    LoadFromStream(file);
}

// Lines may come in any order, except that category lines must follow their count. Unknown keys
// are skipped, a repeated single-value key overwrites the earlier value, and a missing key leaves
// its member as it was. An error raised midway leaves the values read so far in place.
void TImageHeader::LoadFromStream(QIODevice& Stream)
{
    trv::TTextFileReader reader(&Stream);
    // Fixed once for the whole text, so all its numbers are read alike.
    const QChar separator = NumberSeparator(DecimalSeparator);
    QString key, value;
    const TGeoreferenceTargets georeference{
        [this](const QString& v) { SetRefSystem(v); }, &RefUnits, &UnitDistance, &Minx, &Maxx, &Miny, &Maxy};
    while (!reader.EndOfFile()) {
        IdrisiHeaderProcessLine(reader.ReadLine(), key, value);
        auto is = [&key](TDocKey known) { return IsDocKey(key, known); };
        // True means the line has been used up; the chain below handles the keys this helper
        // doesn't know.
        if (ReadGeoreferenceKey(key, value, georeference, separator))
            continue;
        if (is(TDocKey::FileTitle))
            FileTitle = value;
        else if (is(TDocKey::ValueUnits))
            ValueUnits = value;
        else if (is(TDocKey::FlagDef))
            FlagDef = value;
        else if (is(TDocKey::Comment))
            Comment = value;
        else if (is(TDocKey::Lineage))
            Lineage = value;
        else if (is(TDocKey::Completeness))
            Completeness = value;
        else if (is(TDocKey::Consistency))
            Consistency = value;
        else if (is(TDocKey::Columns))
            Width = trv::StrToInt(value);
        else if (is(TDocKey::Rows))
            Height = trv::StrToInt(value);
        else if (is(TDocKey::MinValue))
            MinValue = ToFloat(value, separator);
        else if (is(TDocKey::MaxValue))
            MaxValue = ToFloat(value, separator);
        else if (is(TDocKey::LegendCats)) {
            int count = 0;
            // The category lines follow; a count beyond the end of the text
            // stops there rather than inventing empty categories.
            if (trv::TryStrToInt(value, count)) {
                // The number in a category line is ignored; its position decides the index. These
                // lines are consumed here and don't reach the key tests above.
                for (int i = 0; i < count && !reader.EndOfFile(); ++i) {
                    QString catKey, catValue;
                    IdrisiHeaderProcessLine(reader.ReadLine(), catKey, catValue);
                    Categories.append(catValue);
                }
            }
        } else if (is(TDocKey::FlagValue)) {
            // A text that is no number, such as the "none" written by SaveToStream, means the
            // image has no flag value.
            float flag = 0;
            if (TryTextToFloat(value, flag, separator)) {
                FlagValue = flag;
                Flag = true;
            } else {
                FlagValue = -999;
                Flag = false;
            }
        } else if (is(TDocKey::FileType)) {
            if (trv::SameText(value, "ascii"))
                FileType = trm::Ascii;
            else if (trv::SameText(value, "binary"))
                FileType = trm::Binary;
            else
                throw trv::Exception(QString("Unknown file type: %1").arg(value));
        } else if (is(TDocKey::DataType)) {
            if (trv::SameText(value, "real"))
                DataType = trm::TReal;
            else if (trv::SameText(value, "byte"))
                DataType = trm::TByte;
            else if (trv::SameText(value, "integer"))
                DataType = trm::TInteger;
            else
                throw trv::Exception(QString("Unknown data type: %1").arg(value));
        }
    }
    // Both are divisors below, and a text lacking either line would leave nothing to divide by.
    if (Width == 0 || Height == 0)
        throw trv::Exception("Header doesn't contain required Width or Height value");
    // The "resolution" line of the file is not used; the cell size is derived. Bounds 0 to 10 over
    // 20 columns give 0.5.
    ResolutionX = (Maxx - Minx) / float(Width);
    ResolutionY = (Maxy - Miny) / float(Height);
}

void TImageHeader::SaveToFile(const QString& FileName)
{
    this->FileName = trv::ChangeFileExt(FileName, ".DOC");
    TSafeFileWriter file(FileName);
    SaveToStream(file.Device());
    file.Commit();
}

// Callers that save to a file commit it themselves after this returns. The order of the lines is
// fixed, and the count of categories must come directly before them, as LoadFromStream takes that
// many following lines.
void TImageHeader::SaveToStream(QIODevice& Stream) const
{
    trv::TTextFileWriter writer(&Stream);
    // Adds a second blank after the label's own; reading trims both away.
    auto text = [&writer](TDocKey key, const QString& value) {
        writer.WriteLine(DocLabel(key) + ' ' + value);
    };
    const QChar separator = NumberSeparator(DecimalSeparator);
    // 15 significant digits are more than the 9 that a 32-bit float needs, so the bounds and value
    // limits read back unchanged.
    auto number = [&text, separator](TDocKey key, double value) { text(key, ExpText(value, separator)); };
    auto integer = [&text](TDocKey key, int value) { text(key, QString::number(value)); };
    // Writes no extra blank, unlike the helper for ordinary text.
    auto fixed = [&writer](TDocKey key, const QString& value) { writer.WriteLine(DocLabel(key) + value); };

    text(TDocKey::FileTitle, FileTitle);
    text(TDocKey::DataType, DataTypeWord(DataType));
    writer.WriteLine(FileTypeLine(FileType));
    integer(TDocKey::Columns, Width);
    integer(TDocKey::Rows, Height);
    text(TDocKey::RefSystem, FRefSystem);
    text(TDocKey::RefUnits, RefUnits);
    number(TDocKey::UnitDist, UnitDistance);
    number(TDocKey::MinX, Minx);
    number(TDocKey::MaxX, Maxx);
    number(TDocKey::MinY, Miny);
    number(TDocKey::MaxY, Maxy);
    fixed(TDocKey::PosnError, kUnknown);
    // Recomputed from the bounds rather than taken from ResolutionX, so it fits the bounds written
    // above even if they were changed after loading.
    number(TDocKey::Resolution, WrittenResolution(*this));
    number(TDocKey::MinValue, MinValue);
    number(TDocKey::MaxValue, MaxValue);
    text(TDocKey::ValueUnits, ValueUnits);
    fixed(TDocKey::ValueError, kUnknown);
    if (Flag) {
        number(TDocKey::FlagValue, FlagValue);
        text(TDocKey::FlagDef, FlagDef);
    } else {
        // Without a flag the stored FlagValue is left out, and "none" makes LoadFromStream clear
        // Flag again.
        text(TDocKey::FlagValue, "none");
        fixed(TDocKey::FlagDef, QString());
    }
    integer(TDocKey::LegendCats, int(Categories.size()));
    // Gives lines such as "category   0  : Water". The split at the first colon keeps a name that
    // has a colon itself whole.
    for (int i = 0; i < Categories.size(); ++i)
        writer.WriteLine(QString(kCategory) + ' ' + QString::asprintf("%2d", i) + ' ' + kCategorySep +
                         Categories[i]);
    text(TDocKey::Comment, Comment);
    text(TDocKey::Lineage, Lineage);
    text(TDocKey::Completeness, Completeness);
    text(TDocKey::Consistency, Consistency);
    writer.Flush();
}

// Differs from the saved form in its numbers: they are in general notation and use the process
// separator, whatever DecimalSeparator says.
QString TImageHeader::GetHeaderText() const
{
    QString out;
    auto line = [&out](TDocKey key, const QString& value) { out += DocLabel(key) + value + "\r\n"; };
    auto general = [](double v) { return UserGeneralText(v, 15); };

    line(TDocKey::FileTitle, FileTitle);
    line(TDocKey::DataType, DataTypeWord(DataType));
    out += FileTypeLine(FileType) + "\r\n";
    line(TDocKey::Columns, general(Width));
    line(TDocKey::Rows, general(Height));
    line(TDocKey::RefSystem, FRefSystem);
    line(TDocKey::RefUnits, RefUnits);
    line(TDocKey::UnitDist, general(UnitDistance));
    line(TDocKey::MinX, general(Minx));
    line(TDocKey::MaxX, general(Maxx));
    line(TDocKey::MinY, general(Miny));
    line(TDocKey::MaxY, general(Maxy));
    line(TDocKey::PosnError, kUnknown);
    // Six digits are enough for display: 10 units over 3 columns show as 3.33333.
    line(TDocKey::Resolution, UserGeneralText(WrittenResolution(*this), 6));
    line(TDocKey::MinValue, general(MinValue));
    line(TDocKey::MaxValue, general(MaxValue));
    line(TDocKey::ValueUnits, ValueUnits);
    line(TDocKey::ValueError, kUnknown);
    // Seven digits hide the noise of the 32-bit value: a flag of 0.1 shows as 0.1, not as
    // 0.100000001490116.
    line(TDocKey::FlagValue, Flag ? UserGeneralText(FlagValue, 7) : QString("none"));
    line(TDocKey::FlagDef, Flag ? FlagDef : QString());
    line(TDocKey::LegendCats, general(double(Categories.size())));
    for (int i = 0; i < Categories.size(); ++i)
        out += kCategory + QString::number(i) + kCategorySep + Categories[i] + "\r\n";
    line(TDocKey::Comment, Comment);
    line(TDocKey::Lineage, Lineage);
    line(TDocKey::Completeness, Completeness);
    line(TDocKey::Consistency, Consistency);
    return out;
}

void TImageHeader::SetRange(const trm::TRange& range)
{
    MinValue = range.Min;
    MaxValue = range.Max;
}

// Overwrites headerOut with this header, except for its file name and decimal separator, which
// belong to the target's own file.
void TImageHeader::Copy(TImageHeader& headerOut) const
{
    // Both must be saved before the assignment, which replaces every member.
    const QString keptName = headerOut.FileName;
    const QChar keptSeparator = headerOut.DecimalSeparator;
    headerOut = *this;
    headerOut.FileName = keptName;
    headerOut.DecimalSeparator = keptSeparator;
}

// Compares the edges with ==, so bounds that differ by a rounding error count as different.
// EqualsBounds leaves that decision to trv::SameValue.
bool TImageHeader::CompareDimensions(const TImageHeader& c) const
{
    return Width == c.Width && Height == c.Height && Minx == c.Minx && Maxx == c.Maxx && Miny == c.Miny &&
           Maxy == c.Maxy;
}

bool TImageHeader::EqualsBounds(const TImageHeader& h) const
{
    return trv::SameValue(Minx, h.Minx) && trv::SameValue(Maxx, h.Maxx) && trv::SameValue(Miny, h.Miny) &&
           trv::SameValue(Maxy, h.Maxy) && Width == h.Width && Height == h.Height;
}

// Points on the edge count as inside, and a NaN coordinate is outside.
bool TImageHeader::PointWithin(float X, float Y) const
{
    return Minx <= X && X <= Maxx && Miny <= Y && Y <= Maxy;
}

// Takes degrees and returns kilometres along the great circle, on a sphere of radius 6371.2 km.
// One degree of latitude comes to about 111.2 km.
double LatLonDistance(float lat1, float lon1, float lat2, float lon2)
{
    auto radians = [](float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); };
    const double phi1 = radians(lat1), lambda1 = radians(lon1);
    const double phi2 = radians(lat2), lambda2 = radians(lon2);
    // The spherical law of cosines gives the cosine of the angle between the two points. Outside
    // -1 to 1, acos would return NaN.
    double c =
        std::sin(phi1) * std::sin(phi2) + std::cos(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
    // Rounding can push the cosine of a tiny angle just past 1.
    c = std::clamp(c, -1.0, 1.0);
    return std::acos(c) * 6371.2;
}

// Length of one unit distance in metres. Case is ignored, but the unit must be one of the short
// forms tested here: "metres" or the default "Unspecified" raises an error.
double UnitDistanceM(const TImageHeader& header)
{
    const QString units = trv::UpperCase(header.RefUnits);
    const double unit = header.UnitDistance;
    if (units == "M")
        return unit;
    if (units == "KM")
        return unit * 1000;
    if (units == "FT")
        return unit * 0.33;
    if (units == "MI")
        return unit * 1609;
    if (units == "DEG" || units == "RAD") {
        // Radians are turned into degrees, the unit LatLonDistance expects.
        const double angle = units == "RAD" ? unit / (std::numbers::pi / 180.0) : unit;
        // A degree of longitude shrinks towards the poles, so the length is measured eastwards
        // from Minx at the middle latitude. One degree is about 111.2 km at the equator and 55.6
        // km at latitude 60.
        const float midLat = (header.Miny + header.Maxy) / 2;
        return 1000 * LatLonDistance(midLat, header.Minx, midLat, float(header.Minx + angle));
    }
    throw EImageHeaderError("Unknown units in .doc file, can't convert to metres");
}

// Returns the factor that turns a cell value into metres, so "KM" gives 1000. Angles have no such
// factor and raise the error, as does the default "Unspecified".
double ValueUnitsM(const TImageHeader& header)
{
    const QString units = trv::UpperCase(header.ValueUnits);
    if (units == "M")
        return 1;
    if (units == "KM")
        return 1000;
    if (units == "FT")
        return 0.33;
    if (units == "MI")
        return 1609;
    throw EImageHeaderError("Can't convert value units in .doc file to metres");
}

} // namespace idl
