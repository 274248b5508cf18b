#pragma once

// Converters of shapefile coordinates to longitude and latitude, chosen by
// the datum named in the file's ".prj".

#include <QString>

#include <memory>

namespace trv {

class IShapePointConverter
{
public:
    virtual ~IShapePointConverter() = default;
    virtual void Convert(double X, double Y, double& Xout, double& Yout) = 0;
    virtual QString GetName() = 0;
};

using IShapePointConverterPtr = std::shared_ptr<IShapePointConverter>;

class TSHapePointConverterFactory
{
public:
    TSHapePointConverterFactory() = delete;
    // A new NZGD2000 converter for "D_NZGD_2000" or "NZGD2000" (A-Z case
    // ignored); none for any other datum: the coordinates stay as stored.
    static IShapePointConverterPtr GetObject(const QString& Datum);
};

} // namespace trv
