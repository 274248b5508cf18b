#include "skvViewerFixtures.h"

#include "skTestHelpers.h"
#include "skvBasePkgLocalStore.h"
#include "skvPlace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <zip.h>

namespace skvtest {

QString SamplePackage(const QString& Id)
{
    for (const QJsonValue& p : sktest::SampleManifest().value(QStringLiteral("packages")).toArray())
        if (p.toObject().value(QStringLiteral("id")).toString() == Id)
            return p.toObject().value(QStringLiteral("path")).toString();
    ADD_FAILURE() << "no sample package " << Id.toStdString();
    return QString();
}

QString ClimatologyPackage()
{
    return sktest::SampleDataDir() + QStringLiteral("/base/NZ/clm.skpkg");
}

void FillStore(const QString& Dir, bool WithClimatology)
{
    QDir(Dir).removeRecursively();
    sk::TBasePkgLocalStore store(Dir);
    int error = 0;
    const QString zipName = sktest::SampleDataDir() + QStringLiteral("/base/NZ.zip");
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    store.AddData(QStringLiteral("NZ"), zip);
    zip_close(zip);
    if (!WithClimatology) {
        EXPECT_TRUE(QFile::remove(store.GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg")));
    }
}

void AddSamplePlace(skv::TMyPlacesDatabase& Db)
{
    auto place = std::make_unique<skv::TPlace>(&Db);
    place->SetName("Taupo");
    place->SetLatitude(-38.69);
    place->SetLongitude(176.07);
    place->SetCountryCode("NZ");
    Db.Add(std::move(place));
}

} // namespace skvtest
