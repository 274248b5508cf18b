#pragma once

#include "trvFileReplacer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace idl {

// A file saved as trv::TFileReplacer saves it, written line by line.
class TSafeFileWriter : public trv::TFileReplacer
{
public:
    using trv::TFileReplacer::TFileReplacer;
    void WriteLine(const QString& line); // UTF-8, CR LF
};

// Writes the whole file at once.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// Opens the file for reading or raises the file-open error.
void OpenForReading(QFile& file);

} // namespace idl
