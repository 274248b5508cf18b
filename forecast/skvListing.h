#pragma once

#include "trvSysUtils.h"

#include <QDomDocument>
#include <QString>
#include <memory>
#include <vector>

namespace sk {

enum TListingStatus
{
    lsamError,
    lsamAccessError,
    lsamTokenError,
    lsamUserError,
    lsamOK
};

// Raised by the listing reader when the reply reports a token, user or
// access error.
class EListingStatusException : public trv::Exception
{
public:
    explicit EListingStatusException(TListingStatus Status);
    TListingStatus Status() const { return FStatus; }

private:
    TListingStatus FStatus;
};

// One forecast issue of a country, as the service listed it.
class TForecastListing
{
public:
    TForecastListing() = default;
    TForecastListing(QString ForecastID, double PubDate)
        : FForecastID(std::move(ForecastID)), FPubDate(PubDate)
    {}

    const QString& ForecastID() const { return FForecastID; }
    void SetForecastID(const QString& Value) { FForecastID = Value; }
    double PubDate() const { return FPubDate; }
    void SetPubDate(double Value) { FPubDate = Value; }

private:
    QString FForecastID;
    double FPubDate = 0;
};

// Newest issue first; identifiers that do not parse come after all that do
// and keep their order among themselves when sorted stably.
class TForecastListingComparer
{
public:
    // Negative when Left comes first.
    static int Compare(const TForecastListing& Left, const TForecastListing& Right);
    bool operator()(const TForecastListing& Left, const TForecastListing& Right) const
    {
        return Compare(Left, Right) < 0;
    }
};

// A country and its forecast issues, newest first.
class TCountryListing
{
public:
    TCountryListing() = default;
    TCountryListing(const TCountryListing& Source);

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    const QString& CountryCode() const { return FCountryCode; }
    void SetCountryCode(const QString& Value) { FCountryCode = Value; }
    int Count() const { return int(FItems.size()); }
    TForecastListing& Item(int Index) { return *FItems.at(size_t(Index)); }
    const TForecastListing& Item(int Index) const { return *FItems.at(size_t(Index)); }
    void Add(std::unique_ptr<TForecastListing> Item) { FItems.push_back(std::move(Item)); }
    // Orders the issues newest first.
    void Sort();

private:
    QString FName;
    QString FCountryCode;
    std::vector<std::unique_ptr<TForecastListing>> FItems;
};

// The forecast listing: countries in reply order.
class TListing
{
public:
    TListing() = default;
    TListing(const TListing& Source);

    int Count() const { return int(FItems.size()); }
    TCountryListing& Item(int Index) { return *FItems.at(size_t(Index)); }
    const TCountryListing& Item(int Index) const { return *FItems.at(size_t(Index)); }
    void Add(std::unique_ptr<TCountryListing> Item) { FItems.push_back(std::move(Item)); }
    void Clear() { FItems.clear(); }

    // Empties the listing and fills it from the reply. Raises
    // EListingStatusException for "TokenError", "UserError", "AccessError",
    // the date error for a bad "pubdate", trv::EXmlDocError for text that is
    // not XML.
    void Parse(const QString& Str);
    void Parse(const QDomDocument& Xml);

private:
    std::vector<std::unique_ptr<TCountryListing>> FItems;
};

} // namespace sk
