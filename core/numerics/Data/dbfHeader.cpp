/*
 * Converts a dBASE table header between its 32 fixed little-endian bytes and the members of
 * TDBFHeader. Read and Write use the same offsets, so a change to one must be mirrored in the
 * other. The field descriptors follow the fixed bytes: Read collects them until ReadField returns
 * null, and Write puts them out in list order and closes the list with a terminator byte.
 */
#include "dbfHeader.h"

#include "dbfFieldTypes.h"

#include <QIODevice>
#include <QtEndian>

namespace trv {

std::unique_ptr<TDBFHeader> TDBFHeader::ReadHeader(QIODevice& Reader)
{
    auto header = std::make_unique<TDBFHeader>();
    header->Read(Reader);
    return header;
}

void TDBFHeader::Read(QIODevice& Reader)
{
    uint8_t bytes[32];
    DBFReadExact(Reader, reinterpret_cast<char*>(bytes), sizeof bytes, "header");
    FSignature = bytes[0];
    FYear = bytes[1];
    FMonth = bytes[2];
    FDay = bytes[3];
    // Multi-byte numbers are converted explicitly, so the result does not depend on the host's
    // byte order: the bytes 2C 01 00 00 give 300 records.
    FNumberOfRecords = qFromLittleEndian<int32_t>(bytes + 4);
    FHeaderLength = qFromLittleEndian<uint16_t>(bytes + 8);
    FRecordLength = qFromLittleEndian<uint16_t>(bytes + 10);
    FReserved1 = qFromLittleEndian<uint16_t>(bytes + 12);
    FIncompleteTransaction = bytes[14];
    FEncryptionFlag = bytes[15];
    FFreeRecordThread = qFromLittleEndian<int32_t>(bytes + 16);
    FReserved2 = qFromLittleEndian<uint32_t>(bytes + 20);
    FReserved3 = qFromLittleEndian<uint32_t>(bytes + 24);
    FMDXFlag = bytes[28];
    FLanguageDriver = bytes[29];
    FReserved4 = qFromLittleEndian<uint16_t>(bytes + 30);
    // Descriptors from an earlier Read are dropped first; otherwise reading twice into one object
    // would append the second table's fields to the first's.
    FFields.clear();
    while (auto field = TDBFField::ReadField(Reader))
        FFields.push_back(std::move(field));
}

void TDBFHeader::Write(QIODevice& Writer) const
{
    uint8_t bytes[32] = {};
    bytes[0] = FSignature;
    bytes[1] = FYear;
    bytes[2] = FMonth;
    bytes[3] = FDay;
    qToLittleEndian<int32_t>(FNumberOfRecords, bytes + 4);
    // Both lengths go out as they were set and are not worked out from FFields.
    qToLittleEndian<uint16_t>(FHeaderLength, bytes + 8);
    qToLittleEndian<uint16_t>(FRecordLength, bytes + 10);
    qToLittleEndian<uint16_t>(FReserved1, bytes + 12);
    bytes[14] = FIncompleteTransaction;
    bytes[15] = FEncryptionFlag;
    qToLittleEndian<int32_t>(FFreeRecordThread, bytes + 16);
    qToLittleEndian<uint32_t>(FReserved2, bytes + 20);
    qToLittleEndian<uint32_t>(FReserved3, bytes + 24);
    bytes[28] = FMDXFlag;
    bytes[29] = FLanguageDriver;
    qToLittleEndian<uint16_t>(FReserved4, bytes + 30);
    Writer.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (const auto& field : FFields)
        field->Write(Writer);
    const char terminator = dbfEndOfField;
    Writer.write(&terminator, 1);
}

} // namespace trv
