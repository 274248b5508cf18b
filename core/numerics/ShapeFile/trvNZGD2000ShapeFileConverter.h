#pragma once

#include "trvShapePointConverter.h"

namespace trv {

// NZTM easting (X) and northing (Y) to longitude (Xout) and latitude (Yout)
// in degrees on NZGD2000.
class TNZGD2000ShapeFileConverter : public IShapePointConverter
{
public:
    void Convert(double X, double Y, double& Xout, double& Yout) override;
    QString GetName() override { return QStringLiteral("NZGD2000"); }
};

// The NZTM coordinates that New Zealand's own data can hold: New Zealand and
// its outlying islands, from the Kermadec Islands to Campbell Island and from
// Fiordland and the Auckland Islands to the Chatham Islands, with 85 km or
// more to spare on every side. No UTM easting (at most 834 000 m) and no
// latitude or longitude in degrees lies within it.
struct TNZTMRange
{
    static constexpr double MinEasting = 1000000;
    static constexpr double MaxEasting = 2700000;
    static constexpr double MinNorthing = 3800000;
    static constexpr double MaxNorthing = 7000000;

    // Whether the box of eastings (X) and northings (Y) lies wholly within.
    static bool Contains(double MinX, double MinY, double MaxX, double MaxY)
    {
        return MinX >= MinEasting && MaxX <= MaxEasting && MinY >= MinNorthing && MaxY <= MaxNorthing &&
               MinX <= MaxX && MinY <= MaxY;
    }
};

} // namespace trv
