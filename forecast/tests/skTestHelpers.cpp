/*
 * Supplies the sample data folder, its manifest and made-up forecast listings. The folder is
 * generated on first use and the manifest is read from it, so asking for either one is enough to
 * start the generator. Listings are computed from a forecast index where 0 is the newest, then
 * turned into reply text by ListingReplyText.
 */
#include "skTestHelpers.h"

#include "TestSupport.h"
#include "TestTools.h"

#include <QFile>
#include <QJsonDocument>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace sktest {

const QString& SampleDataDir()
{
    // A function-local static is initialised once, on the first call; later calls return the same
    // folder without writing again.
    static const QString dir = [] {
        const QString out = trvtest::UserHome() + QStringLiteral("/sample-data");
        trvtest::WriteSampleData(out);
        return out;
    }();
    return dir;
}

const QJsonObject& SampleManifest()
{
    static const QJsonObject manifest = [] {
        QFile f(SampleDataDir() + QStringLiteral("/manifest.json"));
        // ASSERT cannot be used in a lambda that returns a value. If opening fails, the test is
        // marked failed and the manifest stays an empty object.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return manifest;
}

namespace {

int LongListingIssue(int Index)
{
    // Within a month the newest issue comes first: indexes 0, 1, 2 give issues 3, 2, 1, and index
    // 3 starts again at 3.
    return 3 - Index % 3;
}

// Year and month of forecast Index, counted from the newest (December 2026).
std::pair<int, int> LongListingMonth(int Index)
{
    // Three forecasts make one month. Index 35 gives 11 months back, January 2026; index 36 gives
    // 12, December 2025.
    const int Months = Index / 3;
    return {2026 - Months / 12, 12 - Months % 12};
}

} // namespace

QString LongListingForecastID(int Index)
{
    // Index 4 is issue 2 of one month back, hence "E2.202611".
    const auto [Year, Month] = LongListingMonth(Index);
    return QString::asprintf("E%d.%04d%02d", LongListingIssue(Index), Year, Month);
}

QJsonArray LongListing(int Countries, int PerCountry)
{
    QJsonArray Listing;
    for (int C = 0; C < Countries; ++C) {
        QJsonArray Forecasts;
        // Counts down because index 0 is the newest and the list must start with the oldest.
        for (int I = PerCountry - 1; I >= 0; --I) {
            const auto [Year, Month] = LongListingMonth(I);
            // The day is 7, 14 or 21 by issue, valid in every month and rising with the issue
            // number; index 0 gets "20261221".
            Forecasts.append(
                QJsonObject{{QStringLiteral("id"), LongListingForecastID(I)},
                            {QStringLiteral("pubdate"),
                             QString::asprintf("%04d%02d%02d", Year, Month, 7 * LongListingIssue(I))}});
        }
        Listing.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Country %1").arg(C)},
                                   {QStringLiteral("code"), QStringLiteral("C%1").arg(C)},
                                   {QStringLiteral("forecasts"), Forecasts}});
    }
    return Listing;
}

QString ListingReplyText(const QJsonArray& Listing)
{
    QString Text;
    QXmlStreamWriter W(&Text);
    W.writeStartDocument();
    W.writeStartElement(QStringLiteral("listing"));
    W.writeAttribute(QStringLiteral("status"), QStringLiteral("OK"));
    for (const QJsonValue& Country : Listing) {
        W.writeStartElement(QStringLiteral("country"));
        W.writeAttribute(QStringLiteral("name"), Country[QStringLiteral("name")].toString());
        W.writeAttribute(QStringLiteral("code"), Country[QStringLiteral("code")].toString());
        for (const QJsonValue& Forecast : Country[QStringLiteral("forecasts")].toArray()) {
            // Attributes written next still belong to this empty element, and it needs no
            // writeEndElement of its own.
            W.writeEmptyElement(QStringLiteral("forecast"));
            W.writeAttribute(QStringLiteral("id"), Forecast[QStringLiteral("id")].toString());
            W.writeAttribute(QStringLiteral("pubdate"), Forecast[QStringLiteral("pubdate")].toString());
        }
        W.writeEndElement();
    }
    W.writeEndElement();
    W.writeEndDocument();
    return Text;
}

} // namespace sktest
