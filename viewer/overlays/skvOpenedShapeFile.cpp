#include "skvOpenedShapeFile.h"

#include "trvExecutor.h"
#include "trvMainThread.h"
#include "trvMemoryPolicy.h"
#include "trvNZGD2000ShapeFileConverter.h"
#include "trvShapeFile.h"
#include "trvShapePointConverter.h"
#include "trvShapePrjUtils.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace skv {

namespace {

// The shapes are many blocks, below whatever the program made after them,
// where the heap keeps freed blocks (trvMemoryPolicy.h): their pages go back
// when the shapes go, that is when the last holder lets them go (the entry,
// a panel's layer, or a render still drawing them, on its own thread).
std::shared_ptr<const trv::TShpFile> GivenBackWhenFreed(std::unique_ptr<trv::TShpFile> Shapes)
{
    return std::shared_ptr<const trv::TShpFile>(Shapes.release(), [](const trv::TShpFile* Freed) {
        if (!Freed)
            return;
        delete Freed;
        trv::ReleaseFreeMemory();
    });
}

// Refuses a file whose ".prj" describes a system the maps cannot draw:
// whatever projection is asked for, its coordinates are neither latitude
// and longitude nor NZTM.
void RefuseOtherSystems(const trv::TPrjSystem& System, const QString& ShpFileName)
{
    if (System.Kind != trv::pskOther)
        return;
    QString name = System.Name;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    throw trv::Exception(
        QStringLiteral("The shape file \"%1\" is in the coordinate system \"%2\", which the maps cannot "
                       "draw: they draw latitude and longitude, and New Zealand Transverse Mercator 2000 on "
                       "the NZGD2000 datum in metres. Convert the file to one of these and add it again.")
            .arg(QDir::toNativeSeparators(ShpFileName), name.isEmpty() ? QStringLiteral("unnamed") : name));
}

// Refuses shapes read as NZTM whose stored extent no NZTM data of New
// Zealand can have (degrees, UTM metres): converted, they would be drawn far
// from where they are. Points that convert to no place are left out of it.
void RefuseShapesOutsideNZTM(const trv::TShpFile& Shapes, const QString& ShpFileName)
{
    const trv::TShpBoundingBox& box = Shapes.StoredPlaceBounds();
    if (trv::TNZTMRange::Contains(box.XMin, box.YMin, box.XMax, box.YMax))
        return;
    using R = trv::TNZTMRange;
    throw trv::Exception(
        QStringLiteral("The shape file \"%1\" cannot be in New Zealand Transverse Mercator (the projection "
                       "NZGD2000): its extent, easting %2 to %3 and northing %4 to %5, is not within New "
                       "Zealand's range of easting %6 to %7 and northing %8 to %9. Choose the projection its "
                       "coordinates are in.")
            .arg(QDir::toNativeSeparators(ShpFileName))
            .arg(box.XMin, 0, 'g', 10)
            .arg(box.XMax, 0, 'g', 10)
            .arg(box.YMin, 0, 'g', 10)
            .arg(box.YMax, 0, 'g', 10)
            .arg(R::MinEasting, 0, 'f', 0)
            .arg(R::MaxEasting, 0, 'f', 0)
            .arg(R::MinNorthing, 0, 'f', 0)
            .arg(R::MaxNorthing, 0, 'f', 0));
}

// Refuses shapes none of whose points and vertices is a place in the
// projection they were read in, or whose places all lie wholly outside the
// world (an NZTM file read as WGS84 lies millions of "degrees" away):
// listed, they would be drawn nowhere. Points and vertices that are no place
// are left out where others are: they neither refuse a file nor widen its
// extent. A file with no points at all has nothing to place. Longitudes
// count on either side of the antimeridian (-180..360), as the maps draw
// them.
void RefuseShapesOutsideTheWorld(const trv::TShpFile& Shapes, const QString& ShpFileName,
                                 const QString& Projection)
{
    const trv::TLonLatExtent& extent = Shapes.PlaceExtent();
    if (extent.Places == 0 && extent.Others == 0)
        return;
    if (extent.Places > 0 && extent.Highest >= -180 && extent.Lowest <= 360)
        return;
    const QString name = QDir::toNativeSeparators(ShpFileName);
    // With no place to tell, the header's box.
    const bool none = extent.Places == 0;
    const double minX = none ? std::min(Shapes.MinX(), Shapes.MaxX()) : extent.Lowest;
    const double maxX = none ? std::max(Shapes.MinX(), Shapes.MaxX()) : extent.Highest;
    const double minY = none ? std::min(Shapes.MinY(), Shapes.MaxY()) : extent.South;
    const double maxY = none ? std::max(Shapes.MinY(), Shapes.MaxY()) : extent.North;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        throw trv::Exception(QStringLiteral("The shape file \"%1\" cannot be placed on the map in the "
                                            "projection %2: its extent does not convert to latitude and "
                                            "longitude. Choose the projection its coordinates are in.")
                                 .arg(name, Projection));
    throw trv::Exception(QStringLiteral("The shape file \"%1\" lies outside the world in the projection "
                                        "%2: its extent as longitude %3 to %4, latitude %5 to %6 is not "
                                        "within longitude -180 to 360, latitude -90 to 90. Choose the "
                                        "projection its coordinates are in.")
                             .arg(name, Projection)
                             .arg(minX, 0, 'g', 10)
                             .arg(maxX, 0, 'g', 10)
                             .arg(minY, 0, 'g', 10)
                             .arg(maxY, 0, 'g', 10));
}

// Refuses shapes converted from the system their ".prj" states that land far
// from where that system is used (trv::MeetsAreaOfUse): UTM metres in a
// file that says NZTM would be drawn in the Tasman Sea. (Degrees in such a
// file lie beyond the South Pole: they convert to no place.)
void RefuseShapesFarFromTheAreaOfUse(const trv::TShpFile& Shapes, const QString& ShpFileName,
                                     const trv::TPrjSystem& System)
{
    // Compared on the circle: shapes across 180° run east from West.
    const trv::TLonLatExtent& extent = Shapes.PlaceExtent();
    const double minX = extent.West, maxX = extent.East, minY = extent.South, maxY = extent.North;
    const trv::TAreaOfUse& area = System.Area;
    if (extent.Places == 0 || trv::MeetsAreaOfUse(area, minX, minY, maxX, maxY))
        return;
    QString areaName = area.Name;
    if (areaName.endsWith(QLatin1Char('.')))
        areaName.chop(1);
    throw trv::Exception(
        QStringLiteral(
            "The shape file \"%1\" is in the coordinate system \"%2\" as its \".prj\" says, but its "
            "shapes, converted, would lie at longitude %3 to %4, latitude %5 to %6, far from where "
            "that system is used (%7: longitude %8 to %9, latitude %10 to %11). Choose the projection "
            "its coordinates are in.")
            .arg(QDir::toNativeSeparators(ShpFileName), System.Name)
            .arg(minX, 0, 'f', 2)
            .arg(maxX, 0, 'f', 2)
            .arg(minY, 0, 'f', 2)
            .arg(maxY, 0, 'f', 2)
            .arg(areaName)
            .arg(area.West, 0, 'g', 10)
            .arg(area.East, 0, 'g', 10)
            .arg(area.South, 0, 'g', 10)
            .arg(area.North, 0, 'g', 10));
}

// The ".prj" beside ShpFileName, read off the window's thread when called
// on it: the window goes on painting, taking no input, while the helper
// reads. Nothing is handed over to the window's thread: the wait looks at
// the reading's state between events.
trv::TPrjSystem PrjSystemOffTheWindowThread(const QString& ShpFileName)
{
    if (!QCoreApplication::instance() || !trv::IsMainThread())
        return trv::PrjSystemOf(ShpFileName);
    auto reading = std::make_shared<std::promise<trv::TPrjSystem>>();
    std::future<trv::TPrjSystem> read = reading->get_future();
    const bool started = trv::OwnThreadExecutor().Execute(
        [reading, ShpFileName] {
            try {
                reading->set_value(trv::PrjSystemOf(ShpFileName));
            } catch (...) {
                reading->set_exception(std::current_exception());
            }
        },
        trv::TCancellationTokenFactory::GetObject());
    if (!started) // the program is ending
        return trv::PrjSystemOf(ShpFileName);
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    return read.get();
}

} // namespace

