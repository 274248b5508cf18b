#pragma once

// Sound global forecast packages for the viewer's benchmarks: two variables
// ("precip", "t2m") of Months months at Step degrees, latitudes -90 to 90 and
// longitudes -180 to 180 less a step, a smooth field per variable and month.
// At 0.1 degrees a month is 1801 x 3600 cells (24.7 MiB as floats), which a
// panel draws as a 0.05-degree image of about 26 M cells.

#include "TestZipFiles.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace benchpackages {

inline QByteArray GlobalInfoXml(const char* Id)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<skpkg code=\"NZ\" name=\"New Zealand\" id=\"") +
           Id +
           "\" level=\"2\" pubdate=\"2013-11-12\">\n"
           "  <var>precip</var>\n  <var>t2m</var>\n</skpkg>\n";
}

inline void WriteGlobalPackage(const QString& FileName, double Step, const char* Id, int Months)
{
    const int nlat = int(std::lround(180.0 / Step)) + 1;
    const int nlon = int(std::lround(360.0 / Step));
    std::vector<double> lats(static_cast<size_t>(nlat)), lons(static_cast<size_t>(nlon));
    for (int i = 0; i < nlat; ++i)
        lats[size_t(i)] = -90.0 + Step * i;
    for (int j = 0; j < nlon; ++j)
        lons[size_t(j)] = -180.0 + Step * j;
    std::vector<trvtest::ZipMember> members{{"Info.xml", GlobalInfoXml(Id)}};
    const char* vars[] = {"precip", "t2m"};
    std::vector<int32_t> cells(size_t(nlat) * size_t(nlon));
    for (int v = 0; v < 2; ++v) {
        const QString var = QString::fromLatin1(vars[v]);
        members.push_back({var + "/lats.dat", trvtest::DoubleBytes(lats)});
        members.push_back({var + "/lons.dat", trvtest::DoubleBytes(lons)});
        for (int m = 1; m <= Months; ++m) {
            for (int i = 0; i < nlat; ++i) {
                const double wave = std::cos(lats[size_t(i)] * M_PI / 180.0);
                for (int j = 0; j < nlon; ++j) {
                    const double value =
                        v == 0 ? 150.0 + 120.0 * wave * std::sin((lons[size_t(j)] + 30 * m) * M_PI / 90.0)
                               : -20.0 + 45.0 * wave + 3.0 * std::sin(lons[size_t(j)] * M_PI / 45.0 + m);
                    cells[size_t(i) * size_t(nlon) + size_t(j)] = int32_t(std::lround(value * 100.0));
                }
            }
            members.push_back({var + QString::asprintf("/%02d.dat", m), trvtest::IntBytes(cells)});
        }
    }
    trvtest::WriteZip(FileName, members);
}

} // namespace benchpackages
