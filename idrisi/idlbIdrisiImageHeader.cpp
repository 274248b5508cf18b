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

// Labels: a 12-character key and ": ".
const char* const kFileTitle = "file title  : ";
const char* const kDataType = "data type   : ";
const char* const kFileTypeAscii = "file type   : ascii";
const char* const kFileTypeBinary = "file type   : binary";
const char* const kColumns = "columns     : ";
const char* const kRows = "rows        : ";
const char* const kRefSystem = "ref. system : ";
const char* const kRefUnits = "ref. units  : ";
const char* const kUnitDist = "unit dist.  : ";
const char* const kMinX = "min. X      : ";
const char* const kMaxX = "max. X      : ";
const char* const kMinY = "min. Y      : ";
const char* const kMaxY = "max. Y      : ";
const char* const kPosnError = "pos'n error : unknown";
const char* const kResolution = "resolution  : ";
const char* const kMinValue = "min. value  : ";
const char* const kMaxValue = "max. value  : ";
const char* const kValueUnits = "value units : ";
const char* const kValueError = "value error : unknown";
const char* const kFlagValue = "flag value  : ";
const char* const kFlagDef = "flag def'n  : ";
const char* const kLegendCats = "legend cats : ";
const char* const kCategory = "category ";
const char* const kCategorySep = " : ";
const char* const kComment = "Comment     : ";
const char* const kLineage = "Lineage     : ";
const char* const kCompleteness = "Completeness: ";
const char* const kConsistency = "Consistency : ";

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

QString FileTypeLine(trm::TFileType type)
{
    switch (type) {
    case trm::Ascii:
        return kFileTypeAscii;
    case trm::Binary:
        return kFileTypeBinary;
    }
    throw trv::Exception("Unknown File Type");
}

// The cell width as written; a header without columns has none.
double WrittenResolution(const TImageHeader& h)
{
    return h.Width == 0 ? 0.0 : (double(h.Maxx) - double(h.Minx)) / h.Width;
}

float ToFloat(const QString& text)
{
    return float(trv::StrToFloat(text));
}

} // namespace

EImageHeaderError::EImageHeaderError(const QString& message)
    : trv::Exception(message.isEmpty() ? QString(kUnknownDataType) : message)
{}

TImageHeader::TImageHeader() : RefUnits(kUnspecified), ValueUnits(kUnspecified), FlagDef(kMissingData) {}

TImageHeader::TImageHeader(const TImageHeader& Source) = default;
TImageHeader& TImageHeader::operator=(const TImageHeader& Source) = default;

std::unique_ptr<TImageHeader> TImageHeader::Open(const QString& imageFN)
{
    auto header = std::make_unique<TImageHeader>();
    header->LoadFromFile(imageFN);
    return header;
}

void TImageHeader::SetRefSystem(const QString& RefSystem)
{
    FRefSystem = trv::Trim(RefSystem);
    FIsLatLon = trv::SameText(FRefSystem, "Latlon");
    FIsPlane = trv::SameText(FRefSystem, "Plane");
}

void TImageHeader::LoadFromFile(const QString& FileName)
{
    this->FileName = trv::FindCompanionFile(FileName, ".doc");
    QFile file(this->FileName);
    OpenForReading(file);
    LoadFromStream(file);
}