TOpenedShpFile::TOpenedShpFile(QString ShpFileName, QString Projection,
                               std::unique_ptr<trv::TShpFile> ShpFile)
    : FShpFileName(std::move(ShpFileName)), FProjection(std::move(Projection)),
      FShpFile(GivenBackWhenFreed(std::move(ShpFile)))
{}

TOpenedShpFile::~TOpenedShpFile() = default;

void TOpenedShpFile::SetShpLabel(const QString& Value)
{
    if (Value == FShpLabel)
        return;
    FShpLabel = Value;
    Changed(QStringLiteral("ShpLabel"));
}

void TOpenedShpFile::SetShpColor(trv::TColor Value)
{
    if (Value == FShpColor)
        return;
    FShpColor = Value;
    Changed(QStringLiteral("ShpColor"));
}

void TOpenedShpFile::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    Changed(QStringLiteral("Visible"));
}

void TOpenedShpFile::Changed(const QString& PropName)
{
    if (FOnChanged)
        FOnChanged(this, PropName);
}

TOpenedShpFileList::TOpenedShpFileList()
    : FItems([this](TOpenedShpFile* Item, trv::TListNotification Action) {
          if (Action == trv::lnAdded) {
              FOnAdded.Send(this, Item);
              Item->SetOnChanged(
                  [this](TOpenedShpFile* Sender, const QString&) { FOnItemChanged.Send(this, Sender); });
          } else {
              FOnRemoved.Send(this, Item);
              Item->SetOnChanged(nullptr);
          }
      })
{}

