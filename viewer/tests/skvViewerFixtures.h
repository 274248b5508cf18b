#pragma once

// Fixtures of the viewer's tests: the generated sample packages and a
// base-data store holding the sample country.

#include <QString>
#include <memory>

namespace sk {
class TBasePkgLocalStore;
}
namespace skv {
class TMyPlacesDatabase;
}

namespace skvtest {

// The path of the sample package with that forecast identifier.
QString SamplePackage(const QString& Id);
// The climatology package of the sample base data.
QString ClimatologyPackage();
// Unpacks the sample base data of New Zealand into a store folder Dir
// (emptied first); WithClimatology false removes "clm.skpkg".
void FillStore(const QString& Dir, bool WithClimatology = true);
// Adds a place of the sample country to Db: Taupo, New Zealand.
void AddSamplePlace(skv::TMyPlacesDatabase& Db);

} // namespace skvtest
