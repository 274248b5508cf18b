#pragma once

// More of the viewer tests' sample data (beside skvViewerFixtures): a
// base-data store object holding the sample country, the sample variable
// types and the manifest's variables.

#include "skvViewerFixtures.h"
#include "trvType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace sk {
class TBasePkgLocalStore;
class TSkVarTypes;
} // namespace sk

namespace skvtest {

// A store holding the sample data of New Zealand (FillStore) in a folder of
// that name; WithClimatology false removes "clm.skpkg".
std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology = true);
const sk::TSkVarTypes& SampleTypes();
// Writes a package whose one month grid is shorter than its coordinates
// say: reading it fails with "Data length should match length of latitude
// * longitude data".
void WriteBrokenPackage(const QString& FileName);
// The manifest's description of one variable of the package at Path.
QJsonObject ManifestVar(const QString& Path, const QString& VarName);
trv::TSingleArray Floats(const QJsonArray& Values);

} // namespace skvtest
