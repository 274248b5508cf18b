#pragma once

// The shapefiles the user laid over the maps, and the list that owns them.

#include "trvColor.h"
#include "trvEventList.h"
#include "trvOwningList.h"
#include "trvShapePrjUtils.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace trv {
class TShpFile;
}

namespace skv {

class TOpenedShpFile;
class TOpenedShpFileList;

// Sender, the name of the property that changed.
using TOpenedShpFileChangedEvent = std::function<void(TOpenedShpFile* Sender, const QString& PropName)>;
// Added, removed and item-changed events of the list: subscribers run in
// order; one that raises does not stop the others.
using TOpenedShapeFileItemEventList = trv::TEventList<TOpenedShpFileList*, TOpenedShpFile*>;

class TOpenedShpFile
{
public:
    TOpenedShpFile(QString ShpFileName, QString Projection, std::unique_ptr<trv::TShpFile> ShpFile);
    ~TOpenedShpFile();

    const QString& ShpFileName() const { return FShpFileName; }
    const trv::TShpFile* ShpFile() const { return FShpFile.get(); }
    // The same shapes for the map layers, whose renders may outlive the entry.
    // Their pages go back to the system when the last holder lets them go.
    const std::shared_ptr<const trv::TShpFile>& SharedShpFile() const { return FShpFile; }
    const QString& Projection() const { return FProjection; }
    const QString& ShpLabel() const { return FShpLabel; }
    void SetShpLabel(const QString& Value);
    trv::TColor ShpColor() const { return FShpColor; }
    void SetShpColor(trv::TColor Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // Set by the owning list.
    void SetOnChanged(TOpenedShpFileChangedEvent Value) { FOnChanged = std::move(Value); }

private:
    void Changed(const QString& PropName);

    QString FShpFileName;
    QString FProjection;
    std::shared_ptr<const trv::TShpFile> FShpFile;
    QString FShpLabel;
    trv::TColor FShpColor = trv::TColor(0);
    bool FVisible = true;
    TOpenedShpFileChangedEvent FOnChanged;
};

class TOpenedShpFileList
{
public:
    TOpenedShpFileList();
    ~TOpenedShpFileList();
    TOpenedShpFileList(const TOpenedShpFileList&) = delete;
    TOpenedShpFileList& operator=(const TOpenedShpFileList&) = delete;

    // Loads the shapes ("NZGD2000" or "D_NZGD_2000" converts New Zealand grid
    // coordinates to degrees; anything else reads latitude and longitude,
    // brought to degrees from Greenwich when the ".prj" counts them in
    // another unit or from another meridian) and appends the entry. A file
    // that cannot be read raises and nothing is added; so does a file whose
    // ".prj" describes neither latitude and longitude nor NZTM, one read as
    // NZTM whose ".prj" does not say NZTM and whose stored extent lies outside
    // New Zealand's NZTM range (trv::TNZTMRange), one read as NZTM whose
    // ".prj" says NZTM and whose shapes would lie far from NZTM's area of use
    // (trv::MeetsAreaOfUse, their extent taken the short way round, as they
    // are drawn, across 180° too), and shapes that lie wholly outside the
    // world in that projection, or none of whose points converts to a place.
    // Points and vertices that are no place (trv::TShpFile::PlaceExtent)
    // neither refuse a file nor widen its extent. A ".prj" that cannot be
    // read states nothing here: the Add Shape dialog has asked the user to
    // go on (AcceptsPrjOf). PrjSystem is the ".prj" as the dialog read it;
    // none: it is read here, off the window's thread (trvPrjHelper.h).
    TOpenedShpFile* Open(const QString& ShpFileName, const QString& ShpLabel, const QString& Projection,
                         trv::TColor ShpColor,
                         const std::optional<trv::TPrjSystem>& PrjSystem = std::nullopt);
    // Appends; OnAdded runs once the entry is in the list.
    TOpenedShpFile* Add(std::unique_ptr<TOpenedShpFile> Item);
    // OnRemoved runs after the entry has left the list, while it still exists.
    // A bad index raises EArgumentOutOfRangeException "Argument out of range".
    void Delete(int Index);
    std::unique_ptr<TOpenedShpFile> Extract(int Index);
    // Deletes the entries one by one from the front.
    void Clear();

    int Count() const { return FItems.Count(); }
    TOpenedShpFile* Item(int Index) const;
    int IndexOf(const TOpenedShpFile* Item) const;

    TOpenedShapeFileItemEventList& OnAdded() { return FOnAdded; }
    TOpenedShapeFileItemEventList& OnRemoved() { return FOnRemoved; }
    TOpenedShapeFileItemEventList& OnItemChanged() { return FOnItemChanged; }

private:
    TOpenedShapeFileItemEventList FOnAdded{trv::epSwallow, "TOpenedShpFileList.OnAdded"};
    TOpenedShapeFileItemEventList FOnRemoved{trv::epSwallow, "TOpenedShpFileList.OnRemoved"};
    TOpenedShapeFileItemEventList FOnItemChanged{trv::epSwallow, "TOpenedShpFileList.OnItemChanged"};
    trv::TOwningList<TOpenedShpFile> FItems;
};

} // namespace skv
