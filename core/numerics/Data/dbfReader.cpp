#include "dbfReader.h"

#include "dbfException.h"
#include "dbfFieldTypes.h"

#include <QFile>

namespace trv {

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
    FFieldOffsets.clear();
    for (const auto& field : FHeader->Fields()) {
        FFieldOffsets.push_back(static_cast<int>(offset));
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
    FRecord.resize(FHeader->RecordLength());
    SeekToDataPosition();
}

void TDBFReader::SeekToDataPosition()
{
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
    try {
        return DoNext();
    } catch (...) {
        // A record that cannot be read ends the table for the caller.
        return {};
    }
}

TDBFFieldValueDynArray TDBFReader::DoNext()
{
    const qint64 recordLength = FRecord.size();
    char* record = FRecord.data();
    for (;;) {
        if (FReader->atEnd())
            return {};
        const qint64 got = FReader->read(record, recordLength);
        if (got <= 0 || record[0] == dbfEndOfData)
            return {};
        if (got < recordLength)
            return {}; // the last record is cut short
        if (record[0] != dbfDeleted)
            break;
    }
    const TDBFFieldList& fields = FHeader->Fields();
    TDBFFieldValueDynArray values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* bytes = record + FFieldOffsets[i];
        const int length = fields[i]->FieldLength();
        switch (fields[i]->DataType()) {
        case dbfChar:
            values[i] = TDBFCharFieldValue::ReadField(bytes, length);
            break;
        case dbfDate:
            values[i] = TDBFDateFieldValue::ReadField(bytes, length);
            break;
        case dbfFloat:
            values[i] = TDBFFloatFieldValue::ReadField(bytes, length);
            break;
        case dbfNumeric:
            values[i] = TDBFNumericFieldValue::ReadField(bytes, length);
            break;
        case dbfLogical:
            values[i] = TDBFLogicalFieldValue::ReadField(bytes, length);
            break;
        default:
            break; // not read: the element stays empty
        }
    }
    return values;
}

} // namespace trv
