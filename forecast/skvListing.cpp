#include "skvListing.h"

#include "skForecastID.h"
#include "trvDateTime.h"
#include "trvXml.h"

#include <QDomElement>
#include <algorithm>

namespace sk {

EListingStatusException::EListingStatusException(TListingStatus Status)
    : trv::Exception(QStringLiteral("The status code for the listing data indicates an error")),
      FStatus(Status)
{}

int TForecastListingComparer::Compare(const TForecastListing& Left, const TForecastListing& Right)
{
    TForecastID l, r;
    const bool lOk = TryStrToForecastID(Left.ForecastID(), l);
    const bool rOk = TryStrToForecastID(Right.ForecastID(), r);
    // Unreadable identifiers sort after every readable one and equal to
    // each other, which keeps the order strict and weak.
    if (!lOk || !rOk)
        return int(lOk ? 0 : 1) - int(rOk ? 0 : 1);
    if (l.Y != r.Y)
        return l.Y > r.Y ? -1 : 1;
    if (l.M != r.M)
        return l.M > r.M ? -1 : 1;
    if (l.E != r.E)
        return l.E > r.E ? -1 : 1;
    return 0;
}

TCountryListing::TCountryListing(const TCountryListing& Source)
    : FName(Source.FName), FCountryCode(Source.FCountryCode)
{
    for (const auto& item : Source.FItems)
        FItems.push_back(std::make_unique<TForecastListing>(*item));
}

void TCountryListing::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return TForecastListingComparer::Compare(*a, *b) < 0;
    });
}

TListing::TListing(const TListing& Source)
{
    for (const auto& item : Source.FItems)
        FItems.push_back(std::make_unique<TCountryListing>(*item));
}

void TListing::Parse(const QString& Str)
{
    Clear();
    Parse(trv::XmlParseDocument(Str.toUtf8(), QStringLiteral("The listing reply")));
}

void TListing::Parse(const QDomDocument& Xml)
{
    Clear();
    const QDomElement root = Xml.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("listing") ||
        !root.hasAttribute(QStringLiteral("status")))
        return;
    const QString status = root.attribute(QStringLiteral("status"));
    if (status == QLatin1String("TokenError"))
        throw EListingStatusException(lsamTokenError);
    if (status == QLatin1String("UserError"))
        throw EListingStatusException(lsamUserError);
    if (status == QLatin1String("AccessError"))
        throw EListingStatusException(lsamAccessError);
    for (QDomElement c = root.firstChildElement(QStringLiteral("country")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("country"))) {
        if (!c.hasAttribute(QStringLiteral("name")) || !c.hasAttribute(QStringLiteral("code")))
            continue;
        auto country = std::make_unique<TCountryListing>();
        country->SetName(c.attribute(QStringLiteral("name")));
        country->SetCountryCode(c.attribute(QStringLiteral("code")));
        for (QDomElement f = c.firstChildElement(QStringLiteral("forecast")); !f.isNull();
             f = f.nextSiblingElement(QStringLiteral("forecast"))) {
            if (!f.hasAttribute(QStringLiteral("id")) || !f.hasAttribute(QStringLiteral("pubdate")))
                continue;
            country->Add(std::make_unique<TForecastListing>(
                f.attribute(QStringLiteral("id")),
                trv::YYYYMMDDToDate(f.attribute(QStringLiteral("pubdate")))));
        }
        country->Sort();
        FItems.push_back(std::move(country));
    }
}

} // namespace sk