void TImageHeader::LoadFromStream(QIODevice& Stream)
{
    trv::TTextFileReader reader(&Stream);
    QString key, value;
    const TGeoreferenceTargets georeference{
        [this](const QString& v) { SetRefSystem(v); }, &RefUnits, &UnitDistance, &Minx, &Maxx, &Miny, &Maxy};
    while (!reader.EndOfFile()) {
        IdrisiHeaderProcessLine(reader.ReadLine(), key, value);
        auto is = [&key](const char* known) { return trv::SameText(key, known); };
        if (ReadGeoreferenceKey(key, value, georeference))
            continue;
        if (is("file title"))
            FileTitle = value;
        else if (is("value units"))
            ValueUnits = value;
        else if (is("flag def'n"))
            FlagDef = value;
        else if (is("comment"))
            Comment = value;
        else if (is("Lineage"))
            Lineage = value;
        else if (is("Completeness"))
            Completeness = value;
        else if (is("Consistency"))
            Consistency = value;
        else if (is("columns"))
            Width = trv::StrToInt(value);
        else if (is("rows"))
            Height = trv::StrToInt(value);
        else if (is("min. value"))
            MinValue = ToFloat(value);
        else if (is("max. value"))
            MaxValue = ToFloat(value);
        else if (is("legend cats")) {
            int count = 0;
            // The category lines follow; a count beyond the end of the text
            // stops there rather than inventing empty categories.
            if (trv::TryStrToInt(value, count)) {
                for (int i = 0; i < count && !reader.EndOfFile(); ++i) {
                    QString catKey, catValue;
                    IdrisiHeaderProcessLine(reader.ReadLine(), catKey, catValue);
                    Categories.append(catValue);
                }
            }
        } else if (is("flag value")) {
            float flag = 0;
            if (TryUserTextToFloat(value, flag)) {
                FlagValue = flag;
                Flag = true;
            } else {
                FlagValue = -999;
                Flag = false;
            }
        } else if (is("file type")) {
            if (trv::SameText(value, "ascii"))
                FileType = trm::Ascii;
            else if (trv::SameText(value, "binary"))
                FileType = trm::Binary;
            else
                throw trv::Exception(QString("Unknown file type: %1").arg(value));
        } else if (is("data type")) {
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
    if (Width == 0 || Height == 0)
        throw trv::Exception("Header doesn't contain required Width or Height value");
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

void TImageHeader::SaveToStream(QIODevice& Stream) const
{
    trv::TTextFileWriter writer(&Stream);
    auto text = [&writer](const char* label, const QString& value) {
        writer.WriteLine(QString(label) + ' ' + value);
    };
    auto number = [&text](const char* label, double value) { text(label, UserExpText(value)); };
    auto integer = [&text](const char* label, int value) { text(label, QString::number(value)); };

    text(kFileTitle, FileTitle);
    text(kDataType, DataTypeWord(DataType));
    writer.WriteLine(FileTypeLine(FileType));
    integer(kColumns, Width);
    integer(kRows, Height);
    text(kRefSystem, FRefSystem);
    text(kRefUnits, RefUnits);
    number(kUnitDist, UnitDistance);
    number(kMinX, Minx);
    number(kMaxX, Maxx);
    number(kMinY, Miny);
    number(kMaxY, Maxy);
    writer.WriteLine(kPosnError);
    number(kResolution, WrittenResolution(*this));
    number(kMinValue, MinValue);
    number(kMaxValue, MaxValue);
    text(kValueUnits, ValueUnits);
    writer.WriteLine(kValueError);
    if (Flag) {
        number(kFlagValue, FlagValue);
        text(kFlagDef, FlagDef);
    } else {
        text(kFlagValue, "none");
        writer.WriteLine(kFlagDef);
    }
    integer(kLegendCats, int(Categories.size()));
    for (int i = 0; i < Categories.size(); ++i)
        writer.WriteLine(QString(kCategory) + ' ' + QString::asprintf("%2d", i) + ' ' + kCategorySep +
                         Categories[i]);
    text(kComment, Comment);
    text(kLineage, Lineage);
    text(kCompleteness, Completeness);
    text(kConsistency, Consistency);
    writer.Flush();
}

QString TImageHeader::GetHeaderText() const
{
    QString out;
    auto line = [&out](const QString& l) { out += l + "\r\n"; };
    auto general = [](double v) { return UserGeneralText(v, 15); };

    line(kFileTitle + FileTitle);
    line(kDataType + DataTypeWord(DataType));
    line(FileTypeLine(FileType));
    line(kColumns + general(Width));
    line(kRows + general(Height));
    line(kRefSystem + FRefSystem);
    line(kRefUnits + RefUnits);
    line(kUnitDist + general(UnitDistance));
    line(kMinX + general(Minx));
    line(kMaxX + general(Maxx));
    line(kMinY + general(Miny));
    line(kMaxY + general(Maxy));
    line(kPosnError);
    line(kResolution + UserGeneralText(WrittenResolution(*this), 6));
    line(kMinValue + general(MinValue));
    line(kMaxValue + general(MaxValue));
    line(kValueUnits + ValueUnits);
    line(kValueError);
    line(kFlagValue + (Flag ? UserGeneralText(FlagValue, 7) : QString("none")));
    line(kFlagDef + (Flag ? FlagDef : QString()));
    line(kLegendCats + general(double(Categories.size())));
    for (int i = 0; i < Categories.size(); ++i)
        line(kCategory + QString::number(i) + kCategorySep + Categories[i]);
    line(kComment + Comment);
    line(kLineage + Lineage);
    line(kCompleteness + Completeness);
    line(kConsistency + Consistency);
    return out;
}

void TImageHeader::SetRange(const trm::TRange& range)
{
    MinValue = range.Min;
    MaxValue = range.Max;
}

void TImageHeader::Copy(TImageHeader& headerOut) const
{
    const QString keptName = headerOut.FileName;
    headerOut = *this;
    headerOut.FileName = keptName;
}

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

bool TImageHeader::PointWithin(float X, float Y) const
{
    return Minx <= X && X <= Maxx && Miny <= Y && Y <= Maxy;
}

double LatLonDistance(float lat1, float lon1, float lat2, float lon2)
{
    auto radians = [](float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); };
    const double phi1 = radians(lat1), lambda1 = radians(lon1);
    const double phi2 = radians(lat2), lambda2 = radians(lon2);
    double c =
        std::sin(phi1) * std::sin(phi2) + std::cos(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
    // Rounding can push the cosine of a tiny angle just past 1.
    c = std::clamp(c, -1.0, 1.0);
    return std::acos(c) * 6371.2;
}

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
        const double angle = units == "RAD" ? unit / (std::numbers::pi / 180.0) : unit;
        const float midLat = (header.Miny + header.Maxy) / 2;
        return 1000 * LatLonDistance(midLat, header.Minx, midLat, float(header.Minx + angle));
    }
    throw EImageHeaderError("Unknown units in .doc file, can't convert to metres");
}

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
