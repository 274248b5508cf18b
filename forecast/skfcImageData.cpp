/*
 * Converts monthly grids between arrays of floating-point values and files of scaled integers.
 * Writing scales the values, lays out the bytes and replaces the file; reading loads the whole
 * file, rebuilds the integers and scales them back as doubles or singles. Both directions share
 * the scale and the no-data marker, so changing either makes existing files read wrongly.
 */
#include "skfcImageData.h"

#include "trvDoubleArrayUtils.h"
#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace sk {

namespace {

// Two decimals survive: 12.34 is stored as 1234.
constexpr double Scale = 100.0;
constexpr double NoData = -9999.0;

QByteArray ReadWholeFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.exists())
        throw trv::EFileNotFoundException(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    return f.readAll();
}

} // namespace

QString ImageDataFileName(const QString& Path, int32_t Index)
{
    // The precision pads to at least two digits and cuts nothing: 3 gives "03.dat", 123 gives
    // "123.dat".
    return QDir(Path).filePath(QString::asprintf("%.2d.dat", Index));
}

trv::TIntegerArray ScaledIntsFromBytes(const char* Data, qsizetype Size)
{
    // 10 bytes are refused, while 0 bytes pass and give an empty array.
    if (Size % 4 != 0)
        throw trv::Exception(QStringLiteral("Invalid data size"));
    trv::TIntegerArray ints(size_t(Size / 4));
    for (size_t i = 0; i < ints.size(); ++i)
        ints[i] = qFromLittleEndian<qint32>(Data + 4 * i);
    return ints;
}

void WriteImageData(const QString& Path, const trv::TDoubleArray& Data, int32_t Index)
{
    const trv::TIntegerArray ints = trv::DoubleArrayToScaledIntArray(Data, Scale, NoData);
    // The bytes may start uninitialized because the loop overwrites all of them.
    QByteArray bytes(qsizetype(ints.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < ints.size(); ++i)
        qToLittleEndian<qint32>(ints[i], bytes.data() + 4 * i);
    const QString name = ImageDataFileName(Path, Index);
    trv::ReplaceFile(name, bytes);
}

void ReadImageData(const QString& Path, int32_t Index, trv::TDoubleArray& Data)
{
    const QByteArray bytes = ReadWholeFile(ImageDataFileName(Path, Index));
    // A failed read or conversion throws before the assignment, so Data keeps its earlier content.
    Data = trv::DoubleArrayFromScaledIntArray(ScaledIntsFromBytes(bytes.constData(), bytes.size()), Scale,
                                              NoData);
}

void ReadImageData(const QString& Path, int32_t Index, trv::TSingleArray& Data)
{
    const QByteArray bytes = ReadWholeFile(ImageDataFileName(Path, Index));
    Data = trv::SingleArrayFromScaledIntArray(ScaledIntsFromBytes(bytes.constData(), bytes.size()), Scale,
                                              NoData);
}

} // namespace sk
