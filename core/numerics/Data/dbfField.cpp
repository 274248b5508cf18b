/*
 * Moves 32-byte field descriptors between a device and memory, and checks values as they are set.
 * ReadField can be called repeatedly, giving a new descriptor each time until the end marker
 * yields nullptr. Read and Write use the same offsets and little-endian numbers, so a layout
 * change must be made in both. When filling a descriptor by hand, set the length before the
 * decimals, which are checked against it.
 */
#include "dbfField.h"

#include "dbfException.h"
#include "dbfFieldTypes.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace trv {

void DBFReadExact(QIODevice& Reader, char* Data, int64_t Size, const char* What)
{
    // A size of zero or less succeeds without touching the device. Past this point a short read
    // and a read error (-1) both differ from Size, so both raise.
    if (Size <= 0)
        return;
    if (Reader.read(Data, Size) != Size)
        throw EDBFException(QStringLiteral("The DBF file ends inside its %1").arg(QString::fromLatin1(What)));
}

std::unique_ptr<TDBFField> TDBFField::ReadField(QIODevice& Reader)
{
    auto field = std::make_unique<TDBFField>();
    if (!field->Read(Reader))
        return nullptr;
    return field;
}

bool TDBFField::Read(QIODevice& Reader)
{
    char bytes[32];
    // The first byte is read alone because the end marker is a single byte; reading 32 at once
    // would consume data after the marker, or fail if the device ends there.
    DBFReadExact(Reader, bytes, 1, "field descriptors");
    if (bytes[0] == dbfEndOfField)
        return false;
    DBFReadExact(Reader, bytes + 1, 31, "field descriptors");
    const auto* u = reinterpret_cast<const uint8_t*>(bytes);
    std::memcpy(FFieldName.data(), bytes, 11);
    FDataType = bytes[11];
    FReserved1 = qFromLittleEndian<uint32_t>(u + 12);
    // Taken through the unsigned view, so a length byte of 0xC8 gives 200 and not -56.
    FFieldLength = u[16];
    FDecimalCount = u[17];
    FReserved2 = qFromLittleEndian<uint16_t>(u + 18);
    FWorkAreaID = u[20];
    FReserved3 = qFromLittleEndian<uint16_t>(u + 21);
    FSetFieldsFlag = u[23];
    std::memcpy(FReserved4.data(), bytes + 24, 7);
    FIndexFieldFlag = u[31];
    return true;
}

void TDBFField::Write(QIODevice& Writer) const
{
    uint8_t bytes[32] = {};
    std::memcpy(bytes, FFieldName.data(), 11);
    bytes[11] = static_cast<uint8_t>(FDataType);
    qToLittleEndian<uint32_t>(FReserved1, bytes + 12);
    // The narrowing loses nothing: Read fills both counts from single bytes, and the setters keep
    // the length within 255 and the decimals within the length of that moment.
    bytes[16] = static_cast<uint8_t>(FFieldLength);
    bytes[17] = static_cast<uint8_t>(FDecimalCount);
    qToLittleEndian<uint16_t>(FReserved2, bytes + 18);
    bytes[20] = FWorkAreaID;
    qToLittleEndian<uint16_t>(FReserved3, bytes + 21);
    bytes[23] = FSetFieldsFlag;
    std::memcpy(bytes + 24, FReserved4.data(), 7);
    bytes[31] = FIndexFieldFlag;
    Writer.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

QByteArray TDBFField::GetFieldName() const
{
    // The explicit size keeps the padding, so the name "ID" comes back as 11 bytes and does not
    // compare equal to a plain "ID".
    return QByteArray(FFieldName.data(), static_cast<qsizetype>(FFieldName.size()));
}

void TDBFField::SetFieldName(const QByteArray& Name)
{
    if (Name.isEmpty() || Name.size() > 10)
        throw EDBFException(QStringLiteral(
            "Field name must not be an empty string, or a string greater than 10 characters long"));
    // Without the clearing, "ID" set over "LONGNAME" would leave "IDNGNAME". The limit of 10 also
    // keeps the last byte NUL.
    FFieldName.fill(0);
    std::memcpy(FFieldName.data(), Name.constData(), static_cast<size_t>(Name.size()));
}

void TDBFField::SetFieldLength(int32_t Length)
{
    if (Length < 0)
        throw EDBFException(QStringLiteral("Field length must be a positive number"));
    if (FDataType == dbfDate)
        throw EDBFException(QStringLiteral("Field length can not be set on DATE fields"));
    // The descriptor holds the length in one byte.
    if (Length > 255)
        throw EDBFException(QStringLiteral("Field length must not be greater than 255"));
    FFieldLength = Length;
}

void TDBFField::SetDecimalCount(int32_t Count)
{
    if (Count < 0)
        throw EDBFException(QStringLiteral("Decimal length should be a positive number"));
    // A new field has length 0 and so accepts only 0 decimals until a length is set.
    if (Count > FFieldLength)
        throw EDBFException(QStringLiteral("Decimal length should be less than field length"));
    FDecimalCount = Count;
}

} // namespace trv
