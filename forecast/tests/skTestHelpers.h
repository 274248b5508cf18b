#pragma once

// Fixtures shared by the skykit tests: zip archives built in code, and the
// sample data written once per run by the generator in tools/.

#include "TestZipFiles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace sktest {

// The packages' writers, named here as the skykit and viewer tests use them.
using trvtest::DoubleBytes;
using trvtest::IntBytes;
using trvtest::WriteZip;
using trvtest::ZipMember;

// The folder the generator wrote into (once per run), and its manifest.
const QString& SampleDataDir();
const QJsonObject& SampleManifest();

// A listing as long as the service's grow: Countries countries (names
// "Country 0", ..., codes "C0", ...) of PerCountry forecasts each, listed
// oldest first, in the form of the fake service's "listing" setting. Three
// issues a month from December 2026 back: up to 36,000 forecasts a country.
QJsonArray LongListing(int Countries, int PerCountry);
// The identifier of a country's forecast Index, counted from the newest.
QString LongListingForecastID(int Index);
// The listing reply for Listing, as the service writes it.
QString ListingReplyText(const QJsonArray& Listing);

} // namespace sktest
