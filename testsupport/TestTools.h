#pragma once

// Running outside programs from tests: the tools that check what the system
// writes (gdalinfo, ncdump, ...) and the scripts of the source tree's tools/.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace trvtest {

// Runs Program with Args to its end (two minutes at most) and returns its
// standard output. When it cannot start, does not finish or ends with a
// non-zero code, the test fails with what went wrong and the program's error
// output; when Error is given, that text goes there instead and the test
// goes on (for tests that compare a tool's complaint with the system's).
QByteArray RunTool(const QString& Program, const QStringList& Args, QString* Error = nullptr);

// Writes the sample data (packages, base data, shapefiles, manifest.json)
// into Out with the generator in tools/, adding MoreArgs to its command line
// (e.g. "--res", "2"). False, and the test failed with the generator's error
// output, when it did not succeed.
bool WriteSampleData(const QString& Out, const QStringList& MoreArgs = {});

} // namespace trvtest
