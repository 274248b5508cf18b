#include "skvPlaceNamePins.h"

#include "dbfReader.h"
#include "trvFileIO.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QFileInfo>

#include <map>

namespace sk {

using namespace trv;

namespace {

// XML attribute values are written with "." whatever the user's format.
long double XmlFloat(const QXmlStreamAttributes& Attributes, const QString& Name)
{
    const QString Text = Attributes.value(Name).toString();
    long double Value = 0;
    if (!TryStrToFloat(Text, Value, QLatin1Char('.')))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return Value;
}

int FindCityColumn(const TDBFFieldList& Fields)
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Trim(QString::fromLatin1(Fields[i]->FieldName())), QStringLiteral("City")))
            return int(i);
    return -1;
}

} // namespace

void TPlaceNamePins::LoadFromFile(const QString& FileName)
{
    FPins.clear();
    FName = ChangeFileExt(ExtractFileName(FileName), QString());
    const QString Ext = ExtractFileExt(FileName);
    if (SameText(Ext, QStringLiteral(".xml"))) {
        // Parsed from the bytes, so the file's own encoding declaration holds.
        TXmlStream Stream(XmlReadFile(FileName), FileName, PinsXmlLimits);
        LoadXmlStream(Stream);
    } else if (SameText(Ext, QStringLiteral(".shp"))) {
        // The table may be named ".DBF" beside ".shp" on a case-sensitive disk.
        const QString DbfName = trv::FindCompanionFile(FileName, QStringLiteral(".dbf"));
        if (!QFileInfo::exists(DbfName))
            throw Exception(QStringLiteral("The specified shape file is missing a corresponding DBF file"));
        const std::unique_ptr<TShpFile> Shp = TShpFile::LoadFromFile(FileName);
        TDBFReader Reader(DbfName);
        LoadShapeData(Shp.get(), &Reader);
    }
}

void TPlaceNamePins::LoadXmlText(const QString& Text)
{
    TXmlStream Stream(Text.toUtf8(), QStringLiteral("Place names"), PinsXmlLimits);
    LoadXmlStream(Stream);
}

void TPlaceNamePins::LoadXmlStream(TXmlStream& Stream)
{
    FPins.clear();
    try {
        Stream.ForEachRootChild(
            QStringLiteral("pin"),
            [&](const QXmlStreamAttributes& Attributes) {
                auto Pin = std::make_unique<gpn::TPin>();
                Pin->SetLatitude(XmlFloat(Attributes, QStringLiteral("lat")));
                Pin->SetLongitude(XmlFloat(Attributes, QStringLiteral("lon")));
                Pin->SetName(XmlRestoreHeldChars(Attributes.value(QStringLiteral("name")).toString()));
                FPins.push_back(std::move(Pin));
            },
            // A list holding pins it would not show does not read, as one
            // holding a pin that does not read.
            [&](qint64 Line) {
                throw Exception(QStringLiteral("%1: a pin is not directly inside the root element (line %2)")
                                    .arg(Stream.Source())
                                    .arg(Line));
            });
    } catch (...) {
        FPins.clear();
        throw;
    }
}

void TPlaceNamePins::LoadShapeData(const TShpFile* ShpFile, TDBFReader* DBFReader)
{
    FPins.clear();
    if (!ShpFile)
        throw EArgumentNilException(QStringLiteral("ShpFile"));
    if (!DBFReader)
        throw EArgumentNilException(QStringLiteral("DBFReader"));
    if (ShpFile->ShapeType() != stPoint)
        throw Exception(QStringLiteral("The specified shape file must contain points"));
    const int Column = FindCityColumn(DBFReader->GetFields());
    if (Column < 0)
        throw Exception(QStringLiteral("The value column could not be found in the DBF file."));

    // Names by table position: reading the table in step with the points
    // would put every name after a deleted record on the wrong place.
    std::map<int64_t, QString> Names;
    DBFReader->First();
    for (TDBFFieldValueDynArray Values = DBFReader->Next(); !Values.empty(); Values = DBFReader->Next()) {
        const auto& Value = Values[size_t(Column)];
        Names[DBFReader->RecordNo()] = Value ? Trim(Value->ToString()) : QString();
    }
    for (const TShpFilePoint& P : ShpFile->Points()) {
        const auto Found = Names.find(int64_t(P.RecordNo));
        if (Found == Names.end())
            continue;
        auto Pin = std::make_unique<gpn::TPin>();
        Pin->SetLatitude(P.Point.Y);
        Pin->SetLongitude(P.Point.X);
        Pin->SetName(Found->second);
        FPins.push_back(std::move(Pin));
    }
}

} // namespace sk
