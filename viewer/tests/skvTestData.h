#pragma once

// More of the viewer tests' sample data (beside skvViewerFixtures): a
// base-data store object holding the sample country, the sample variable
// types and the manifest's variables.

#include "TestZipFiles.h"
#include "gpnPaletteLegendPainter.h"
#include "skvViewerFixtures.h"
#include "trvType.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sk {
class TBasePkgLocalStore;
class TSkVarTypes;
} // namespace sk
namespace idl {
class TAbstractImage;
}
namespace skv {
class TPackageSource;
class TForecastPanelModel;
class TForecastPanelLayout;
} // namespace skv

namespace skvtest {

// A store holding the sample data of New Zealand (FillStore) in a folder of
// that name; WithClimatology false removes "clm.skpkg".
std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology = true);
const sk::TSkVarTypes& SampleTypes();
// Writes a package whose one month grid is shorter than its coordinates
// say: the open check refuses it, and so does a month read of it. With
// Broken false the same package with a grid that fits: a test opens that
// and writes the broken one over it for the workers that open the file.
void WriteBrokenPackage(const QString& FileName, bool Broken = true);
// Writes a sound New Zealand forecast of six months from December of two
// variables on a 4 x 4 grid: precip and "sst", which no variable type lists.
// Each month has its own pattern of values: 10 x ((cell + 5 x month) mod 16).
void WriteUnknownVariablePackage(const QString& FileName);
// Writes a sound New Zealand forecast of six months from December of Count
// variables ("v001", "v002", ...) on a 4 x 4 grid, which no variable type
// lists.
void WriteManyVariablePackage(const QString& FileName, int Count);
// Writes a New Zealand forecast of six months from December of precip on
// Lats x Lons (as given, row by row), every month holding Hundredths (a
// value in hundredths, -9999 for no data).
void WriteGridPackage(const QString& FileName, const std::vector<double>& Lats,
                      const std::vector<double>& Lons, const std::vector<int32_t>& Hundredths);
// How WriteDamagedCopy damages its member.
enum TMemberDamage
{
    mdFlippedByte,  // one byte of the stored bytes changed: a CRC error
    mdCutShort,     // two bytes short: not whole grid cells
    mdOneCellShort, // one grid cell (four bytes) short
    mdTooFewCells,  // a grid of three cells: it reads, but does not fit its coordinates
    mdNoValues,     // every cell without data: it fits, but no image can be made of it
    mdRemoved,      // left out of the copy
    mdNone          // left whole: a copy of the package with every member stored
};
// Copies the package Source to FileName with the assets added after its
// members (each named as under "assets/").
void WritePackageWithAssets(const QString& Source, const QString& FileName,
                            const std::vector<trvtest::ZipMember>& Assets);
// A legend of one colour class that takes every value from -1000 to 100000.
QByteArray OneClassLegend(QRgb Colour);
// Copies the package Source to FileName, every member stored uncompressed,
// with Member (named with "/") damaged; the zip and "Info.xml" stay whole.
void WriteDamagedCopy(const QString& Source, const QString& FileName, const QString& Member,
                      TMemberDamage Damage);
// Changes every stored byte of Member (named with "/") in the file in place,
// its size and the zip's records kept: a package damaged on disk after it
// was opened and checked (a disk error, another program writing over it).
void DamageMemberOnDisk(const QString& FileName, const QString& Member);
// The manifest's description of one variable of the package at Path.
QJsonObject ManifestVar(const QString& Path, const QString& VarName);
trv::TSingleArray Floats(const QJsonArray& Values);
// The image the open package gives for what a panel shows (its variable, for
// climatology the historical type, and month), read apart from the panel's
// own layer; none for a data layer or an unknown type.
std::unique_ptr<idl::TAbstractImage> PanelPackageImage(const skv::TPackageSource& Source,
                                                       const skv::TForecastPanelModel& Model);
// The calendar month (1 to 12) a panel's month button names; 0 for none.
int32_t HeaderMonth(const skv::TForecastPanelLayout& Panel);
// Whether the raster of the panel's map holds, cell for cell, the open
// package's image of Month for the panel's variable and source.
::testing::AssertionResult MapShowsMonth(const skv::TPackageSource& Source,
                                         const skv::TForecastPanelLayout& Panel, int32_t Month);
// Pumps events until no panel's map is still drawing its image; false when
// one still is after the wait.
bool WaitForPanelImages(const std::vector<skv::TForecastPanelLayout*>& Panels);
// The footer legend of a panel as its painter lays it out at the size it has
// on the map: the class entries, each one's box and label, and the area the
// legend draws in (map pixels). No entries when the legend shows no colour
// classes.
struct TFooterLegendLayout
{
    gpn::TPaletteValueColorItems Items;
    gpn::TPaletteLegendCells Cells;
    QRect Area;
};
TFooterLegendLayout FooterLegendLayout(const skv::TForecastPanelLayout& Panel);
// Whether every label laid out is its class's whole label (or left out) and
// the labels together name every number of the class labels: every class
// bound reads whole.
::testing::AssertionResult ClassBoundsReadWhole(const TFooterLegendLayout& Layout);
// New Zealand grid points (metres) in degrees (x longitude, y latitude),
// through the core's converter.
std::vector<QPointF> NzgdToDegrees(const std::vector<QPointF>& Grid);

} // namespace skvtest
