#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace sk {

// The description "Info.xml" of a country's base data.
class TBasePkgInfo
{
public:
    QString CountryCode;
    int32_t Version = 0;
    double Date = 0; // days since 30 December 1899

    // Root "basePkg" with the children "code", "version", "date". Raises
    // "Missing root node", "Root node name is invalid", "One or more required
    // nodes is missing", "One or more values is invalid"; text that is not
    // XML raises trv::EXmlDocError, whose text names Source (the file).
    void Parse(const QString& Xml, const QString& Source = QStringLiteral("Info.xml"));
};

// One country's unpacked base data: "Info.xml", the folders "shp", "names",
// "layers", and the climatology package "clm.skpkg".
class TBasePkg
{
public:
    // Reads "Info.xml" of Path and lists the files of the three folders.
    explicit TBasePkg(const QString& Path);

    const TBasePkgInfo& Info() const { return *FInfo; }
    const QString& Path() const { return FPath; }
    // Full file names, sorted by name.
    const QStringList& ShapeFiles() const { return FShapeFiles; }
    const QStringList& PlaceNameLayers() const { return FPlaceNameLayers; }
    const QStringList& DataLayers() const { return FDataLayers; }

    QString HistoricalFileName() const;
    bool HasHistorical() const;
    bool HasPlaceNamesLayers() const { return !FPlaceNameLayers.isEmpty(); }
    bool HasShapeFiles() const { return !FShapeFiles.isEmpty(); }
    bool HasDataLayers() const { return !FDataLayers.isEmpty(); }

    // The first place-name file whose name without extension equals Name
    // (A-Z case folded).
    bool GetPlaceNameLayer(const QString& Name, QString& FileName) const;

private:
    QString FPath;
    std::unique_ptr<TBasePkgInfo> FInfo;
    QStringList FShapeFiles;
    QStringList FPlaceNameLayers;
    QStringList FDataLayers;
};

// Fills Item with the full names of the files directly in DirName whose
// extension (with its dot) is one of Extensions, A-Z case folded. A missing
// folder leaves the list empty.
void FillFileList(QStringList* Item, const QString& DirName, const QStringList& Extensions);

} // namespace sk
