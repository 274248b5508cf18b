#pragma once

// Writes zip archives (forecast and base-data packages) for tests and
// benchmarks, and the little-endian numbers their grid members hold.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace trvtest {

struct ZipMember
{
    QString Name;
    QByteArray Data;
    bool SymLink = false; // Data is the link's target
};

// Writes a zip archive of the members, in order, replacing the file; throws
// std::runtime_error saying which file and why when it cannot.
void WriteZip(const QString& FileName, const std::vector<ZipMember>& Members);

// The little-endian bytes of 32-bit integers / 64-bit floats.
QByteArray IntBytes(const std::vector<int32_t>& Values);
QByteArray DoubleBytes(const std::vector<double>& Values);

} // namespace trvtest
