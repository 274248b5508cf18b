#pragma once

#include <QString>

#include <functional>

namespace idl {

// Splits a documentation line "key : value" at its first colon; both sides
// are trimmed. A line without a colon is all key.
void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value);

// The keys of documentation lines, raster and vector.
enum class TDocKey
{
    FileTitle,
    DataType,
    FileType,
    IdType,
    ObjectType,
    Columns,
    Rows,
    RefSystem,
    RefUnits,
    UnitDist,
    MinX,
    MaxX,
    MinY,
    MaxY,
    PosnError,
    Resolution,
    MinValue,
    MaxValue,
    ValueUnits,
    ValueError,
    FlagValue,
    FlagDef,
    LegendCats,
    Comment,
    Lineage,
    Completeness,
    Consistency
};

// The line's start as written: the key padded to 12 characters and ": ",
// e.g. "min. X      : ".
QString DocLabel(TDocKey Key);

// The key alone, e.g. "min. X".
QString DocKey(TDocKey Key);

// Whether a key read from a line (see IdrisiHeaderProcessLine) is Key, A to Z
// folded.
bool IsDocKey(const QString& key, TDocKey Key);

// Where the georeference of a documentation file goes: raster and vector
// documentation name it with the same keys.
struct TGeoreferenceTargets
{
    std::function<void(const QString&)> RefSystem;
    QString* RefUnits;
    float* UnitDist;
    float* MinX;
    float* MaxX;
    float* MinY;
    float* MaxY;
};

// Stores the value of a georeference key (RefSystem to MaxY) in
// Targets and gives true; false for any other key. Numbers are read with
// Separator as the decimal separator.
bool ReadGeoreferenceKey(const QString& key, const QString& value, const TGeoreferenceTargets& Targets,
                         QChar Separator);

} // namespace idl
