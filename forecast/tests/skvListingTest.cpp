/*
 * Checks how a listing reply becomes countries that each hold their forecasts. Text and an already
 * loaded document both go in through Parse, which replaces whatever the listing held before.
 * Countries stay in reply order, while forecasts are sorted newest first by the month and issue in
 * their id. The last test examines the comparison behind that order on its own and then through
 * Sort.
 */
#include "skvListing.h"
#include "TestSupport.h"
#include "skForecastID.h"
#include "skTestHelpers.h"
#include "trvXml.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace sk;

namespace {

// Keeps the order of the list as it stands, so comparing the result also checks the sorting.
QStringList Ids(const TCountryListing& c)
{
    QStringList ids;
    for (int i = 0; i < c.Count(); ++i)
        ids.append(c.Item(i).ForecastID());
    return ids;
}

// Publication dates are days counted from 30 December 1899, so 12 October 2013 is 41559.
double ListingDays(int y, int m, int d)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

TEST(Listing, ReadsCountriesInReplyOrderAndIssuesNewestFirst)
{
    TListing listing;
    // Both date forms are accepted, with and without hyphens. The forecast without a publication
    // date and the country without a code are dropped, and the unknown element is skipped, but
    // Fiji is kept although it has no forecasts. That leaves two countries, the first with three
    // forecasts.
    listing.Parse(
        QStringLiteral("<listing status=\"OK\">"
                       "<country name=\"New Zealand\" code=\"NZ\">"
                       "<forecast id=\"E1.201310\" pubdate=\"2013-10-02\"/>"
                       "<forecast id=\"E3.201309\" pubdate=\"20130925\"/>"
                       "<forecast id=\"E2.201310\" pubdate=\"2013-10-12\"/>"
                       "<forecast id=\"E2.201311\"/>"
                       "</country>"
                       "<country name=\"No code\"><forecast id=\"E1.201310\" pubdate=\"20131002\"/></country>"
                       "<country name=\"Fiji\" code=\"FJ\"/>"
                       "<other/>"
                       "</listing>"));
    ASSERT_EQ(listing.Count(), 2);
    EXPECT_EQ(listing.Item(0).Name(), QStringLiteral("New Zealand"));
    EXPECT_EQ(listing.Item(0).CountryCode(), QStringLiteral("NZ"));
    EXPECT_EQ(Ids(listing.Item(0)), (QStringList{QStringLiteral("E2.201310"), QStringLiteral("E1.201310"),
                                                 QStringLiteral("E3.201309")}));
    EXPECT_EQ(listing.Item(0).Item(0).PubDate(), ListingDays(2013, 10, 12));
    EXPECT_EQ(listing.Item(0).Item(2).PubDate(), ListingDays(2013, 9, 25));
    EXPECT_EQ(listing.Item(1).CountryCode(), QStringLiteral("FJ"));
    EXPECT_EQ(listing.Item(1).Count(), 0);

    // Clearing the original after copying shows that the copy owns its countries and forecasts and
    // does not share them.
    TListing copy(listing);
    listing.Clear();
    ASSERT_EQ(copy.Count(), 2) << "the copy is deep";
    EXPECT_EQ(Ids(copy.Item(0)).size(), 3);
}

TEST(Listing, StatusTexts)
{
    struct Case
    {
        const char* xml;
        int countries;
    };
    // A wrong root name or an absent status gives an empty listing without an exception. A status
    // text that is not known does not stop the countries from being read.
    for (const Case& c :
         {Case{"<listings status=\"OK\"><country name=\"a\" code=\"A\"/></listings>", 0},
          Case{"<listing><country name=\"a\" code=\"A\"/></listing>", 0},
          Case{"<listing status=\"Whatever\"><country name=\"a\" code=\"A\"/></listing>", 1}}) {
        TListing listing;
        listing.Parse(QString::fromLatin1(c.xml));
        EXPECT_EQ(listing.Count(), c.countries) << c.xml;
    }
    struct ErrorCase
    {
        const char* status;
        TListingStatus value;
    };
    // These three texts raise instead, and the exception carries the matching status value so that
    // a caller can tell them apart.
    for (const ErrorCase& c : {ErrorCase{"TokenError", lsamTokenError}, ErrorCase{"UserError", lsamUserError},
                               ErrorCase{"AccessError", lsamAccessError}}) {
        TListing listing;
        try {
            listing.Parse(QStringLiteral("<listing status=\"%1\"/>").arg(QLatin1String(c.status)));
            ADD_FAILURE() << c.status;
        } catch (const EListingStatusException& e) {
            EXPECT_EQ(e.Status(), c.value);
            EXPECT_EQ(e.Message(), QStringLiteral("The status code for the listing data indicates an error"));
        }
    }
}

TEST(Listing, BadInputRaises)
{
    TListing listing;
    EXPECT_THROW(listing.Parse(QStringLiteral("<listing status=\"OK\"><country name=\"a\" code=\"A\">"
                                              "<forecast id=\"E1.201310\" pubdate=\"2013-13-01\"/>"
                                              "</country></listing>")),
                 trv::Exception);
    // Text that is not well-formed XML raises the XML error type, unlike a well-formed reply with
    // a bad value in it.
    EXPECT_THROW(listing.Parse(QStringLiteral("<listing")), trv::EXmlDocError);
}

// A faulty reply says where the fault is, and leaves nothing of what was
// read before it.
TEST(Listing, AFaultyReplySaysWhereAndKeepsNothing)
{
    TListing listing;
    // Filled first so that the final count of 0 proves two things: the earlier listing is gone,
    // and so is E1.201310, which was read before the fault.
    listing.Parse(sktest::ListingReplyText(sktest::LongListing(2, 3)));
    ASSERT_EQ(listing.Count(), 2);
    EXPECT_EQ(trvtest::MessageOf<trv::EConvertError>([&] {
                  listing.Parse(QStringLiteral("<listing status=\"OK\"><country name=\"a\" code=\"NZ\">\n"
                                               "<forecast id=\"E1.201310\" pubdate=\"20131002\"/>\n"
                                               "<forecast id=\"E2.201310\" pubdate=\"2013-13-01\"/>"
                                               "</country></listing>"));
              }),
              "The listing reply: the forecast \"E2.201310\" of \"NZ\" has the publication date "
              "\"2013-13-01\", which is not a date (Invalid argument to date encode) (line 3)");
    EXPECT_EQ(listing.Count(), 0);
}

// The service's listing grows every month: in 2026 20 countries of 850
// forecasts (0.8 MB), more each month. Every such listing reads whole,
// however many forecasts it holds.
TEST(Listing, ALongListingReadsWhole)
{
    // The totals are 17,000, 100,000 and 108,000 forecasts, the last of them packed into few
    // countries to make each list long.
    const struct
    {
        int Countries;
        int PerCountry;
    } cases[] = {{20, 850}, {20, 5000}, {3, 36000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Countries << " x " << c.PerCountry);
        TListing listing;
        listing.Parse(sktest::ListingReplyText(sktest::LongListing(c.Countries, c.PerCountry)));
        ASSERT_EQ(listing.Count(), c.Countries);
        for (int i = 0; i < c.Countries; ++i) {
            const TCountryListing& country = listing.Item(i);
            EXPECT_EQ(country.CountryCode(), QStringLiteral("C%1").arg(i));
            ASSERT_EQ(country.Count(), c.PerCountry);
            // Checking the count and both ends of each country is enough to notice a list that was
            // cut short or sorted the wrong way round, without comparing every id.
            EXPECT_EQ(country.Item(0).ForecastID(), sktest::LongListingForecastID(0));
            EXPECT_EQ(country.Item(c.PerCountry - 1).ForecastID(),
                      sktest::LongListingForecastID(c.PerCountry - 1));
        }
        EXPECT_EQ(listing.Item(0).Item(0).PubDate(), ListingDays(2026, 12, 21));
    }
}

// A document already loaded reads as its text does, characters that XML
// cannot hold among them.
TEST(Listing, ALoadedDocumentReadsAsItsText)
{
    // U+0001 is not allowed in XML 1.0 text, yet a document built in memory can hold it. The name
    // has to come through unchanged.
    const QString name = QStringLiteral("New") + QChar(0x1) + QStringLiteral("Zealand");
    trv::ITrevXmlPtr doc = trv::TTrevXml::Create(QStringLiteral("listing"));
    doc->SetAttributeValue(QStringLiteral("status"), QStringLiteral("OK"));
    trv::ITrevXmlPtr country = doc->AddChild(QStringLiteral("country"));
    country->SetAttributeValue(QStringLiteral("name"), name);
    country->SetAttributeValue(QStringLiteral("code"), QStringLiteral("NZ"));
    for (const char* id : {"E1.201310", "E2.201310"}) {
        trv::ITrevXmlPtr forecast = country->AddChild(QStringLiteral("forecast"));
        forecast->SetAttributeValue(QStringLiteral("id"), QLatin1String(id));
        forecast->SetAttributeValue(QStringLiteral("pubdate"), QStringLiteral("20131002"));
    }
    TListing listing;
    listing.Parse(doc->Document());
    ASSERT_EQ(listing.Count(), 1);
    EXPECT_EQ(listing.Item(0).Name(), name);
    // Both forecasts have the same publication date, so the id alone puts E2 ahead of E1.
    EXPECT_EQ(Ids(listing.Item(0)), (QStringList{QStringLiteral("E2.201310"), QStringLiteral("E1.201310")}));
    // A null document is not an error: it empties the listing that was filled just before.
    listing.Parse(QDomDocument());
    EXPECT_EQ(listing.Count(), 0);
    try {
        doc->SetAttributeValue(QStringLiteral("status"), QStringLiteral("TokenError"));
        listing.Parse(doc->Document());
        ADD_FAILURE() << "a status error raises";
    } catch (const EListingStatusException& e) {
        EXPECT_EQ(e.Status(), lsamTokenError);
    }
}

TEST(ForecastListingComparer, IsAStrictWeakOrderWithUnreadableIdsLast)
{
    // Holds a duplicate, an empty id, plain junk and a lower-case "e1.201310", which does not read
    // as an id. Five of the eight are readable and three are not.
    const char* ids[] = {"E1.201310", "junk",      "E3.201309", "E2.201310",
                         "",          "E1.201401", "e1.201310", "E2.201310"};
    std::vector<TForecastListing> items;
    // All dates are 0.0, so the ids alone decide the order.
    for (const char* id : ids)
        items.emplace_back(QString::fromLatin1(id), 0.0);
    // Irreflexive, asymmetric and transitive over every triple, with
    // incomparability transitive too.
    auto less = [](const TForecastListing& a, const TForecastListing& b) {
        return TForecastListingComparer::Compare(a, b) < 0;
    };
    auto equiv = [&](const TForecastListing& a, const TForecastListing& b) {
        return !less(a, b) && !less(b, a);
    };
    for (const auto& a : items) {
        EXPECT_FALSE(less(a, a));
        for (const auto& b : items) {
            // Swapping the arguments must negate the result exactly, which also makes equal items
            // compare as 0.
            EXPECT_EQ(TForecastListingComparer::Compare(a, b), -TForecastListingComparer::Compare(b, a));
            for (const auto& c : items) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                if (equiv(a, b) && equiv(b, c)) {
                    EXPECT_TRUE(equiv(a, c));
                }
            }
        }
    }
    TCountryListing country;
    std::mt19937 rng(5);
    // The first two items stay in place and the others are shuffled with a fixed seed. The
    // container keeps this order afterwards, because the country receives copies, so it can serve
    // as the record of the order before the sort.
    std::shuffle(items.begin() + 2, items.end(), rng);
    for (const auto& item : items)
        country.Add(std::make_unique<TForecastListing>(item));
    country.Sort();
    const QStringList sorted = Ids(country);
    EXPECT_EQ(sorted.mid(0, 5), (QStringList{QStringLiteral("E1.201401"), QStringLiteral("E2.201310"),
                                             QStringLiteral("E2.201310"), QStringLiteral("E1.201310"),
                                             QStringLiteral("E3.201309")}));
    // The unreadable ones keep their relative order from before the sort.
    QStringList unreadableBefore;
    // The expected tail is worked out from the shuffled items, as the shuffle decides the order of
    // the unreadable ids. They compare as equal to one another, so only a stable sort keeps them
    // in that order.
    for (const auto& item : items) {
        TForecastID id;
        if (!TryStrToForecastID(item.ForecastID(), id))
            unreadableBefore.append(item.ForecastID());
    }
    EXPECT_EQ(sorted.mid(5), unreadableBefore);
}

} // namespace
