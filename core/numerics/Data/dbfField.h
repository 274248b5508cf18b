#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace trv {

// One 32-byte field descriptor of a dBASE table.
class TDBFField
{
public:
    TDBFField() = default;

    // A new descriptor read from the device, or nullptr at the 0x0D that ends
    // the descriptors. A device that ends inside a descriptor raises EDBFException.
    static std::unique_ptr<TDBFField> ReadField(QIODevice& Reader);
    // Reads one descriptor; false (nothing more read) when the first byte is 0x0D.
    bool Read(QIODevice& Reader);
    // Writes the 32 bytes that Read reads.
    void Write(QIODevice& Writer) const;

    // The 11 name bytes, NUL padding included.
    QByteArray GetFieldName() const;
    QByteArray FieldName() const { return GetFieldName(); }
    // 1 to 10 characters, else EDBFException.
    void SetFieldName(const QByteArray& Name);

    char DataType() const { return FDataType; }
    void SetDataType(char Letter) { FDataType = Letter; }
    int32_t FieldLength() const { return FFieldLength; }
    // 0 to 255; not on date fields.
    void SetFieldLength(int32_t Length);
    int32_t DecimalCount() const { return FDecimalCount; }
    // 0 to FieldLength.
    void SetDecimalCount(int32_t Count);

private:
    std::array<char, 11> FFieldName{};
    char FDataType = 0;
    uint32_t FReserved1 = 0;
    int32_t FFieldLength = 0;
    int32_t FDecimalCount = 0;
    uint16_t FReserved2 = 0;
    uint8_t FWorkAreaID = 0;
    uint16_t FReserved3 = 0;
    uint8_t FSetFieldsFlag = 0;
    std::array<char, 7> FReserved4{};
    uint8_t FIndexFieldFlag = 0;
};

// The descriptors of a table in record order; owns them.
using TDBFFieldList = std::vector<std::unique_ptr<TDBFField>>;

// Reads exactly Size bytes or raises EDBFException naming What.
void DBFReadExact(QIODevice& Reader, char* Data, int64_t Size, const char* What);

} // namespace trv
