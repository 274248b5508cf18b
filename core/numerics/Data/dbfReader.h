#pragma once

#include "dbfBase.h"
#include "dbfFieldValue.h"
#include "dbfHeader.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace trv {

// Sequential reader of a dBASE table.
class IDBFReader
{
public:
    virtual ~IDBFReader() = default;
    // The field descriptors in record order (owned by the reader).
    virtual const TDBFFieldList& GetFields() = 0;
    virtual void Close() = 0;
    // The next live record, one value per field; empty at the end of the
    // table or when a record cannot be read.
    virtual TDBFFieldValueDynArray Next() = 0;
    // Back to the first record.
    virtual void First() = 0;
};

// Reads the header and descriptors when created; records are then taken one
// block of RecordLength bytes at a time and their fields decoded at their
// offsets, so a deleted record or padding never shifts the records after it.
// Records are read from the device ahead of the caller, so a caller's device
// stands further on than the last record returned.
// On a closed reader GetFields, Next and First raise EDBFException
// "DBF file has been closed".
class TDBFReader : public TDBFBase, public IDBFReader
{
public:
    // Opens the file (EFOpenError when it cannot be opened).
    explicit TDBFReader(const QString& FileName);
    // Reads from a device the caller owns and keeps open; it must stand at
    // the table's first byte and be seekable.
    explicit TDBFReader(QIODevice* Stream);
    ~TDBFReader() override;

    const TDBFFieldList& GetFields() override;
    const TDBFFieldList& Fields() { return GetFields(); }
    void Close() override;
    TDBFFieldValueDynArray Next() override;
    void First() override;
    // The 1-based position in the table of the record Next last returned,
    // deleted records counted (0 before the first), so a caller can pair
    // table records with the records of another file by number.
    int64_t RecordNo() const { return FRecordNo; }

    const TDBFHeader& Header() const { return *FHeader; }

private:
    // Where a field lies in a record and how it is decoded.
    struct TFieldSlot
    {
        int Offset;
        int Length;
        char DataType;
    };

    void PrepareForReading();
    void SeekToDataPosition();
    void CheckOpen() const;
    TDBFFieldValueDynArray DoNext();
    bool NextBlock(const char*& Record);
    void FillBuffer();
    TDBFFieldValueDynArray DecodeRecord(const char* Record) const;

    std::unique_ptr<QIODevice> FOwnedDevice;
    QIODevice* FReader = nullptr;
    bool FOpen = false;
    std::unique_ptr<TDBFHeader> FHeader;
    int64_t FStart = 0;
    int64_t FDataPosition = 0;
    int64_t FRecordNo = 0;
    std::vector<TFieldSlot> FSlots;
    // Whole records read ahead of the caller: the device is read in large
    // chunks, not a record at a time. The unread bytes are
    // [FBufferStart, FBufferEnd).
    std::vector<char> FBuffer;
    size_t FBufferStart = 0;
    size_t FBufferEnd = 0;
};

} // namespace trv
