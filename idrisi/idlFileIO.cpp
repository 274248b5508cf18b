#include "idlFileIO.h"

#include "trvSysUtils.h"

namespace idl {

TSafeFileWriter::TSafeFileWriter(const QString& fileName) : FFile(fileName)
{
    if (!FFile.open(QIODevice::WriteOnly))
        throw trv::EFCreateError(QString("Cannot create file \"%1\". %2").arg(fileName, FFile.errorString()));
}

void TSafeFileWriter::Write(const QByteArray& bytes)
{
    if (FFile.write(bytes) != bytes.size())
        throw trv::EWriteError(
            QString("Cannot write file \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
}

void TSafeFileWriter::WriteLine(const QString& line)
{
    Write(line.toUtf8() + "\r\n");
}

void TSafeFileWriter::Commit()
{
    if (!FFile.commit())
        throw trv::EWriteError(
            QString("Cannot write file \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    TSafeFileWriter writer(fileName);
    writer.Write(bytes);
    writer.Commit();
}

void OpenForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(
            QString("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

} // namespace idl
