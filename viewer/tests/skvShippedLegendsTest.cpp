// The legends and gradient files of the resource folder, read by the
// program's own readers: every variable of the shipped "sktypes.xml" has a
// legend for forecasts and climatology, and the colours fall where a
// forecaster expects them.

#include "TestSupport.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "skVarTypes.h"
#include "skvAppConfig.h"
#include "skvGradneits.h"
#include "skvLegendsDb.h"
#include "trvXml.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace skv;

namespace {

constexpr QRgb kTransparent = 0;

class ShippedLegendsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QFileInfo::exists(TypesFile())) << qPrintable(TypesFile());
        // The gradients database finds its variables in the program's list.
        sk::TSkVarTypes::LoadFromNode(trv::XmlLoadDocument(TypesFile()).documentElement());
    }

    static QString TypesFile() { return TAppConfig::GetResourceFileName(QStringLiteral("sktypes.xml")); }
    static const sk::TSkVarTypes& Types() { return sk::TSkVarTypes::Instance(); }

    const sk::TSkVarType* TypeFor(TForecastPackageType Source, const QString& Var)
    {
        return Source == ssHistorical ? Types().GetHistoricalVarType(Var) : Types().GetVarType(Var);
    }

    TLegendsDb Legends{TAppConfig::GetResourceFileName(QStringLiteral("legends"))};
};

TEST_F(ShippedLegendsTest, EveryVariableHasAClassLegendForBothSources)
{
    const QStringList vars = {"precip", "t2m", "tmax"};
    for (const QString& var : vars)
        ASSERT_NE(Types().GetVarType(var), nullptr) << qPrintable(var);
    for (TForecastPackageType source : {ssForecast, ssHistorical})
        for (const QString& var : vars) {
            SCOPED_TRACE(qPrintable(var + (source == ssForecast ? " forecast" : " historical")));
            const sk::TSkVarType* type = TypeFor(source, var);
            ASSERT_NE(type, nullptr);
            gpn::IBaseColorCalculatorPtr calc = Legends.CreateColorCalc(type, source, nullptr);
            ASSERT_NE(calc, nullptr);
            auto classes = std::dynamic_pointer_cast<gpn::IColorClassCalculator>(calc);
            ASSERT_NE(classes, nullptr);
            // Values outside every class (the sea's missing value) stay
            // uncoloured rather than taking an end class.
            EXPECT_EQ(classes->GetOutOfRangePolicy(), gpn::orpReturnNil);
            EXPECT_EQ(calc->GetColor(-9999.0f), kTransparent);
        }
}

TEST_F(ShippedLegendsTest, EveryShippedLegendFileBelongsToAVariableAndReads)
{
    for (TForecastPackageType source : {ssForecast, ssHistorical}) {
        const QDir dir(Legends.BasePath() + (source == ssForecast ? "/forecast" : "/historical"));
        const QFileInfoList files = dir.entryInfoList({"*.xml"}, QDir::Files);
        EXPECT_FALSE(files.isEmpty()) << qPrintable(dir.path());
        for (const QFileInfo& file : files) {
            SCOPED_TRACE(qPrintable(file.filePath()));
            const sk::TSkVarType* type = Types().GetVarType(file.completeBaseName());
            ASSERT_NE(type, nullptr) << "no variable of that identifier";
            EXPECT_NE(Legends.CreateColorCalc(type, source, nullptr), nullptr);
        }
    }
}

// A climatology panel or chart of a variable shows that variable's normals,
// never another variable's (maximum temperature beside the mean's normal).
TEST_F(ShippedLegendsTest, EveryVariableIsItsOwnClimatology)
{
    sk::TSkVarTypes shipped;
    shipped.Load(trv::XmlLoadDocument(TypesFile()).documentElement());
    ASSERT_EQ(shipped.Count(), 3);
    for (int i = 0; i < shipped.Count(); ++i) {
        const QString id = shipped.Item(i).ID();
        const sk::TSkVarType* historical = shipped.GetHistoricalVarType(id);
        ASSERT_NE(historical, nullptr) << qPrintable(id);
        EXPECT_EQ(historical->ID(), id);
    }
}

