#pragma once

// The viewer tests' sample packages: those the generator in tools/ writes
// once per run, a base-data store holding the sample country, and the
// sample variable types.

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

// The path of the sample package with that forecast identifier
// ("E2.201311").
QString SamplePackage(const QString& Id);
QString ClimatologyPackage();
// A store holding the sample data of New Zealand, unpacked from its archive
// into a folder of that name; WithClimatology false removes "clm.skpkg".
std::unique_ptr<sk::TBasePkgLocalStore> MakeStore(const QString& Name, bool WithClimatology = true);
const sk::TSkVarTypes& SampleTypes();
// The manifest's description of one variable of the package at Path.
QJsonObject ManifestVar(const QString& Path, const QString& VarName);
trv::TSingleArray Floats(const QJsonArray& Values);

} // namespace skvtest
