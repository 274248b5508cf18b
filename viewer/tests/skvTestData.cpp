#include "skvTestData.h"

#include "TestSupport.h"
#include "idlbIdrisiImageTypes.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastPanelModel.h"
#include "skvPackageSource.h"
#include "trvNZGD2000ShapeFileConverter.h"
#include "trvXml.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace skvtest {

std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/stores/") + Name;
    FillStore(dir, WithClimatology);
    return std::make_unique<sk::TBasePkgLocalStore>(dir);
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

void WriteBrokenPackage(const QString& FileName)
{
    sktest::WriteZip(FileName, {{QStringLiteral("Info.xml"),
                                 "<skpkg code=\"NZ\" name=\"Broken\" id=\"E1.201311\" level=\"1\" "
                                 "pubdate=\"20131101\"><var>t2m</var></skpkg>"},
                                {QStringLiteral("t2m/lats.dat"), sktest::DoubleBytes({-30, 0})},
                                {QStringLiteral("t2m/lons.dat"), sktest::DoubleBytes({0, 90})},
                                {QStringLiteral("t2m/01.dat"), sktest::IntBytes({1, 2, 3})}});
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

std::unique_ptr<idl::TAbstractImage> PanelPackageImage(const skv::TPackageSource& Source,
                                                       const skv::TForecastPanelModel& Model)
{
    const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
    const QString var =
        skv::TPackageSource::GetPackageVarName(Model.SelectedSource(), Model.VarName(), types);
    skv::IImageProviderPtr provider = Source.GetImageProvider(Model.SelectedSource());
    if (var.isEmpty() || !provider)
        return nullptr;
    return provider->GetImage(var, Model.SelectedMonthIndex());
}

const char* const NzgdPrj = "PROJCS[\"NZGD_2000_New_Zealand_Transverse_Mercator\",GEOGCS[\"GCS_NZGD_2000\","
                            "DATUM[\"D_NZGD_2000\",SPHEROID[\"GRS_1980\",6378137,298.257222101]]]]";

std::vector<QPointF> NzgdToDegrees(const std::vector<QPointF>& Grid)
{
    trv::TNZGD2000ShapeFileConverter converter;
    std::vector<QPointF> degrees;
    for (const QPointF& p : Grid) {
        double lon = 0, lat = 0;
        converter.Convert(p.x(), p.y(), lon, lat);
        degrees.push_back({lon, lat});
    }
    return degrees;
}

} // namespace skvtest