TEST_F(ShippedLegendsTest, LegendsColourKnownValues)
{
    const struct
    {
        TForecastPackageType Source;
        const char* Var;
        float Value;
        QRgb Colour;
    } cases[] = {
        // Rainfall in mm a month: dry browns, greens, wet blues.
        {ssForecast, "precip", 10, qRgb(0x8B, 0x5A, 0x2B)},
        {ssForecast, "precip", 25, qRgb(0x8B, 0x5A, 0x2B)}, // a shared bound: the lower class
        {ssForecast, "precip", 120, qRgb(0x64, 0xB4, 0x50)},
        {ssForecast, "precip", 350, qRgb(0x28, 0x78, 0xC8)},
        {ssForecast, "precip", 800, qRgb(0x14, 0x21, 0x6E)},
        {ssForecast, "precip", -1, kTransparent},
        {ssHistorical, "precip", 120, qRgb(0x64, 0xB4, 0x50)},
        // Temperatures in degrees C: cold blues to hot reds.
        {ssForecast, "t2m", -5, qRgb(0x3C, 0x1E, 0x8C)},
        {ssForecast, "t2m", 10, qRgb(0x8C, 0xC8, 0xF0)},
        {ssForecast, "t2m", 18, qRgb(0xFA, 0xD2, 0x64)},
        {ssForecast, "tmax", 26, qRgb(0xDC, 0x3C, 0x28)},
        {ssForecast, "tmax", 32, qRgb(0x96, 0x1E, 0x1E)},
        {ssHistorical, "t2m", 10, qRgb(0x8C, 0xC8, 0xF0)},
        {ssHistorical, "tmax", 18, qRgb(0xFA, 0xD2, 0x64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Var << " " << int(c.Source) << " at " << c.Value);
        gpn::IBaseColorCalculatorPtr calc =
            Legends.CreateColorCalc(TypeFor(c.Source, c.Var), c.Source, nullptr);
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->GetColor(c.Value), c.Colour);
    }
}

TEST_F(ShippedLegendsTest, GradientFilesColourKnownValues)
{
    TGradientsDb gradients(TAppConfig::GetResourceFileName(QStringLiteral("gradients")));
    const struct
    {
        const char* Var;
        float Min, Max; // the image's value range
        float Value;
        QRgb Colour;
    } cases[] = {
        // Rainfall is fixed to the value axis: 0 mm brown, 150 mm green,
        // 600 mm navy, whatever the map's range.
        {"precip", 0, 600, 0, qRgb(139, 90, 43)},
        {"precip", 0, 600, 150, qRgb(100, 180, 80)},
        {"precip", 50, 800, 150, qRgb(100, 180, 80)},
        {"precip", 50, 800, 600, qRgb(20, 33, 110)},
        {"precip", 50, 800, 750, qRgb(20, 33, 110)}, // past the last colour
        // Temperatures: -10 violet, 10 pale, 30 dark red.
        {"t2m", -10, 30, -10, qRgb(60, 30, 140)},
        {"t2m", -10, 30, 10, qRgb(230, 240, 200)},
        {"t2m", 2, 22, 10, qRgb(230, 240, 200)},
        {"tmax", 5, 35, 30, qRgb(150, 30, 30)},
        {"tmax", 5, 35, 20, qRgb(240, 140, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Var << " " << c.Min << ".." << c.Max << " at " << c.Value);
        gpn::IGradientDataPtr data = gradients.GetGradient(c.Var);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->GetFileName().endsWith(QString(c.Var) + ".xml")) << qPrintable(data->GetFileName());
        auto calc =
            gpn::TGradientColorCalculatorFactory::GetObject(c.Min, c.Max, data->CreateGradient(c.Min, c.Max));
        const QRgb got = calc->GetColor(c.Value);
        EXPECT_EQ(qAlpha(got), 255);
        EXPECT_NEAR(qRed(got), qRed(c.Colour), 1);
        EXPECT_NEAR(qGreen(got), qGreen(c.Colour), 1);
        EXPECT_NEAR(qBlue(got), qBlue(c.Colour), 1);
    }
}

} // namespace
