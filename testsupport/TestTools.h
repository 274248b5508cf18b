#pragma once

// Running outside programs from tests: the tools that check what the system
// writes (gdalinfo, ncdump, ...) and the scripts of the source tree's tools/.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

class QProcess;

namespace trvtest {

// Ends a program that a test started and left running (a service, the
// program started again): asks it to end, kills it when it has not ended
// within the hang limit, and fails the test when even the kill does not end
// it within that.
void EndProgram(QProcess& Process);

// Runs Program with Args to its end and returns its standard output. The
// program may use CpuLimit of processor time, however long a loaded machine
// takes to give it that. When it cannot start, does not finish or ends with
// a non-zero code, the test fails with what went wrong and the program's
// error output; when Error is given, that text goes there instead and the
// test goes on (for tests that compare a tool's complaint with the system's).
QByteArray RunTool(const QString& Program, const QStringList& Args, QString* Error = nullptr,
                   std::chrono::seconds CpuLimit = std::chrono::seconds(120));

// Writes the sample data (packages, base data, shapefiles, manifest.json)
// into Out with the generator in tools/, adding MoreArgs to its command line
// (e.g. "--res", "2"). False, and the test failed with the generator's error
// output, when it did not succeed.
bool WriteSampleData(const QString& Out, const QStringList& MoreArgs = {});

// Writes an executable shell script Name into the folder Dir (made when
// missing): "#!/bin/sh" and Body. A stand-in for a program the system runs
// (a desktop opener, say); returns its path. Fails the test when it cannot.
QString WriteScript(const QString& Dir, const QString& Name, const QByteArray& Body);

// A temporary folder that a generator fills on first use, for the tests of
// a run to share. A generator run that fails fails the test that asked for
// the folder (the generator says how); the next test to ask runs it again,
// so one slow or failed run is not the failure of every later test. Main
// thread only.
class TGeneratedFolder
{
public:
    // Write fills the folder it is given; false when it did not.
    explicit TGeneratedFolder(std::function<bool(const QString& Folder)> Write);
    // The folder, filled now unless an earlier call filled it.
    const QString& Path();

private:
    QTemporaryDir FDir;
    QString FPath;
    std::function<bool(const QString&)> FWrite;
    bool FWritten = false;
};

} // namespace trvtest
