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

} // namespace trvtest
