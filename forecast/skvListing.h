#pragma once

#include "trvSysUtils.h"
#include "trvXml.h"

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

    // A listing is read as a stream straight into its countries and
    // forecasts, never as a DOM: it grows every month (17,000 forecasts,
    // 0.8 MB, in 2026). A forecast is three nodes, its element and two
    // attributes, in no fewer than 45 bytes
    // (<forecast id="E1.201310" pubdate="20131002"/>), so a sound listing
    // as large as the service client takes of a reply (16 MiB) has under
    // 1.2 million nodes: the budget refuses none of those, and bounds the
    // read's time for a reply that is not one.
    static constexpr int32_t MinNodeBytes = 15;
    static constexpr trv::TXmlLimits ListingXmlLimits{.MaxNodes = 1200000};

    // Empties the listing and fills it from the reply. Raises
    // EListingStatusException for "TokenError", "UserError", "AccessError",
    // trv::EConvertError naming the forecast for a bad "pubdate",
    // trv::EXmlDocError for text that is not XML or is refused
    // (EXmlDocRefused). Nothing of a reply that raises is kept.
    void Parse(const QString& Str);
    // The same from a document already loaded.
    void Parse(const QDomDocument& Xml);

private:
    void Read(trv::TXmlStream& Stream);

    std::vector<std::unique_ptr<TCountryListing>> FItems;
};

} // namespace sk
