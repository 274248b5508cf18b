/*
 * Writes text lines and whole files through trv's file replacement, and turns a failed open into
 * an exception that names the file.
 */
#include "idlFileIO.h"

#include "trvSysUtils.h"

namespace idl {

void TSafeFileWriter::WriteLine(const QString& line)
{
    Write(line.toUtf8() + "\r\n");
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    trv::ReplaceFile(fileName, bytes);
}

void OpenForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(
            QString("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

} // namespace idl
