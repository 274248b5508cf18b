#pragma once

// A file of place names as a list of map pins: an XML pin list or a point
// shapefile whose table names each place in its "City" column.

#include "gpnPinMapLayer.h"
#include "trvXml.h"

#include <QString>

namespace trv {
class TShpFile;
class TDBFReader;
} // namespace trv

namespace sk {

class TPlaceNamePins
{
public:
    // The source's file name without folder and extension.
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    gpn::TPinList& Pins() { return FPins; }
    const gpn::TPinList& Pins() const { return FPins; }
    int Count() const { return int(FPins.size()); }
    void Clear() { FPins.clear(); }

    // A pin list is read as a stream straight into its pins, never as a DOM
    // (a country's place names may run to tens of thousands, four nodes
    // each); the budget bounds the read's time and lets through about
    // 250,000 pins.
    static constexpr trv::TXmlLimits PinsXmlLimits{.MaxNodes = 1000000};

    // By extension, without regard to case: ".xml" a pin list, ".shp" a
    // point shapefile with its ".dbf" (extension in any case). Any other
    // file leaves the list empty.
    void LoadFromFile(const QString& FileName);
    // One pin per "pin" child of the root: "lat", "lon", "name". A pin that
    // does not read, or a "pin" element elsewhere than among the root's
    // children, raises (naming the file and where) and leaves the list
    // empty.
    void LoadXmlText(const QString& Text);
    // One pin per point; shape record n takes its name from table record n.
    // A point whose table record is deleted or missing has no name to show
    // and gets no pin.
    void LoadShapeData(const trv::TShpFile* ShpFile, trv::TDBFReader* DBFReader);

private:
    void LoadXmlStream(trv::TXmlStream& Stream);

    QString FName;
    gpn::TPinList FPins;
};

} // namespace sk
