#include "TestPrjFixtures.h"

#include "TestSourceTree.h"

#include <QFile>

#include <stdexcept>

namespace trvtest {

QStringList PrjFixtureForms()
{
    return {QStringLiteral("wkt1_gdal"), QStringLiteral("wkt1_esri"), QStringLiteral("wkt2_2015"),
            QStringLiteral("wkt2_2019"), QStringLiteral("projjson")};
}

QString PrjFixture(const QString& System, const QString& Form)
{
    QFile file(SourceDir() + QStringLiteral("/testsupport/data/prj/%1.%2.prj").arg(System, Form));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
    return QString::fromUtf8(file.readAll());
}

QString NestedBoundCrsJson(int Levels)
{
    QString crs = QString::fromLatin1(
        R"j({"type":"GeographicCRS","name":"unknown","datum":{"type":"GeodeticReferenceFrame","name":"x",)j"
        R"j("ellipsoid":{"name":"WGS 84","semi_major_axis":6378137,"inverse_flattening":298.257223563}},)j"
        R"j("coordinate_system":{"subtype":"ellipsoidal","axis":[{"name":"Longitude","abbreviation":"lon",)j"
        R"j("direction":"east","unit":"degree"},{"name":"Latitude","abbreviation":"lat","direction":"north",)j"
        R"j("unit":"degree"}]}})j");
    const QString target = QString::fromLatin1(
        R"j("target_crs":{"type":"GeographicCRS","name":"WGS 84","datum":{"type":"GeodeticReferenceFrame",)j"
        R"j("name":"World Geodetic System 1984","ellipsoid":{"name":"WGS 84","semi_major_axis":6378137,)j"
        R"j("inverse_flattening":298.257223563}},"coordinate_system":{"subtype":"ellipsoidal","axis":[)j"
        R"j({"name":"Latitude","abbreviation":"lat","direction":"north","unit":"degree"},{"name":)j"
        R"j("Longitude","abbreviation":"lon","direction":"east","unit":"degree"}]}})j");
    const QString transformation = QString::fromLatin1(
        R"j("transformation":{"name":"t","method":{"name":"Geocentric translations (geog2D domain)","id":)j"
        R"j({"authority":"EPSG","code":9603}},"parameters":[{"name":"X-axis translation","value":1,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8605}},{"name":"Y-axis translation","value":2,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8606}},{"name":"Z-axis translation","value":3,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8607}}]})j");
    for (int i = 0; i < Levels; ++i)
        crs =
            QStringLiteral(R"j({"type":"BoundCRS","source_crs":%1,%2,%3})j").arg(crs, target, transformation);
    return crs;
}

} // namespace trvtest
