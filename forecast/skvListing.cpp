/*
 * Reads the service's listing reply into countries and their forecast issues, and puts each
 * country's issues in order. Both Parse overloads empty the listing and pass a stream to Read,
 * which follows the element depth and gathers countries in a local list. A country is sorted when
 * its element closes, and the list replaces the stored one only after the whole stream has read
 * without error. The order rests on identifiers parsed into keys, shared by Sort and the public
 * comparer.
 */
#include "skvListing.h"

#include "skForecastID.h"
#include "skUtils.h"
#include "trvDateTime.h"
#include "trvXml.h"

#include <algorithm>

namespace sk {

EListingStatusException::EListingStatusException(TListingStatus Status)
    : trv::Exception(QStringLiteral("The status code for the listing data indicates an error")),
      FStatus(Status)
{}

namespace {

// An identifier as the order reads it: Ok when it reads.
struct TListingKey
{
    bool Ok = false;
    TForecastID ID;
    explicit TListingKey(const TForecastListing& Item) { Ok = TryStrToForecastID(Item.ForecastID(), ID); }
};

int CompareKeys(const TListingKey& Left, const TListingKey& Right)
{
    const bool lOk = Left.Ok, rOk = Right.Ok;
    const TForecastID &l = Left.ID, &r = Right.ID;
    // Unreadable identifiers sort after every readable one and equal to
    // each other, which keeps the order strict and weak.
    if (!lOk || !rOk)
        return int(lOk ? 0 : 1) - int(rOk ? 0 : 1);
    // The larger value comes first, and Y outweighs M, which outweighs E: Y 2024 against Y 2023
    // gives -1 whatever the other two hold.
    if (l.Y != r.Y)
        return l.Y > r.Y ? -1 : 1;
    if (l.M != r.M)
        return l.M > r.M ? -1 : 1;
    if (l.E != r.E)
        return l.E > r.E ? -1 : 1;
    return 0;
}

} // namespace

// Parses both identifiers at every call, which is why Sort keeps its own keys instead of using
// this.
int TForecastListingComparer::Compare(const TForecastListing& Left, const TForecastListing& Right)
{
    return CompareKeys(TListingKey(Left), TListingKey(Right));
}

// The items are held by unique_ptr, so they are copied one by one; changing an issue in the copy
// leaves the source alone.
TCountryListing::TCountryListing(const TCountryListing& Source)
    : FName(Source.FName), FCountryCode(Source.FCountryCode)
{
    for (const auto& item : Source.FItems)
        FItems.push_back(std::make_unique<TForecastListing>(*item));
}

void TCountryListing::Sort()
{
    // Each identifier is read once, not at every comparison: a country may
    // list tens of thousands of issues.
    std::vector<std::pair<TListingKey, std::unique_ptr<TForecastListing>>> keyed;
    keyed.reserve(FItems.size());
    // From here until the last loop FItems keeps its size but holds null pointers, so nothing may
    // read it in between.
    for (auto& item : FItems)
        keyed.emplace_back(TListingKey(*item), std::move(item));
    // Stable, so issues with equal keys, the unreadable ones among them, stay in reply order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return CompareKeys(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i)
        FItems[i] = std::move(keyed[i].second);
}

TListing::TListing(const TListing& Source)
{
    for (const auto& item : Source.FItems)
        FItems.push_back(std::make_unique<TCountryListing>(*item));
}

namespace {

const QString ListingSource = QStringLiteral("The listing reply");

QString Attribute(const QXmlStreamAttributes& Attributes, const QString& Name)
{
    return trv::XmlRestoreHeldChars(Attributes.value(Name).toString());
}

} // namespace

void TListing::Parse(const QString& Str)
{
    // Emptied before the stream is made, so a reply that raises leaves an empty listing and not
    // the previous one.
    Clear();
    trv::TXmlStream stream(Str, ListingSource, ListingXmlLimits);
    Read(stream);
}

void TListing::Parse(const QDomDocument& Xml)
{
    Clear();
    // A document without a root gives an empty listing; written out as text it would have no
    // element for the reader to find.
    if (Xml.documentElement().isNull())
        return;
    // Written as the reader restores it: held characters come back.
    trv::TXmlStream stream(trv::XmlDocumentToBytes(Xml, 0), ListingSource, ListingXmlLimits);
    Read(stream);
}

void TListing::Read(trv::TXmlStream& Stream)
{
    const QString statusName = QStringLiteral("status");
    const QString nameName = QStringLiteral("name");
    const QString codeName = QStringLiteral("code");
    const QString idName = QStringLiteral("id");
    const QString pubdateName = QStringLiteral("pubdate");
    QXmlStreamReader& xml = Stream.Reader();
    // Filled apart from FItems, so countries read before an error are dropped with this local.
    std::vector<std::unique_ptr<TCountryListing>> items;
    // The country being read; none while a country without its name or
    // code is stepped over.
    std::unique_ptr<TCountryListing> country;
    // Counts the open elements: 1 is the root, 2 a country, 3 a forecast. Elements of these names
    // at another depth are ignored.
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.qualifiedName();
            if (depth == 1) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // Another root, or none with a status: the listing stays
                // empty.
                if (name != QLatin1String("listing") || !attributes.hasAttribute(statusName))
                    return;
                const QString status = Attribute(attributes, statusName);
                // Only these three texts raise; with any other status the reading goes on to the
                // countries.
                if (status == QLatin1String("TokenError"))
                    throw EListingStatusException(lsamTokenError);
                if (status == QLatin1String("UserError"))
                    throw EListingStatusException(lsamUserError);
                if (status == QLatin1String("AccessError"))
                    throw EListingStatusException(lsamAccessError);
            } else if (depth == 2 && name == QLatin1String("country")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                if (attributes.hasAttribute(nameName) && attributes.hasAttribute(codeName)) {
                    country = std::make_unique<TCountryListing>();
                    country->SetName(Attribute(attributes, nameName));
                    country->SetCountryCode(Attribute(attributes, codeName));
                }
            } else if (depth == 3 && country && name == QLatin1String("forecast")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // This break leaves the switch, not the loop: the forecast is skipped, and its end
                // element still brings the depth back down.
                if (!attributes.hasAttribute(idName) || !attributes.hasAttribute(pubdateName))
                    break;
                const QString id = Attribute(attributes, idName);
                const QString pubdate = Attribute(attributes, pubdateName);
                double date = 0;
                // The converter's error is raised again with the forecast, country and line, so
                // that the bad entry can be found in a long reply.
                try {
                    date = trv::YYYYMMDDToDate(pubdate);
                } catch (const trv::Exception& e) {
                    throw trv::EConvertError(
                        QStringLiteral("%1: the forecast %2 of %3 has the publication date %4, which is not "
                                       "a date (%5) (line %6)")
                            .arg(ListingSource, QuotedReplyValue(id),
                                 QuotedReplyValue(country->CountryCode()), QuotedReplyValue(pubdate),
                                 e.Message())
                            .arg(xml.lineNumber()));
                }
                country->Add(std::make_unique<TForecastListing>(id, date));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // The move leaves country null, so a following country without its name or code cannot
            // add its forecasts to this one.
            if (depth == 2 && country) {
                country->Sort();
                items.push_back(std::move(country));
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends when the XML is broken, since atEnd is true after a reader error. This
    // call must come before the assignment, or a cut-off reply would pass as a shorter listing.
    Stream.RaiseError();
    FItems = std::move(items);
}

} // namespace sk
