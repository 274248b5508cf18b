/*
 * Keeps a dBASE table's header in memory: the values of its fixed bytes and the list of field
 * descriptors. A header is either filled from a device or starts out zeroed and is filled through
 * the setters and the field list before Write. Setters store what they are given and nothing is
 * recomputed, so the caller keeps the lengths in step with the list.
 */
#pragma once

#include "dbfField.h"

#include <cstdint>
#include <memory>

class QIODevice;

namespace trv {

// The 32-byte table header followed by the field descriptors.
class TDBFHeader
{
public:
    TDBFHeader() = default;

    // A new header read from the device (header bytes and descriptors).
    static std::unique_ptr<TDBFHeader> ReadHeader(QIODevice& Reader);
    // Replaces the fixed values and the descriptor list; the device must stand at the header's
    // first byte.
    void Read(QIODevice& Reader);
    // The header bytes, every descriptor and the 0x0D terminator.
    void Write(QIODevice& Writer) const;

    uint8_t Signature() const { return FSignature; }
    void SetSignature(uint8_t V) { FSignature = V; }
    uint8_t Year() const { return FYear; }
    void SetYear(uint8_t V) { FYear = V; }
    uint8_t Month() const { return FMonth; }
    void SetMonth(uint8_t V) { FMonth = V; }
    uint8_t Day() const { return FDay; }
    void SetDay(uint8_t V) { FDay = V; }
    int32_t NumberOfRecords() const { return FNumberOfRecords; }
    void SetNumberOfRecords(int32_t V) { FNumberOfRecords = V; }
    // Bytes before the first record (stored unsigned).
    uint16_t HeaderLength() const { return FHeaderLength; }
    // Descriptors and terminator take 32 + 32 * fields + 1 bytes, so three fields need 129.
    // TDBFReader starts the records at the larger of this value and that sum.
    void SetHeaderLength(uint16_t V) { FHeaderLength = V; }
    // Bytes per record, flag byte included (stored unsigned).
    uint16_t RecordLength() const { return FRecordLength; }
    // One flag byte plus the field lengths: fields of 10 and 8 bytes need 19. TDBFReader rejects a
    // smaller value and treats extra bytes as padding.
    void SetRecordLength(uint16_t V) { FRecordLength = V; }
    uint8_t IncompleteTransaction() const { return FIncompleteTransaction; }
    void SetIncompleteTransaction(uint8_t V) { FIncompleteTransaction = V; }
    uint8_t EncryptionFlag() const { return FEncryptionFlag; }
    void SetEncryptionFlag(uint8_t V) { FEncryptionFlag = V; }
    int32_t FreeRecordThread() const { return FFreeRecordThread; }
    void SetFreeRecordThread(int32_t V) { FFreeRecordThread = V; }
    uint8_t MDXFlag() const { return FMDXFlag; }
    void SetMDXFlag(uint8_t V) { FMDXFlag = V; }
    uint8_t LanguageDriver() const { return FLanguageDriver; }
    void SetLanguageDriver(uint8_t V) { FLanguageDriver = V; }

    TDBFFieldList& Fields() { return FFields; }
    const TDBFFieldList& Fields() const { return FFields; }

private:
    uint8_t FSignature = 0;
    uint8_t FYear = 0;
    uint8_t FMonth = 0;
    uint8_t FDay = 0;
    int32_t FNumberOfRecords = 0;
    uint16_t FHeaderLength = 0;
    uint16_t FRecordLength = 0;
    // The reserved values have no accessors; they are kept so that Write puts back what Read
    // found.
    uint16_t FReserved1 = 0;
    uint8_t FIncompleteTransaction = 0;
    uint8_t FEncryptionFlag = 0;
    int32_t FFreeRecordThread = 0;
    uint32_t FReserved2 = 0;
    uint32_t FReserved3 = 0;
    uint8_t FMDXFlag = 0;
    uint8_t FLanguageDriver = 0;
    uint16_t FReserved4 = 0;
    TDBFFieldList FFields;
};

} // namespace trv
