#pragma once

#include <QString>

#include <functional>

namespace idl {

// Splits a documentation line "key : value" at its first colon; both sides
// are trimmed. A line without a colon is all key.
void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value);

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

// Stores the value of a georeference key ("ref. system", "ref. units",
// "unit dist.", "min. X", "max. X", "min. Y", "max. Y"; A to Z folded) in
// Targets and gives true; false for any other key. Numbers are read in the
// process's number format.
bool ReadGeoreferenceKey(const QString& key, const QString& value, const TGeoreferenceTargets& Targets);

} // namespace idl