TOpenedShpFileList::~TOpenedShpFileList()
{
    // Entries go without events: nobody may listen to a list being destroyed.
    for (TOpenedShpFile* item : FItems.ToVector())
        item->SetOnChanged(nullptr);
}

TOpenedShpFile* TOpenedShpFileList::Open(const QString& ShpFileName, const QString& ShpLabel,
                                         const QString& Projection, trv::TColor ShpColor,
                                         const std::optional<trv::TPrjSystem>& PrjSystem)
{
    const trv::TPrjSystem system = PrjSystem ? *PrjSystem : PrjSystemOffTheWindowThread(ShpFileName);
    RefuseOtherSystems(system, ShpFileName);
    trv::IShapePointConverterPtr converter = trv::TSHapePointConverterFactory::GetObject(Projection);
    const bool readAsNZTM = converter != nullptr;
    if (!readAsNZTM)
        converter = trv::LatLonConverterOf(system);
    std::unique_ptr<trv::TShpFile> shapes = trv::TShpFile::LoadFromFile(ShpFileName, converter);
    // Refused shapes go with the entry, which gives their pages back.
    auto item = std::make_unique<TOpenedShpFile>(ShpFileName, Projection, std::move(shapes));
    // A ".prj" that states NZTM is trusted wherever the shapes lie: New
    // Zealand's own waters reach beyond the range.
    if (readAsNZTM && system.Kind != trv::pskNZTM)
        RefuseShapesOutsideNZTM(*item->ShpFile(), ShpFileName);
    RefuseShapesOutsideTheWorld(*item->ShpFile(), ShpFileName, Projection);
    // A stated system is trusted near where it is used. Latitude and
    // longitude are not held to their datum's area: their numbers place the
    // shapes, whatever the datum.
    if (readAsNZTM && system.Kind == trv::pskNZTM)
        RefuseShapesFarFromTheAreaOfUse(*item->ShpFile(), ShpFileName, system);
    item->SetShpLabel(ShpLabel);
    item->SetShpColor(ShpColor);
    return Add(std::move(item));
}

TOpenedShpFile* TOpenedShpFileList::Add(std::unique_ptr<TOpenedShpFile> Item)
{
    return FItems.Add(std::move(Item));
}

TOpenedShpFile* TOpenedShpFileList::Item(int Index) const
{
    return FItems.Items(Index);
}

int TOpenedShpFileList::IndexOf(const TOpenedShpFile* Item) const
{
    return FItems.IndexOf(Item);
}

std::unique_ptr<TOpenedShpFile> TOpenedShpFileList::Extract(int Index)
{
    return FItems.Extract(FItems.Items(Index));
}

void TOpenedShpFileList::Delete(int Index)
{
    FItems.Delete(Index);
}

void TOpenedShpFileList::Clear()
{
    FItems.Clear();
}

} // namespace skv
