#include "dbfReader.h"

#include "dbfException.h"
#include "dbfFieldTypes.h"

#include <QFile>

#include <cstring>
#include <variant>

namespace trv {

namespace {

// Room for one value of any kind read; empty for a field that is not read.
using TValueSlot = std::variant<std::monostate, TDBFCharFieldValue, TDBFDateFieldValue, TDBFFloatFieldValue,
                                TDBFNumericFieldValue, TDBFLogicalFieldValue>;
using TValueBlock = std::shared_ptr<TValueSlot[]>;

// Reads bytes into a value in the record's block, and hands out a pointer
// that keeps the whole block alive.
template <typename TValue>
std::shared_ptr<IDBFFieldValue> ReadInto(const TValueBlock& Block, size_t Index, const char* Bytes,
                                         int Length)
{
    TValue& value = Block[Index].template emplace<TValue>();
    value.Read(Bytes, Length);
    return std::shared_ptr<IDBFFieldValue>(Block, &value);
}

// Read-ahead of about this many bytes, in whole records.
constexpr size_t kReadAheadBytes = 64 * 1024;

} // namespace

TDBFReader::TDBFReader(const QString& FileName)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file->errorString()));
    FOwnedDevice = std::move(file);
    FReader = FOwnedDevice.get();
    PrepareForReading();
}

TDBFReader::TDBFReader(QIODevice* Stream) : FReader(Stream)
{
    if (!Stream)
        throw EArgumentNilException(QStringLiteral("Stream"));
    PrepareForReading();
}

TDBFReader::~TDBFReader()
{
    Close();
}

void TDBFReader::PrepareForReading()
{
    FHeader = std::make_unique<TDBFHeader>();
    FOpen = true;
    FStart = FReader->pos();
    FHeader->Read(*FReader);
    // Every field must lie inside the record block after the flag byte.
    int64_t offset = 1;
    FSlots.clear();
    for (const auto& field : FHeader->Fields()) {
        FSlots.push_back({static_cast<int>(offset), field->FieldLength(), field->DataType()});
        offset += field->FieldLength();
    }
    if (offset > FHeader->RecordLength())
        throw EDBFException(
            QStringLiteral(
                "The DBF record length (%1) is shorter than its fields (%2 bytes with the deletion flag)")
                .arg(FHeader->RecordLength())
                .arg(offset));
    const int64_t descriptorsEnd = 32 + 32 * static_cast<int64_t>(FHeader->Fields().size()) + 1;
    FDataPosition = FStart + std::max<int64_t>(FHeader->HeaderLength(), descriptorsEnd);
    const size_t recordLength = FHeader->RecordLength();
    FBuffer.resize(std::max<size_t>(1, kReadAheadBytes / recordLength) * recordLength);
    SeekToDataPosition();
}

void TDBFReader::SeekToDataPosition()
{
    FBufferStart = FBufferEnd = 0;
    FRecordNo = 0;
    if (!FReader->seek(FDataPosition))
        throw EDBFException(QStringLiteral("Cannot move to the first DBF record"));
}

void TDBFReader::CheckOpen() const
{
    if (!FOpen)
        throw EDBFException(QStringLiteral("DBF file has been closed"));
}

const TDBFFieldList& TDBFReader::GetFields()
{
    CheckOpen();
    return FHeader->Fields();
}

void TDBFReader::Close()
{
    if (!FOpen)
        return;
    FOpen = false;
    FReader = nullptr;
    FOwnedDevice.reset();
}

void TDBFReader::First()
{
    CheckOpen();
    SeekToDataPosition();
}

TDBFFieldValueDynArray TDBFReader::Next()
{
    CheckOpen();
    return DoNext();
}

TDBFFieldValueDynArray TDBFReader::DoNext()
{
    const char* record = nullptr;
    for (;;) {
        if (!NextBlock(record) || record[0] == dbfEndOfData)
            return {};
        if (record[0] != dbfDeleted)
            break;
    }
    return DecodeRecord(record);
}

// The next RecordLength bytes of the table; false at the end of the device,
// and when the last record is cut short (its bytes are consumed).
bool TDBFReader::NextBlock(const char*& Record)
{
    const size_t recordLength = FHeader->RecordLength();
    if (FBufferEnd - FBufferStart < recordLength) {
        FillBuffer();
        if (FBufferEnd - FBufferStart < recordLength) {
            FBufferStart = FBufferEnd;
            return false;
        }
    }
    Record = FBuffer.data() + FBufferStart;
    FBufferStart += recordLength;
    ++FRecordNo;
    return true;
}

// Moves the unread bytes to the front and reads until the buffer is full or
// the device has no more.
void TDBFReader::FillBuffer()
{
    const size_t unread = FBufferEnd - FBufferStart;
    std::memmove(FBuffer.data(), FBuffer.data() + FBufferStart, unread);
    FBufferStart = 0;
    FBufferEnd = unread;
    while (FBufferEnd < FBuffer.size()) {
        const qint64 got = FReader->read(FBuffer.data() + FBufferEnd, qint64(FBuffer.size() - FBufferEnd));
        if (got <= 0)
            break;
        FBufferEnd += size_t(got);
    }
}

TDBFFieldValueDynArray TDBFReader::DecodeRecord(const char* Record) const
{
    size_t field = 0;
    try {
        return DecodeValues(Record, field);
    } catch (const EConvertError&) {
        const QByteArray name = FHeader->Fields()[field]->GetFieldName();
        std::throw_with_nested(
            EDBFException(QStringLiteral("Record %1, field %2 of the DBF table cannot be read")
                              .arg(FRecordNo)
                              .arg(QString::fromLatin1(name.left(name.indexOf('\0'))))));
    }
}

// The values of a record; Field follows the field being decoded.
TDBFFieldValueDynArray TDBFReader::DecodeValues(const char* Record, size_t& Field) const
{
    // One allocation holds every value of the record.
    const auto block = std::make_shared<TValueSlot[]>(FSlots.size());
    TDBFFieldValueDynArray values(FSlots.size());
    for (size_t i = 0; i < FSlots.size(); ++i) {
        Field = i;
        const TFieldSlot& slot = FSlots[i];
        const char* bytes = Record + slot.Offset;
        switch (slot.DataType) {
        case dbfChar:
            values[i] = ReadInto<TDBFCharFieldValue>(block, i, bytes, slot.Length);
            break;
        case dbfDate:
            values[i] = ReadInto<TDBFDateFieldValue>(block, i, bytes, slot.Length);
            break;
        case dbfFloat:
            values[i] = ReadInto<TDBFFloatFieldValue>(block, i, bytes, slot.Length);
            break;
        case dbfNumeric:
            values[i] = ReadInto<TDBFNumericFieldValue>(block, i, bytes, slot.Length);
            break;
        case dbfLogical:
            values[i] = ReadInto<TDBFLogicalFieldValue>(block, i, bytes, slot.Length);
            break;
        default:
            break; // not read: the element stays empty
        }
    }
    return values;
}

} // namespace trv
