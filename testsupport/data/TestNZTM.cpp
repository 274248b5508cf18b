#include "TestNZTM.h"

#include "trvNZTMDLL.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace trvtest {

namespace {

// The conversion's miss at (E, N), in degrees: longitude the short way.
QPointF Miss(double E, double N, const QPointF& LonLat)
{
    double lat = 0, lon = 0;
    trv::nztm_geod_r2d(N, E, &lat, &lon);
    return {std::remainder(lon - LonLat.x(), 360), lat - LonLat.y()};
}

} // namespace

QPointF NZTMOf(const QPointF& LonLat)
{
    // Newton's method from a first guess on the sphere, slopes by steps of a
    // metre: the conversion is smooth across New Zealand's waters.
    constexpr double kMetresPerDegree = 111320;
    const double dLon = std::remainder(LonLat.x() - 173, 360);
    double e = 1600000 + dLon * kMetresPerDegree * std::cos(LonLat.y() * M_PI / 180);
    double n = 10000000 + LonLat.y() * kMetresPerDegree;
    for (int i = 0; i < 30; ++i) {
        const QPointF f = Miss(e, n, LonLat);
        const QPointF fe = (Miss(e + 1, n, LonLat) - f);
        const QPointF fn = (Miss(e, n + 1, LonLat) - f);
        const double det = fe.x() * fn.y() - fn.x() * fe.y();
        if (!std::isfinite(det) || det == 0)
            break;
        const double stepE = (f.x() * fn.y() - fn.x() * f.y()) / det;
        const double stepN = (fe.x() * f.y() - f.x() * fe.y()) / det;
        e -= stepE;
        n -= stepN;
        if (std::fabs(stepE) < 1e-6 && std::fabs(stepN) < 1e-6)
            return {e, n};
    }
    throw std::runtime_error("no NZTM coordinates for longitude " + std::to_string(LonLat.x()) +
                             ", latitude " + std::to_string(LonLat.y()));
}

std::vector<QPointF> NZTMOf(const std::vector<QPointF>& LonLats)
{
    std::vector<QPointF> out;
    out.reserve(LonLats.size());
    for (const QPointF& p : LonLats)
        out.push_back(NZTMOf(p));
    return out;
}

} // namespace trvtest
