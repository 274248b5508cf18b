#pragma once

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
    pskLatLon,  // latitude and longitude in degrees, on any datum
    pskNZTM,    // New Zealand Transverse Mercator on NZGD2000, in metres
    pskOther    // any other system: another projection, or angles not in degrees
};

struct TPrjSystem
{
    TPrjSystemKind Kind = pskUnknown;
    // The system's name as the file writes it (for a projected system with
    // no name, its projection's name).
    QString Name;
    QString Datum;
};

// Reads the well-known text of a ".prj" (either generation of the format;
// keywords in any case). A projected system is NZTM when it is a Transverse
// Mercator on the NZGD2000 datum with NZTM's central meridian (173), scale
// (0.9996), false easting (1600000), false northing (10000000) and latitude
// of origin (0 when not given), in metres. A compound system is described by
// its horizontal part. A text that cannot be read is pskUnknown: it never
// raises.
TPrjSystem DescribePrjSystem(const QString& Text);

// The system the ".prj" beside ShpFileName describes, its name found whatever
// the case of its extension; pskUnknown when there is none or it cannot be
// read.
TPrjSystem PrjSystemOf(const QString& ShpFileName);

} // namespace trv
