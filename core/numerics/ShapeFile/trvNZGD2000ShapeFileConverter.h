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

} // namespace trv
