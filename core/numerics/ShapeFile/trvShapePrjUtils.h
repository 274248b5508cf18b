#pragma once

#include "trvPrjText.h"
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
    pskUnknown,   // no ".prj"
    pskLatLon,    // latitude and longitude (and maybe a height), on any datum
    pskNZTM,      // New Zealand Transverse Mercator on NZGD2000, in metres
    pskOther,     // any other system: another projection, geocentric, vertical, local
    pskUnreadable // a ".prj" that does not read as a coordinate system: Reason says why
};

// Where a system is meant to be used, in degrees east and north; West is
// greater than East when the area crosses 180°.
struct TAreaOfUse
{
    bool Known = false;
    double West = 0, South = 0, East = 0, North = 0;
    QString Name;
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
    // pskUnreadable only: why, in the reader's words ("it is empty",
    // "missing , or ]"), naming the projection library's database when that
    // is missing.
    QString Reason;
    // As the text gives it; NZTM's own when the text of NZTM gives none.
    TAreaOfUse Area;
};

// A ".prj" that cannot be read, for Reason.
TPrjSystem UnreadablePrjSystem(const QString& Reason);

// Reads the text of a ".prj" with the projection library, in the forms a
// ".prj" holds: WKT1 as GDAL and ESRI write it and WKT2, in square or round
// brackets, PROJJSON, and authority codes its database knows ("EPSG:2193").
// What the text may make the library do is bounded first (trvPrjText.h),
// and the library reads it in a process of its own within limits
// (trvPrjHelper.h), in a context that opens no file but its own database
// and resource files, on a thread that opens none at all once that context
// is ready, reaching no network (trvProjContext.h). A
// geographic system, with or without a height, is pskLatLon when it is
// plain latitude and longitude: not derived from another (a rotated pole),
// its longitude counted east, in any angle unit from any prime meridian;
// the order of its axes is not heeded. A projected system is pskNZTM when
// it is NZTM by what it is: Transverse Mercator with NZTM's parameters on
// NZGD2000 (by its code or any of its names) with GRS 1980 and Greenwich,
// easting and northing in metres in either order, whatever the digits its
// units are written with. This needs no database: the library reads WKT
// and PROJJSON without one. A compound
// system is described by its horizontal part, and a system bound to WGS84
// by its own. A text that is blank, that is refused before the library
// sees it, that the library cannot read or that describes no coordinate
// system is pskUnreadable, as is one whose reading stops the library,
// takes too long or needs too much (trvPrjHelper.h). Raises Exception, with
// the cause, when the library cannot be loaded or its reader cannot be
// started.
TPrjSystem DescribePrjSystem(const QString& Text);

// The reading behind DescribePrjSystem, of a text as ScreenPrjText gives it.
// A text of any form made by hand reaches the library unscreened: what it
// may make the library open rests on the context alone, and what it may
// make the library do on the process it is read in (tests).
TPrjSystem DescribeScreenedPrjText(const TPrjText& Text);

// The same reading in this process: only the helper's reading routine calls
// it (PrjHelperAnswer, which fuzzing drives).
TPrjSystem ReadPrjTextInThisProcess(const TPrjText& Text);

// The system the ".prj" beside ShpFileName describes, its name found whatever
// the case of its extension; pskUnknown when there is none (or a folder
// has its name, or it is no regular file), pskUnreadable when it cannot be
// read or is too large to be one. Raises as DescribePrjSystem does.
TPrjSystem PrjSystemOf(const QString& ShpFileName);

// How far beyond the area of use a system's shapes may lie and still be
// taken as the system says: areas of use are where a system is meant for,
// mostly onshore, and a country's outlying islands lie beyond them (New
// Zealand's Campbell, Chatham and Kermadec Islands up to about 5.2°).
constexpr double AreaOfUseMargin = 6;

// Whether the box of longitudes (east, any turn) and latitudes meets Area
// widened by AreaOfUseMargin on every side; true when the area is unknown.
bool MeetsAreaOfUse(const TAreaOfUse& Area, double MinLon, double MinLat, double MaxLon, double MaxLat);

// The converter that brings the coordinates of a latitude and longitude
// system to degrees from Greenwich; none when they are in those already.
// Datums are not shifted: the maps draw every datum as WGS84.
IShapePointConverterPtr LatLonConverterOf(const TPrjSystem& System);

} // namespace trv
