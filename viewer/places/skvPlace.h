#pragma once

// The user's own places ("My Places"), the list that owns them and its file
// "MyPlaces.xml".

#include "trvColor.h"
#include "trvEventList.h"
#include "trvOwningList.h"
#include "trvXml.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QXmlStreamWriter;

namespace skv {

class TMyPlacesDatabase;

class TPlace
{
public:
    // Opaque black, other fields empty. A place without a database raises no
    // events.
    explicit TPlace(TMyPlacesDatabase* Db);
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;

    TMyPlacesDatabase* Db() const { return FDb; }

    // Each setter raises the database's OnPlaceChanged on a change only.
    const QString& Name() const { return FName; }
    void SetName(const QString& Value);
    double Latitude() const { return FLatitude; }
    void SetLatitude(double Value);
    double Longitude() const { return FLongitude; }
    void SetLongitude(double Value);
    // Compared exactly (case counts).
    const QString& CountryCode() const { return FCountryCode; }
    void SetCountryCode(const QString& Value);
    trv::TColor32 Color() const { return FColor; }
    void SetColor(trv::TColor32 Value);
    // A plain write: raises no event. Empty means no group.
    const QString& Group() const { return FGroup; }
    void SetGroup(const QString& Value) { FGroup = Value; }

private:
    friend class TMyPlacesDatabase; // fills a place read from the file without events
    void Changed();

    TMyPlacesDatabase* FDb;
    QString FName;
    double FLatitude = 0;
    double FLongitude = 0;
    QString FCountryCode;
    trv::TColor32 FColor = 0xFF000000;
    QString FGroup;
};

// References to places the database owns.
using TPlaceArray = std::vector<TPlace*>;

// A subscriber's exception stops the rest and reaches whoever changed the
// database.
using TPlaceEventList = trv::TEventList<TMyPlacesDatabase*, TPlace*>;

class TMyPlacesDatabase
{
public:
    TMyPlacesDatabase();
    // Frees the places without raising OnRemoved (the subscribers may be gone).
    ~TMyPlacesDatabase();
    TMyPlacesDatabase(const TMyPlacesDatabase&) = delete;
    TMyPlacesDatabase& operator=(const TMyPlacesDatabase&) = delete;

    // Appends; OnAdded runs once the place is in the list.
    TPlace* Add(std::unique_ptr<TPlace> Place);
    // OnRemoved runs after the place has left the list, before it is freed.
    void Delete(int Index);
    // Deletes the place when it is in the list; false otherwise.
    bool Remove(TPlace* Place);
    std::unique_ptr<TPlace> Extract(TPlace* Place);
    // Deletes the places one by one from the front.
    void Clear();

    int Count() const { return FItems.Count(); }
    // A bad index raises EArgumentOutOfRangeException "Argument out of range".
    TPlace* Item(int Index) const;
    int IndexOf(const TPlace* Place) const;

    // The file is read as a stream straight into the places, never as a DOM:
    // a DOM of a place costs about 4.7 KB, so the 20,000 places a user may
    // keep (1.6 MB) would build about 95 MB before the first is made. The
    // stream builds nothing of its own; its node budget (a place is at most
    // seven nodes) bounds the time the read takes, and lets through about
    // 140,000 places.
    static constexpr trv::TXmlLimits PlacesXmlLimits{.MaxNodes = 1000000};

    // Reads the whole file (EFileNotFoundException, EFOpenError) and loads it.
    void LoadFromFile(const QString& FileName);
    // Clears the list, then adds each place that reads. A text that is not
    // well-formed XML raises EXmlDocError after the list was cleared. Nodes
    // that do not read are skipped, and so is a "place" element that is not
    // a child of the root element (its places are in no list the program
    // keeps); LoadProblems says which and why.
    void LoadText(const QString& Text);
    void LoadBytes(const QByteArray& Data, const QString& Source);
    // The places skipped by the last load, one text each ("place 3: Invalid
    // Place Node"), numbered among every "place" element of the file.
    const QStringList& LoadProblems() const { return FLoadProblems; }

    QString SaveText() const;
    // Written to a temporary file and renamed into place: a failure raises
    // EFCreateError or EWriteError naming the file and leaves the old file
    // whole.
    void SaveToFile(const QString& FileName) const;

    // Country codes compare without regard to case.
    TPlaceArray GetForCountryCode(const QString& CountryCode) const;
    TPlaceArray GetForCountryCode(const QString& CountryCode, const QString& GroupName) const;
    // Distinct non-empty groups in order of first appearance (exact compare).
    QStringList GetGroups(const QString& CountryCode) const;

    TPlaceEventList& OnPlaceChanged() { return FOnPlaceChanged; }
    TPlaceEventList& OnAdded() { return FOnAdded; }
    TPlaceEventList& OnRemoved() { return FOnRemoved; }

    // A new place from the attributes of a "place" element, owned by the
    // caller. Raises EInvalidOperation "Invalid Place Node" without "name",
    // "lat", "lon" or "countryCode", and EConvertError for a number that does
    // not read.
    static std::unique_ptr<TPlace> AttributesToPlace(const QXmlStreamAttributes& Attributes,
                                                     TMyPlacesDatabase* Db);
    // Writes one "place" element; nil-argument errors "Place", "ParentDest".
    static void PlaceToNode(const TPlace* Place, QXmlStreamWriter* ParentDest);

private:
    void LoadStream(trv::TXmlStream& Stream);
    // Whether Attributes hold every attribute a place needs.
    static bool HasPlaceAttributes(const QXmlStreamAttributes& Attributes);
    static QString InvalidPlaceNodeText();

    TPlaceEventList FOnPlaceChanged{trv::epPassOn};
    TPlaceEventList FOnAdded{trv::epPassOn};
    TPlaceEventList FOnRemoved{trv::epPassOn};
    trv::TOwningList<TPlace> FItems;
    QStringList FLoadProblems;
};

} // namespace skv
