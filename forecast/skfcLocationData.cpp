/*
 * Stores coordinate arrays as raw 64-bit floats and reads them back bit for bit, with no scaling
 * and no header. The element count follows from the file size alone, and both directions fix the
 * byte order, so files can move between machines.
 */
#include "skfcLocationData.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstring>

namespace sk {

trv::TDoubleArray LocationsFromBytes(const char* Data, qsizetype Size)
{
    // 16 bytes give two values, 12 are refused, and an empty file gives an empty array.
    if (Size % 8 != 0)
        throw trv::Exception(QStringLiteral("Invalid data size"));
    trv::TDoubleArray values(size_t(Size / 8));
    for (size_t i = 0; i < values.size(); ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(Data + 8 * i);
        // Copying the bits avoids reading a double through an integer pointer, which C++ does not
        // allow, and keeps NaN patterns unchanged.
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

void WriteLocationData(const QString& Path, const QString& Name, const trv::TDoubleArray& Data)
{
    QByteArray bytes(qsizetype(Data.size() * 8), Qt::Uninitialized);
    for (size_t i = 0; i < Data.size(); ++i) {
        quint64 bits;
        std::memcpy(&bits, &Data[i], sizeof bits);
        qToLittleEndian<quint64>(bits, bytes.data() + 8 * i);
    }
    const QString name = QDir(Path).filePath(Name + QStringLiteral(".dat"));
    // The file is handed over only once the whole buffer is built.
    trv::ReplaceFile(name, bytes);
}

trv::TDoubleArray ReadLocationData(const QString& Path, const QString& Name)
{
    const QString name = QDir(Path).filePath(Name + QStringLiteral(".dat"));
    QFile f(name);
    if (!f.exists())
        throw trv::EFileNotFoundException(name);
    if (!f.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, f.errorString()));
    const QByteArray bytes = f.readAll();
    return LocationsFromBytes(bytes.constData(), bytes.size());
}

} // namespace sk
