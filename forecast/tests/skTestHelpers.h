#pragma once

// Fixtures shared by the skykit tests: zip archives built in code, and the
// sample data written once per run by the generator in tools/.

#include "TestZipFiles.h"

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

} // namespace sktest
