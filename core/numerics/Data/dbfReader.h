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
    // table. A record holding a value that does not convert raises
    // EDBFException naming the record and the field (the conversion error
    // nested); the following call reads the record after it.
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
    TDBFFieldValueDynArray DecodeValues(const char* Record, size_t& Field) const;

    std::unique_ptr<QIODevice> FOwnedDevice;
    QIODevice* FReader = nullptr;
    bool FOpen = false;
    std::unique_ptr<TDBFHeader> FHeader;
    int64_t FStart = 0;
    int64_t FDataPosition = 0;
    std::vector<TFieldSlot> FSlots;
    // Whole records read ahead of the caller: the device is read in large
    // chunks, not a record at a time. The unread bytes are
    // [FBufferStart, FBufferEnd).
    std::vector<char> FBuffer;
    size_t FBufferStart = 0;
    size_t FBufferEnd = 0;
    // The 1-based number in the table of the record last taken, deleted
    // records counted.
    int64_t FRecordNo = 0;
};

} // namespace trv
