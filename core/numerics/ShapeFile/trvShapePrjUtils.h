#pragma once

#include "trvShapePointConverter.h"

#include <QString>

namespace trv {

// The datum named in a ".prj" file: the text between the first DATUM[" and
// the next quotation mark on the same line (at least one character). Fails
// with "Datum not found" when there is none, and with the file error when the
// file cannot be read.
QString GetDatum(const QString& FileName);

// The same search over a text already read.
QString FindDatum(const QString& Text);

// What the coordinates of a shapefile are, as its ".prj" describes them.
enum TPrjSystemKind
{
    pskUnknown, // no ".prj", or one whose text describes no coordinate system
    pskLatLon,  // latitude and longitude (and maybe a height), on any datum
    pskNZTM,    // New Zealand Transverse Mercator on NZGD2000, in metres
    pskOther    // any other system: another projection, geocentric, vertical, local
};

struct TPrjSystem
{
    TPrjSystemKind Kind = pskUnknown;
    // The system's name as the projection library reads it.
    QString Name;
    // Latitude and longitude only: degrees per unit of its angles (0.9 for
    // grads), and the longitude of the prime meridian its longitudes count
    // from, in degrees east of Greenwich.
    double DegreesPerUnit = 1;
    double PrimeMeridian = 0;
};

// Reads the well-known text of a ".prj" with the projection library, in
// every form that library reads (WKT1 as GDAL and ESRI write it, WKT2), so
// that every spelling of a system is known. A geographic system, with or
// without a height, is pskLatLon. A projected system is pskNZTM when it is
// equivalent to NZGD2000 / New Zealand Transverse Mercator 2000 (EPSG 2193)
// whatever the order of its axes: a shapefile holds easting before northing
// anyway. A compound system is described by its horizontal part, and a
// system bound to WGS84 by its own. A text the library cannot read, or one
// that describes no coordinate system, is pskUnknown. Raises Exception, with
// the cause, when the library cannot be loaded or cannot set NZTM up.
TPrjSystem DescribePrjSystem(const QString& Text);

// The system the ".prj" beside ShpFileName describes, its name found whatever
// the case of its extension; pskUnknown when there is none, it cannot be read
// or it is too large to be one. Raises as DescribePrjSystem does.
TPrjSystem PrjSystemOf(const QString& ShpFileName);

// The converter that brings the coordinates of a latitude and longitude
// system to degrees from Greenwich; none when they are in those already.
// Datums are not shifted: the maps draw every datum as WGS84.
IShapePointConverterPtr LatLonConverterOf(const TPrjSystem& System);

} // namespace trv
