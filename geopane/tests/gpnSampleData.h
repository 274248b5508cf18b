#pragma once

// Data the layer and document tests share: the sample data's New Zealand
// shapefiles and the header of a small lat/lon grid.

#include "TestTools.h"
#include "idlbIdrisiImageHeader.h"

#include <QString>
#include <QTemporaryDir>

namespace gpntest {

// The folder of the sample data's shapefiles (one in WGS84, one in NZGD2000
// with its ".prj"), written by the tools' generator once per test run.
inline const QString& SampleShapes()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        trvtest::WriteSampleData(dir.path());
        return dir.path() + QStringLiteral("/base/NZ/shp/");
    }();
    return folder;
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
