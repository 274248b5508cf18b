#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace idl {

// A file written to a temporary name and renamed into place by Commit, so a
// failed write leaves the old file whole. Errors raise file exceptions.
class TSafeFileWriter
{
public:
    explicit TSafeFileWriter(const QString& fileName);
    QIODevice& Device() { return FFile; }
    void Write(const QByteArray& bytes);
    void WriteLine(const QString& line); // UTF-8, CR LF
    void Commit();

private:
    QSaveFile FFile;
};

// Writes the whole file at once.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// Opens the file for reading or raises the file-open error.
void OpenForReading(QFile& file);

} // namespace idl
