#pragma once

// Fixtures shared by the skykit tests: zip archives built in code, and the
// sample data written once per run by the generator in tools/.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <utility>
#include <vector>

namespace sktest {

struct ZipMember
{
    QString Name;
    QByteArray Data;
    bool SymLink = false; // Data is the link's target
};

// Writes a zip archive of the members, in order; fails the test on error.
void WriteZip(const QString& FileName, const std::vector<ZipMember>& Members);

// The little-endian bytes of integers / 64-bit floats, as package members.
QByteArray IntBytes(const std::vector<int32_t>& Values);
QByteArray DoubleBytes(const std::vector<double>& Values);

// The folder the generator wrote into (once per run), and its manifest.
const QString& SampleDataDir();
const QJsonObject& SampleManifest();

// Runs a program to its end; returns its exit code (-1 when it could not
// run) and gives its error output.
int RunProgram(const QString& Program, const QStringList& Args, QByteArray* ErrorOutput = nullptr,
               int TimeoutMs = 120000);

} // namespace sktest
