#include "skvTestData.h"

#include "TestSupport.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvBasePkgLocalStore.h"
#include "trvXml.h"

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

std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/stores/") + Name;
    QDir(dir).removeRecursively();
    auto store = std::make_unique<sk::TBasePkgLocalStore>(dir);
    int error = 0;
    const QString zipName = sktest::SampleDataDir() + QStringLiteral("/base/NZ.zip");
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    if (zip) {
        store->AddData(QStringLiteral("NZ"), zip);
        zip_close(zip);
    }
    if (!WithClimatology) {
        EXPECT_TRUE(QFile::remove(store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg")));
    }
    return store;
}

const sk::TSkVarTypes& SampleTypes()
{
    static const auto types = [] {
        auto t = std::make_unique<sk::TSkVarTypes>();
        const QDomDocument doc =
            trv::XmlLoadDocument(sktest::SampleDataDir() + QStringLiteral("/sktypes.xml"));
        t->Load(doc.documentElement());
        return t;
    }();
    return *types;
}

QJsonObject ManifestVar(const QString& Path, const QString& VarName)
{
    for (const QJsonValue& p : sktest::SampleManifest().value(QStringLiteral("packages")).toArray())
        if (p.toObject().value(QStringLiteral("path")).toString() == Path)
            return p.toObject().value(QStringLiteral("vars")).toObject().value(VarName).toObject();
    return {};
}

trv::TSingleArray Floats(const QJsonArray& Values)
{
    trv::TSingleArray out;
    for (const QJsonValue& v : Values)
        out.push_back(float(v.toDouble()));
    return out;
}

} // namespace skvtest
