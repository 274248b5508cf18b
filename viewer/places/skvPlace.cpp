/*
 * Keeps the user's places in an owning list, tells listeners about changes, and reads and writes
 * the list as XML. A place reports its changes through the database it was made with, while the
 * list's callback reports additions and removals. Both load paths clear the list and end in
 * LoadStream, which adds the good places and records a problem text for each skipped one.
 * PlaceToNode and AttributesToPlace are a pair: an attribute or a text encoding changed in one
 * must be changed in the other.
 */
#include "skvPlace.h"

#include "gpnNumberText.h"
#include "trvExceptions.h"
#include "trvFileReplacer.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QXmlStreamWriter>

namespace skv {

using namespace trv;

// ---------------------------------------------------------------------------
// TPlace

TPlace::TPlace(TMyPlacesDatabase* Db) : FDb(Db) {}

// The event goes out in the database's name with the place as its argument. A place made without a
// database changes silently.
void TPlace::Changed()
{
    if (FDb)
        FDb->OnPlaceChanged().Send(FDb, this);
}

void TPlace::SetName(const QString& Value)
{
    // Setting the value already held sends no event. The other setters here keep the same rule.
    if (Value == FName)
        return;
    FName = Value;
    Changed();
}

void TPlace::SetLatitude(double Value)
{
    // An exact comparison: even the smallest difference counts as a change and is announced.
    if (Value == FLatitude)
        return;
    FLatitude = Value;
    Changed();
}

void TPlace::SetLongitude(double Value)
{
    if (Value == FLongitude)
        return;
    FLongitude = Value;
    Changed();
}

void TPlace::SetCountryCode(const QString& Value)
{
    if (Value == FCountryCode)
        return;
    FCountryCode = Value;
    Changed();
}

void TPlace::SetColor(TColor32 Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

// ---------------------------------------------------------------------------
// TMyPlacesDatabase

TMyPlacesDatabase::TMyPlacesDatabase()
    : FItems([this](TPlace* Place, TListNotification Action) {
          (Action == lnAdded ? FOnAdded : FOnRemoved).Send(this, Place);
      })
{}

TMyPlacesDatabase::~TMyPlacesDatabase() = default;

TPlace* TMyPlacesDatabase::Add(std::unique_ptr<TPlace> Place)
{
    // Refused before it reaches the list, whose callback would otherwise hand listeners a null
    // place.
    if (!Place)
        throw EExArgumentNilException(QStringLiteral("TMyPlacesDatabase.Add"), QStringLiteral("Place"));
    // The list takes ownership; the pointer returned is only for use while the place stays in it.
    return FItems.Add(std::move(Place));
}

TPlace* TMyPlacesDatabase::Item(int Index) const
{
    return FItems.Items(Index);
}

int TMyPlacesDatabase::IndexOf(const TPlace* Place) const
{
    return FItems.IndexOf(Place);
}

void TMyPlacesDatabase::Delete(int Index)
{
    FItems.Delete(Index);
}

bool TMyPlacesDatabase::Remove(TPlace* Place)
{
    // The list answers with an index, and a negative one means that the place was not in it.
    return FItems.Remove(Place) >= 0;
}

std::unique_ptr<TPlace> TMyPlacesDatabase::Extract(TPlace* Place)
{
    // Takes the place out without destroying it; the caller owns it from here on.
    return FItems.Extract(Place);
}

void TMyPlacesDatabase::Clear()
{
    FItems.Clear();
}

bool TMyPlacesDatabase::HasPlaceAttributes(const QXmlStreamAttributes& Attributes)
{
    // Color and group are not asked for, as AttributesToPlace leaves a new place's own values
    // where they are absent. Only presence is tested, so an empty value passes.
    for (const char* required : {"name", "lat", "lon", "countryCode"})
        if (!Attributes.hasAttribute(QLatin1String(required)))
            return false;
    return true;
}

QString TMyPlacesDatabase::InvalidPlaceNodeText()
{
    return QStringLiteral("Invalid Place Node");
}

std::unique_ptr<TPlace> TMyPlacesDatabase::AttributesToPlace(const QXmlStreamAttributes& Attributes,
                                                             TMyPlacesDatabase* Db)
{
    // LoadStream has already tested this for its own nodes; the check here serves callers that
    // come directly.
    if (!HasPlaceAttributes(Attributes))
        throw EInvalidOperation(InvalidPlaceNodeText());
    // As the reading step gives every value: the characters the writer stood
    // in for put back.
    const auto value = [&](const char* Name) {
        return XmlRestoreHeldChars(Attributes.value(QLatin1String(Name)).toString());
    };
    auto place = std::make_unique<TPlace>(Db);
    // Filled before the place joins the list: no change events while reading.
    place->FName = value("name");
    // "." first, so a file written under either separator reads.
    place->FLatitude = gpn::StrToFloatPointFirst(value("lat"));
    place->FLongitude = gpn::StrToFloatPointFirst(value("lon"));
    place->FCountryCode = value("countryCode");
    // Opaque black, 0xFF000000, is written by PlaceToNode as 4278190080; the signed form -16777216
    // has the same low 32 bits and gives the same colour.
    if (Attributes.hasAttribute(QLatin1String("color")))
        // The low 32 bits: the unsigned and the signed form read the same.
        place->FColor = TColor32(uint64_t(StrToInt64(value("color"))));
    if (Attributes.hasAttribute(QLatin1String("group")))
        place->FGroup = value("group");
    return place;
}

void TMyPlacesDatabase::PlaceToNode(const TPlace* Place, QXmlStreamWriter* ParentDest)
{
    if (!Place)
        throw EExArgumentNilException(QStringLiteral("TMyPlacesDatabase.PlaceToNode"),
                                      QStringLiteral("Place"));
    if (!ParentDest)
        throw EExArgumentNilException(QStringLiteral("TMyPlacesDatabase.PlaceToNode"),
                                      QStringLiteral("ParentDest"));
    // A stream writer keeps the attributes in this order (a DOM element would
    // not). Texts are written with the characters XML cannot hold stood in
    // for, as the reader puts them back: a name is read back as it was.
    ParentDest->writeEmptyElement(QStringLiteral("place"));
    // The names of the attributes must match those read in AttributesToPlace.
    ParentDest->writeAttribute(QStringLiteral("name"), XmlHoldChars(Place->Name()));
    ParentDest->writeAttribute(QStringLiteral("lat"), FloatToStr(Place->Latitude()));
    ParentDest->writeAttribute(QStringLiteral("lon"), FloatToStr(Place->Longitude()));
    ParentDest->writeAttribute(QStringLiteral("countryCode"), XmlHoldChars(Place->CountryCode()));
    // The cast makes the number unsigned, so an opaque colour is not written with a minus sign.
    ParentDest->writeAttribute(QStringLiteral("color"), QString::number(uint32_t(Place->Color())));
    ParentDest->writeAttribute(QStringLiteral("group"), XmlHoldChars(Place->Group()));
}

void TMyPlacesDatabase::LoadFromFile(const QString& FileName)
{
    // The file is read before LoadBytes clears anything, so an exception while reading it leaves
    // the present places as they were.
    LoadBytes(XmlReadFile(FileName), FileName);
}

void TMyPlacesDatabase::LoadBytes(const QByteArray& Data, const QString& Source)
{
    // Loading replaces the places rather than merging them. The list is emptied before parsing, so
    // if the stream raises, only the places added up to that point remain.
    Clear();
    FLoadProblems.clear();
    TXmlStream Stream(Data, Source, PlacesXmlLimits);
    LoadStream(Stream);
}

void TMyPlacesDatabase::LoadText(const QString& Text)
{
    Clear();
    FLoadProblems.clear();
    // There is no file to name here, so a fixed text stands as the source.
    TXmlStream Stream(Text, QStringLiteral("Places text"), PlacesXmlLimits);
    LoadStream(Stream);
}

void TMyPlacesDatabase::LoadStream(TXmlStream& Stream)
{
    // Every "place" element of the file in order, wherever it is.
    int number = 0;
    // Takes the current number by reference, so an entry reads for example "place 2: Invalid Place
    // Node".
    const auto skip = [&](const QString& Why) {
        FLoadProblems << QStringLiteral("place %1: %2").arg(number).arg(Why);
    };
    Stream.ForEachRootChild(
        QStringLiteral("place"),
        [&](const QXmlStreamAttributes& Attributes) {
            // Counted before any check, so the number is the position in the file and not in the
            // list. With the second of three places bad, the report names place 2 and two places
            // are loaded.
            ++number;
            // Told without raising: a file of a few hundred kilobytes can hold
            // a hundred thousand empty nodes, and each raise costs microseconds.
            if (!HasPlaceAttributes(Attributes)) {
                skip(InvalidPlaceNodeText());
                return;
            }
            // An exception costs only the place that caused it, and reading goes on with the next.
            try {
                Add(AttributesToPlace(Attributes, this));
            } catch (const std::exception& e) {
                skip(QString::fromUtf8(e.what()));
            }
        },
        [&](qint64 Line) {
            // A misplaced element is not loaded, but it shares the numbering, so later places keep
            // their position in the file.
            ++number;
            skip(QStringLiteral("not directly inside the root element, line %1").arg(Line));
        });
}

QString TMyPlacesDatabase::SaveText() const
{
    // The declaration carries no encoding; the writer puts the line break
    // after it.
    QString text = QStringLiteral("<?xml version=\"1.0\"?>");
    // The writer appends to the string, so the declaration already in it stays in front.
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("placesDb"));
    for (const TPlace* place : FItems.ToVector())
        PlaceToNode(place, &writer);
    writer.writeEndElement();
    // The final line break is added by hand, since writeEndDocument, which would write one, is not
    // called.
    return text + QLatin1Char('\n');
}

void TMyPlacesDatabase::SaveToFile(const QString& FileName) const
{
    // The whole text is built before the file is touched. UTF-8 is what XML assumes when the
    // declaration names no encoding.
    ReplaceFile(FileName, SaveText().toUtf8());
}

TPlaceArray TMyPlacesDatabase::GetForCountryCode(const QString& CountryCode) const
{
    // The result holds the database's own places in list order, not copies; a pointer must not be
    // used once its place is gone from the list.
    TPlaceArray out;
    for (TPlace* place : FItems.ToVector())
        if (SameText(place->CountryCode(), CountryCode))
            out.push_back(place);
    return out;
}

TPlaceArray TMyPlacesDatabase::GetForCountryCode(const QString& CountryCode, const QString& GroupName) const
{
    TPlaceArray out;
    // An empty GroupName is no wildcard: it is compared like any other name.
    for (TPlace* place : FItems.ToVector())
        if (SameText(place->CountryCode(), CountryCode) && SameText(place->Group(), GroupName))
            out.push_back(place);
    return out;
}

QStringList TMyPlacesDatabase::GetGroups(const QString& CountryCode) const
{
    QStringList out;
    // Groups come in order of first appearance, without blanks or repeats: Farm, blank, Home, Farm
    // gives Farm, Home. The test for repeats minds case, so "Farm" and "farm" are both listed.
    for (const TPlace* place : FItems.ToVector())
        if (SameText(place->CountryCode(), CountryCode) && !place->Group().isEmpty() &&
            !out.contains(place->Group()))
            out << place->Group();
    return out;
}

} // namespace skv
