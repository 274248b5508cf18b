#pragma once

// Data the layer and document tests share: the sample data's New Zealand
// shapefiles and the header of a small lat/lon grid.

#include "TestTools.h"
#include "idlbIdrisiImageHeader.h"

#include <QString>

namespace gpntest {

// The folder of the sample data's shapefiles (one in WGS84, one in NZGD2000
// with its ".prj"), written by the tools' generator on first use; a failed
// run fails the test that asked, and the next one to ask runs it again.
inline QString SampleShapes()
{
    static trvtest::TGeneratedFolder folder(
        [](const QString& Path) { return trvtest::WriteSampleData(Path); });
    return folder.Path() + QStringLiteral("/base/NZ/shp/");
}

// A real-valued lat/lon grid of Cols x Rows cells over the bounds, values 0
// to 10.
inline idl::TImageHeader LatLonGridHeader(double West, double East, double South, double North, int Cols,
                                          int Rows)
{
    idl::TImageHeader header;
    header.SetRefSystem(QStringLiteral("latlon"));
    header.RefUnits = QStringLiteral("deg");
    header.DataType = trm::TReal;
    header.Width = Cols;
    header.Height = Rows;
    header.Minx = West;
    header.Maxx = East;
    header.Miny = South;
    header.Maxy = North;
    header.MinValue = 0;
    header.MaxValue = 10;
    return header;
}

} // namespace gpntest
