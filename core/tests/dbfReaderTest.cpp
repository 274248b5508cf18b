/*
 * Builds DBF tables byte by byte in memory and checks what TDBFReader makes of them: which records
 * come back, how values convert and print, where reading ends and which errors are raised.
 * DbfBuilder collects fields and records and lays them out in Build; ReadTable then drives a
 * reader to its end and turns the values into strings a test can compare in one step. Tests of
 * typed values, record numbers or errors hold their own QBuffer and reader, and open the buffer
 * first because the constructor already reads the header. The last tests turn to the classes
 * beneath the reader, TDBFField and TDBFHeader.
 */
#include "dbfReader.h"
#include "dbfException.h"
#include "dbfField.h"
#include "dbfHeader.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

using namespace trv;

namespace {

// The length ends up in a single descriptor byte, so a table built here can declare at most 255
// for a field.
struct FieldSpec
{
    QByteArray name;
    char type;
    int length;
};

// Builds a table in memory: header, descriptors, terminator, then the given
// record blocks as they stand (flag byte first).
class DbfBuilder
{
public:
    // Fields have to be declared before Live is called, because Live pads each text to the length
    // stored at the same index.
    DbfBuilder& Field(const QByteArray& name, char type, int length)
    {
        fields.push_back({name, type, length});
        return *this;
    }
    // The block goes in unchecked, so it may carry padding or any flag byte. Whatever its size, it
    // adds one to the header's record count.
    DbfBuilder& Record(const QByteArray& block)
    {
        records.append(block);
        return *this;
    }
    // A live record from field texts padded with blanks to their lengths.
    DbfBuilder& Live(const QList<QByteArray>& texts, char flag = ' ')
    {
        // With the fields of NameAndCount, the texts "Alpha" and "1" give 11 bytes: the flag,
        // "Alpha " and "1   ". A text longer than its field is cut. There must not be more texts
        // than fields, since the index goes straight into fields.
        QByteArray block(1, flag);
        for (int i = 0; i < texts.size(); ++i)
            block += texts[i].leftJustified(fields[i].length, ' ', true);
        return Record(block);
    }
    // The leading 1 is the deletion flag, so fields of 6 and 4 bytes make a record of 11.
    int NaturalRecordLength() const
    {
        int length = 1;
        for (const FieldSpec& f : fields)
            length += f.length;
        return length;
    }
    // An override changes the length written into the header, so a test can declare one that
    // disagrees with the bytes. A larger header length also adds zero filler before the records,
    // while a smaller one removes nothing. A record length override leaves the blocks alone, so
    // the test has to supply the padding itself.
    QByteArray Build() const
    {
        // Two fields give 32 + 64 + 1 = 97: the fixed part, one 32-byte descriptor per field and
        // the terminator.
        const int headerLength =
            headerLengthOverride >= 0 ? headerLengthOverride : 32 + 32 * int(fields.size()) + 1;
        const int recordLength = recordLengthOverride >= 0 ? recordLengthOverride : NaturalRecordLength();
        QByteArray bytes(32, '\0');
        bytes[0] = 0x03;
        bytes[1] = char(124);
        bytes[2] = 3;
        bytes[3] = 15;
        // Deleted records are counted too, but bytes placed in tail are not.
        qToLittleEndian<int32_t>(int32_t(records.size()), bytes.data() + 4);
        qToLittleEndian<uint16_t>(uint16_t(headerLength), bytes.data() + 8);
        qToLittleEndian<uint16_t>(uint16_t(recordLength), bytes.data() + 10);
        bytes[29] = char(languageDriver);
        for (const FieldSpec& f : fields) {
            QByteArray d(32, '\0');
            // The replaced range is exactly as long as the name, so the descriptor stays 32 bytes
            // and the unused part of the name stays zero.
            d.replace(0, f.name.size(), f.name);
            d[11] = f.type;
            d[16] = char(uint8_t(f.length));
            bytes += d;
        }
        bytes += char(0x0D);
        while (bytes.size() < headerLength)
            bytes += char(0);
        for (const QByteArray& r : records)
            bytes += r;
        bytes += tail;
        return bytes;
    }

    std::vector<FieldSpec> fields;
    QList<QByteArray> records;
    QByteArray tail;
    // A negative value means "compute the length", which leaves 0 free as a real override; the
    // zero record length case depends on that.
    int headerLengthOverride = -1;
    int recordLengthOverride = -1;
    uint8_t languageDriver = 0;
};

// Reads every record with ToString of each value ("<nil>" for an element the
// reader leaves out, "<null>" for NULL).
QList<QStringList> ReadTable(TDBFReader& reader)
{
    QList<QStringList> rows;
    // The bound turns a reader that never returns an empty array into a test failure instead of an
    // endless loop.
    for (int guard = 0; guard < 1000000; ++guard) {
        const TDBFFieldValueDynArray values = reader.Next();
        if (values.empty())
            return rows;
        QStringList row;
        // The pointer has to be tested first, because a left-out element has no object on which
        // IsNULL could be called.
        for (const auto& v : values)
            row.append(!v ? QStringLiteral("<nil>") : v->IsNULL() ? QStringLiteral("<null>") : v->ToString());
        rows.append(row);
    }
    ADD_FAILURE() << "the reader did not come to an end";
    return rows;
}

// Each call makes a new reader and so starts at the first record. The buffer is declared before
// the reader, which works through a pointer to it, and is therefore destroyed after it.
QList<QStringList> ReadTable(const QByteArray& table)
{
    QBuffer buffer;
    buffer.setData(table);
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    return ReadTable(reader);
}

DbfBuilder NameAndCount()
{
    DbfBuilder b;
    b.Field("NAME", 'C', 6).Field("COUNT", 'N', 4);
    return b;
}

// Character values keep the blanks that fill their field, so "Alpha" comes back as "Alpha " from 6
// bytes, while the number comes back as "1" without its padding.
TEST(DBFReader, ReadsLiveRecordsInOrderAndSkipsDeletedOnes)
{
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"}).Live({"Beta", "2"}, '*').Live({"Gamma", "3"}).Live({"Delta", "4"}, '*');
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Alpha ", "1"}, {"Gamma ", "3"}}));
}

// The tail follows the last record block. With lastDeleted set, a deleted record comes last, so
// the reader meets the end of data while it is still looking for a live record.
struct EndCase
{
    const char* name;
    QByteArray tail;
    bool lastDeleted;
};

class DBFEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(DBFEndTest, StopsAtTheEndOfData)
{
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"});
    if (GetParam().lastDeleted)
        b.Live({"Beta", "2"}, '*');
    b.tail = GetParam().tail;
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Alpha ", "1"}}));
}

// The cases differ only in what follows the live record "Alpha", and none may add a row. Bytes
// after the end mark must not come back as a record, and TruncatedLast offers only 4 of the 11
// bytes a record needs.
INSTANTIATE_TEST_SUITE_P(Cases, DBFEndTest,
                         ::testing::Values(EndCase{"EndMark", QByteArray(1, 0x1A), false},
                                           EndCase{"NoMark", QByteArray(), false},
                                           EndCase{"DeletedLastNoMark", QByteArray(), true},
                                           EndCase{"MarkThenGarbage",
                                                   QByteArray("\x1A"
                                                              "XXXXXXXXXXX"),
                                                   false},
                                           // A last record cut short ends the table.
                                           EndCase{"TruncatedLast", QByteArray(" Bet"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first table stops right after its header and the second adds an end mark; in both, the first
// call to Next must already return an empty array.
TEST(DBFReader, EmptyTableGivesNoRecord)
{
    EXPECT_TRUE(ReadTable(NameAndCount().Build()).isEmpty());
    DbfBuilder b = NameAndCount();
    b.tail = QByteArray(1, 0x1A);
    EXPECT_TRUE(ReadTable(b.Build()).isEmpty());
}

TEST(DBFReader, FirstRecordStartsAtHeaderLength)
{
    DbfBuilder b = NameAndCount();
    // The terminator ends at byte 97, so the declared length of 360 puts 263 zero bytes before the
    // first record. A reader that started at 97 would take those zeros for records.
    b.headerLengthOverride = 32 + 32 * 2 + 1 + 263; // a backlink area after the terminator
    b.Live({"Alpha", "1"});
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Alpha ", "1"}}));
}

TEST(DBFReader, ShortHeaderLengthStartsAfterTheTerminator)
{
    DbfBuilder b = NameAndCount();
    // The declared length covers the fixed part only, although both descriptors and the terminator
    // still follow, up to byte 97. Starting at 32 would read the descriptor of NAME as a record.
    b.headerLengthOverride = 32;
    b.Live({"Alpha", "1"});
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Alpha ", "1"}}));
}

TEST(DBFReader, PaddedRecordsKeepTheirPlace)
{
    // Records longer than their fields: the padding never shifts the next record.
    DbfBuilder b = NameAndCount();
    // The declared record length becomes 11 + 5 = 16, and each block below is 11 bytes of data and
    // 5 of padding.
    b.recordLengthOverride = b.NaturalRecordLength() + 5;
    b.Record(QByteArray(" Alpha    1") + "PPPPP").Record(QByteArray("*Beta     2") + "*****");
    // The padding holds bytes that mean something in the flag position. A reader that moved on by
    // 11 bytes instead of 16 would find "P", "*" or the end mark there and drop or misplace
    // records.
    b.Record(QByteArray(" Gamma    3") + "\x1A\x1A\x1A\x1A\x1A");
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Alpha ", "1"}, {"Gamma ", "3"}}));
}

TEST(DBFReader, LengthsAboveSignedSixteenBitsAreRead)
{
    // A header length above 32767 is a valid unsigned length.
    DbfBuilder b = NameAndCount();
    // Read as a signed 16-bit number, 40000 would turn into -25536.
    b.headerLengthOverride = 40000;
    b.Live({"Far", "9"});
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"Far   ", "9"}}));

    // 140 fields of 250 bytes and the flag make a record of 35001 bytes, which would be -30535 as
    // a signed 16-bit number.
    DbfBuilder wide;
    for (int i = 0; i < 140; ++i)
        wide.Field("F" + QByteArray::number(i), 'C', 250);
    QByteArray block(1, ' ');
    block += QByteArray(140 * 250, 'x');
    // Marks the first byte of the last field, at offset 1 + 139 * 250 = 34751. Finding "Lx" there
    // shows that the fields before it did not shift.
    block[1 + 139 * 250] = 'L';
    wide.Record(block);
    ASSERT_GT(wide.NaturalRecordLength(), 32767);
    const QList<QStringList> rows = ReadTable(wide.Build());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].last().left(2), "Lx");
}

TEST(DBFReader, EveryFieldKind)
{
    // A memo field yields a null pointer but still takes its place in the array, so the index of a
    // value stays equal to the index of its field.
    DbfBuilder b;
    b.Field("NAME", 'C', 5).Field("MEMO", 'M', 10).Field("WHEN", 'D', 8).Field("RATIO", 'F', 8);
    b.Field("TOTAL", 'N', 10).Field("OK", 'L', 1).Field("CODE", 'C', 3);
    b.Live({"ab", "0000000012", "20180315", "12.5", "-1234.75", "T", "xyz"});
    // Blank dates and numbers are NULL. A logical "?" reads as False instead, and a blank
    // character field, as in the third record, is a text of blanks.
    b.Live({"cd", "", "", "", "", "?", "q"});
    b.Live({"ef", "", "        ", "0.1", "1e3", "y", ""});
    const QList<QStringList> rows = ReadTable(b.Build());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"ab   ", "<nil>", "15/03/2018", "12.5", "-1234.75", "True", "xyz"}));
    EXPECT_EQ(rows[1], (QStringList{"cd   ", "<nil>", "<null>", "<null>", "<null>", "False", "q  "}));
    // 0.1 is held as the nearest 32-bit float and shown to 15 digits.
    EXPECT_EQ(rows[2], (QStringList{"ef   ", "<nil>", "<null>", "0.100000001490116", "1000", "True", "   "}));
}

TEST(DBFReader, TypedValues)
{
    DbfBuilder b;
    b.Field("WHEN", 'D', 8)
        .Field("RATIO", 'F', 6)
        .Field("TOTAL", 'N', 6)
        .Field("OK", 'L', 1)
        .Field("S", 'C', 2);
    // The F value is held as a float, which is why it is compared with 0.1f and not with 0.1. The
    // "+2.5" shows that a leading plus sign is accepted.
    b.Live({"20180315", "0.1", "+2.5", "N", "hi"});
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    const TDBFFieldValueDynArray values = reader.Next();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0]->GetType(), 'D');
    EXPECT_EQ(std::dynamic_pointer_cast<IDBFDateFieldValue>(values[0])->GetValue(), QDate(2018, 3, 15));
    EXPECT_EQ(std::dynamic_pointer_cast<IDBFFloatFieldValue>(values[1])->GetValue(), 0.1f);
    EXPECT_EQ(std::dynamic_pointer_cast<IDBFNumericFieldValue>(values[2])->GetValue(), 2.5);
    EXPECT_FALSE(std::dynamic_pointer_cast<IDBFLogicalFieldValue>(values[3])->GetValue());
    EXPECT_EQ(std::dynamic_pointer_cast<IDBFCharFieldValue>(values[4])->GetValue(), "hi");
    EXPECT_EQ(values[4]->GetType(), 'C');
}

TEST(DBFReader, ValuesFollowTheProcessFormat)
{
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().DateSeparator = QLatin1Char('.');
    // The slashes in the pattern stand for DateSeparator, so 5 March 2009 prints as "5.3.09", with
    // day and month unpadded and a two-digit year.
    FormatSettings().ShortDateFormat = QStringLiteral("d/m/yy");
    DbfBuilder b;
    b.Field("WHEN", 'D', 8).Field("RATIO", 'F', 6);
    b.Live({"20090305", "12.5"});
    // The stored numbers keep "." whatever the user's separator.
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"5.3.09", "12,5"}}));
}

// Live pads the text to length, so "1,5" in a field of 6 reaches the conversion with three blanks
// behind it.
struct BadValueCase
{
    const char* name;
    char type;
    int length;
    const char* text;
};

class DBFBadValueTest : public ::testing::TestWithParam<BadValueCase>
{
};

// A value that does not convert is an error naming the record and the field,
// with the conversion's own message nested; the records after it still read.
TEST_P(DBFBadValueTest, IsAnErrorNamingRecordAndField)
{
    DbfBuilder b;
    b.Field("S", 'C', 2).Field("VALUE", GetParam().type, GetParam().length);
    // The blank values in the first and third records read as NULL, so only the second record can
    // raise the error.
    b.Live({"aa", ""}).Live({"bb", GetParam().text}).Live({"cc", ""});
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    EXPECT_EQ(reader.Next().size(), 2u);
    try {
        reader.Next();
        ADD_FAILURE() << "no error";
    } catch (const EDBFException& e) {
        EXPECT_EQ(e.Message(), "Record 2, field VALUE of the DBF table cannot be read");
        const QStringList causes = ExceptionCauses(e);
        ASSERT_EQ(causes.size(), 1);
        EXPECT_TRUE(causes[0].startsWith("'")) << causes[0].toStdString();
    }
    // The failed call must have moved past the bad record. If the reader still stood on it, this
    // would throw again instead of returning the third record.
    EXPECT_EQ(ReadTable(reader), (QList<QStringList>{{"cc", "<null>"}}));
}

// PartlyStars marks the limit of the rule that asterisks mean NULL: "12**" mixes digits and stars
// and is an error. ShortDate is a date field of 6 bytes, so its text has no room for a day.
INSTANTIATE_TEST_SUITE_P(Cases, DBFBadValueTest,
                         ::testing::Values(BadValueCase{"Month13", 'D', 8, "20181315"},
                                           BadValueCase{"DayZero", 'D', 8, "20180300"},
                                           BadValueCase{"NotDigits", 'D', 8, "2018ab15"},
                                           BadValueCase{"ShortDate", 'D', 6, "201803"},
                                           BadValueCase{"PartlyStars", 'N', 6, "12**"},
                                           BadValueCase{"Comma", 'F', 6, "1,5"},
                                           BadValueCase{"Words", 'N', 6, "twelve"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Other writers store a NULL number as asterisks and a NULL date as zeros:
// those are NULL values, and every record after them is read.
TEST(DBFReader, AsterisksAndZeroDatesAreNull)
{
    // The third record has blanks before its asterisks and still counts as NULL. The fourth shows
    // that reading goes on normally after two records full of NULL values.
    DbfBuilder b;
    b.Field("NAME", 'C', 3).Field("COUNT", 'N', 9).Field("RATE", 'F', 6).Field("SEEN", 'D', 8);
    b.Live({"one", "1", "0.5", "20180315"})
        .Live({"two", "*********", "******", "00000000"})
        .Live({"thr", "  *****", "", "        "})
        .Live({"fou", "4", "2.5", "20190101"});
    EXPECT_EQ(ReadTable(b.Build()), (QList<QStringList>{{"one", "1", "0.5", "15/03/2018"},
                                                        {"two", "<null>", "<null>", "<null>"},
                                                        {"thr", "<null>", "<null>", "<null>"},
                                                        {"fou", "4", "2.5", "01/01/2019"}}));
}

TEST(DBFReader, FirstRewinds)
{
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"}, '*').Live({"Beta", "2"}).Live({"Gamma", "3"});
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    EXPECT_EQ(ReadTable(reader).size(), 2);
    // The reader stands at the end of the table here, so First has to clear that state as well as
    // go back; otherwise the second pass would return no rows.
    reader.First();
    EXPECT_EQ(ReadTable(reader), (QList<QStringList>{{"Beta  ", "2"}, {"Gamma ", "3"}}));
}

TEST(DBFReader, RecordNoCountsDeletedRecordsAndRestartsWithFirst)
{
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"}, '*').Live({"Beta", "2"}).Live({"Gamma", "3"}, '*').Live({"Delta", "4"});
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    // Zero means that no record has been read yet. Records passed over as deleted still count, so
    // the live ones, second and fourth in the table, are numbered 2 and 4.
    EXPECT_EQ(reader.RecordNo(), 0);
    std::vector<int64_t> numbers;
    while (!reader.Next().empty())
        numbers.push_back(reader.RecordNo());
    EXPECT_EQ(numbers, (std::vector<int64_t>{2, 4}));
    reader.First();
    EXPECT_EQ(reader.RecordNo(), 0);
    reader.Next();
    EXPECT_EQ(reader.RecordNo(), 2);
}

// Numbers must come out exactly as the nearest double to their text, however
// they are parsed: plain short ones, long ones, and ones with many decimals.
TEST(DBFReader, NumbersAreTheNearestDouble)
{
    // The list includes 9007199254740993, which is 2^53 + 1 and has no exact double; the nearest
    // choice, with ties going to even, is 9007199254740992.
    for (const char* text : {"0.1", "-0", "-0.0", "7", "-1234.5678", ".5", "5.", "0.3", "2.675",
                             "123456789012345", "12345678901234.5", "999999999999999", "1234567890123456",
                             "9007199254740993", "0.1000000000000000055511", "0.0000000000000000000001",
                             "0.00000000000000000000001", "-100.5000", "00000000000000000000012.25"}) {
        double expected = 0;
        const char* end = text + std::strlen(text);
        // from_chars supplies the reference value. It has to consume the whole text, or expected
        // would hold the value of a prefix only.
        ASSERT_EQ(std::from_chars(text, end, expected, std::chars_format::fixed).ptr, end) << text;
        const auto value = TDBFNumericFieldValue::ReadField(text, int(end - text));
        EXPECT_EQ(value->GetValue(), expected) << text;
        // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(value->GetValue()), std::signbit(expected)) << text;
        // The float is expected to equal the nearest double narrowed to float.
        EXPECT_EQ(TDBFFloatFieldValue::ReadField(text, int(end - text))->GetValue(), float(expected)) << text;
    }
}

// A device that hands out a few bytes per read once past the header's small
// reads, so records arrive in pieces.
class TricklingBuffer : public QBuffer
{
protected:
    // Requests of up to 32 bytes are passed on unchanged. A larger one gets at most 5 bytes, half
    // of the 10-byte records used below, so the reader has to join several reads to complete one
    // record.
    qint64 readData(char* data, qint64 maxSize) override
    {
        return QBuffer::readData(data, maxSize > 32 ? 5 : maxSize);
    }
};

TEST(DBFReader, ManyRecordsAcrossReadsAndRewinds)
{
    // A record takes 1 + 6 + 3 = 10 bytes, so 12000 of them make about 120000 bytes, which the
    // size check below confirms.
    DbfBuilder b;
    b.Field("ID", 'N', 6).Field("TAG", 'C', 3);
    QList<QStringList> expected;
    for (int i = 0; i < 12000; ++i) {
        const QByteArray id = QByteArray::number(i);
        // Deletes records 3, 10, 17 and so on: 1714 of the 12000, which leaves 10286 live ones.
        const bool deleted = i % 7 == 3;
        b.Live({id, "t" + QByteArray::number(i % 10)}, deleted ? '*' : ' ');
        if (!deleted)
            expected.append({QString::fromLatin1(id), QStringLiteral("t%1 ").arg(i % 10)});
    }
    b.tail = QByteArray(1, 0x1A);
    const QByteArray table = b.Build();
    ASSERT_GT(table.size(), 100000);

    QBuffer plain;
    TricklingBuffer trickling;
    for (QBuffer* device : std::initializer_list<QBuffer*>{&plain, &trickling}) {
        device->setData(table);
        device->open(QIODevice::ReadOnly);
        TDBFReader reader(device);
        // Next returns live records only, so 5000 calls stop about halfway. First must then drop
        // whatever was read ahead, or the full pass below would begin with the wrong records.
        for (int i = 0; i < 5000; ++i)
            reader.Next();
        reader.First();
        EXPECT_EQ(ReadTable(reader), expected);
    }
}

TEST(DBFReader, ValuesOutliveTheirRecordAndReader)
{
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"}).Live({"Beta", "2"});
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    // Declared outside the block so that the value outlives both the next call to Next and the
    // reader. It must therefore not refer to memory that the reader reuses or frees.
    std::shared_ptr<IDBFFieldValue> kept;
    {
        TDBFReader reader(&buffer);
        kept = reader.Next()[1];
        EXPECT_EQ(reader.Next()[0]->ToString(), "Beta  ");
    }
    EXPECT_EQ(kept->ToString(), "1");
    EXPECT_EQ(std::dynamic_pointer_cast<IDBFNumericFieldValue>(kept)->GetValue(), 1.0);
}

TEST(DBFReader, FieldsAndNames)
{
    QBuffer buffer;
    buffer.setData(NameAndCount().Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    const TDBFFieldList& fields = reader.GetFields();
    ASSERT_EQ(fields.size(), 2u);
    // The name comes back as the full 11 bytes of the descriptor, zeros included. The explicit
    // size is needed because a QByteArray made from a plain literal would stop at the first zero.
    EXPECT_EQ(fields[0]->GetFieldName(), QByteArray("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(fields[1]->DataType(), 'N');
    EXPECT_EQ(fields[1]->FieldLength(), 4);
    // The header returns the year byte as stored, with no century added.
    EXPECT_EQ(reader.Header().Year(), 124);
    EXPECT_EQ(reader.Header().Month(), 3);
    EXPECT_EQ(reader.Header().NumberOfRecords(), 0);
}

// Text is decoded from the code page the header's language-driver byte
// declares; a table that declares none (or a multi-byte one) is Windows-1252,
// never UTF-8 or Latin-1.
struct CodePageCase
{
    // The expected codePage is the one the reader settles on, which is 1252 for the drivers that
    // fall back.
    uint8_t driver;
    int codePage;
    QByteArray bytes;
    QString text;
};

class DBFCodePageTest : public ::testing::TestWithParam<CodePageCase>
{
};

TEST_P(DBFCodePageTest, DecodesFromTheDeclaredCodePage)
{
    const CodePageCase& c = GetParam();
    DbfBuilder b;
    b.Field("NAME", 'C', 8).Live({c.bytes});
    b.languageDriver = c.driver;
    QBuffer buffer;
    buffer.setData(b.Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    EXPECT_EQ(reader.CodePage().Number(), c.codePage);
    const TDBFFieldValueDynArray values = reader.Next();
    ASSERT_EQ(values.size(), 1u);
    // The value keeps the blanks that fill its 8-byte field, whereas DecodeText receives the bare
    // bytes and returns the text unpadded.
    EXPECT_EQ(values[0]->ToString(), c.text.leftJustified(8, QLatin1Char(' ')));
    EXPECT_EQ(reader.DecodeText(c.bytes), c.text);
}

// Some literals are split because a hex escape takes in every hex digit that follows: in "\xE2con"
// the letter c would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    DBFReader, DBFCodePageTest,
    ::testing::Values(
        // "Mâcon €" with no code page declared: Windows-1252 (0x80 is the euro sign).
        CodePageCase{0x00, 1252,
                     QByteArray("M\xE2"
                                "con \x80"),
                     QString::fromUtf8("Mâcon €")},
        CodePageCase{0x57, 1252, QByteArray("Z\xFCrich"), QString::fromUtf8("Zürich")},
        // DOS Latin-1: 0x82 is "é", 0x94 "ö".
        CodePageCase{0x02, 850, QByteArray("Caf\x82 G\x94"), QString::fromUtf8("Café Gö")},
        CodePageCase{0xC9, 1251, QByteArray("\xCC\xEE\xF1\xEA\xE2\xE0"), QString::fromUtf8("Москва")},
        CodePageCase{0xC8, 1250,
                     QByteArray("\xA3\xF3"
                                "d\x9F"),
                     QString::fromUtf8("Łódź")},
        // A multi-byte code page (Shift-JIS) is not taken: Windows-1252 again.
        CodePageCase{0x13, 1252, QByteArray("\xE9t\xE9"), QString::fromUtf8("été")},
        // UTF-8 bytes in a table that declares nothing are not read as UTF-8.
        CodePageCase{0x00, 1252, QByteArray("\xC3\xA9"), QString::fromUtf8("Ã©")}));

TEST(DBFReader, ClosedReaderRefusesWork)
{
    QBuffer buffer;
    buffer.setData(NameAndCount().Build());
    buffer.open(QIODevice::ReadOnly);
    TDBFReader reader(&buffer);
    reader.Close();
    // A second Close must have no effect and raise nothing.
    reader.Close();
    EXPECT_TRUE(buffer.isOpen()); // the caller's stream stays open
    // The unary plus turns each lambda into a plain function pointer, since the elements of the
    // braced list must share one type.
    for (auto call : {+[](TDBFReader& r) { r.Next(); }, +[](TDBFReader& r) { r.First(); },
                      +[](TDBFReader& r) { r.GetFields(); }}) {
        try {
            call(reader);
            ADD_FAILURE() << "no exception";
        } catch (const EDBFException& e) {
            EXPECT_EQ(e.Message(), "DBF file has been closed");
        }
    }
}

TEST(DBFReader, OpensFilesByName)
{
    // The directory is declared first and so destroyed last, after the reader has let go of the
    // file inside it.
    QTemporaryDir dir;
    const QString name = dir.filePath("table.dbf");
    DbfBuilder b = NameAndCount();
    b.Live({"Alpha", "1"});
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(b.Build());
    file.close();
    TDBFReader reader(name);
    EXPECT_EQ(ReadTable(reader), (QList<QStringList>{{"Alpha ", "1"}}));
    EXPECT_THROW(TDBFReader(dir.filePath("missing.dbf")), EFOpenError);
}

struct HostileHeaderCase
{
    const char* name;
    QByteArray bytes;
    const char* message;
};

class DBFHostileHeaderTest : public ::testing::TestWithParam<HostileHeaderCase>
{
};

// The error has to come from the constructor, so that no reader exists for a table whose layout
// makes no sense.
TEST_P(DBFHostileHeaderTest, FailsClearlyOnCreation)
{
    QBuffer buffer;
    buffer.setData(GetParam().bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        TDBFReader reader(&buffer);
        ADD_FAILURE() << "no exception";
    } catch (const EDBFException& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

// Only the declared length changes; the record itself keeps its natural 11 bytes.
QByteArray WithRecordLength(int recordLength)
{
    DbfBuilder b = NameAndCount();
    b.recordLengthOverride = recordLength;
    b.Live({"Alpha", "1"});
    return b.Build();
}

// The full table without records is 97 bytes. Cutting it to 74 ends it 10 bytes into the second
// descriptor, and cutting it to 96 keeps both descriptors but loses the terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBFHostileHeaderTest,
    ::testing::Values(
        HostileHeaderCase{"ShortHeader", QByteArray(20, '\0'), "The DBF file ends inside its header"},
        HostileHeaderCase{"NoTerminator", NameAndCount().Build().left(32 + 32 + 10),
                          "The DBF file ends inside its field descriptors"},
        HostileHeaderCase{"NoTerminatorAtAll", NameAndCount().Build().left(32 + 64),
                          "The DBF file ends inside its field descriptors"},
        HostileHeaderCase{
            "RecordLengthTooShort", WithRecordLength(10),
            "The DBF record length (10) is shorter than its fields (11 bytes with the deletion flag)"},
        HostileHeaderCase{
            "RecordLengthZero", WithRecordLength(0),
            "The DBF record length (0) is shorter than its fields (11 bytes with the deletion flag)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DBFReader, HugeRecordCountIsNotTrusted)
{
    QByteArray table = [] {
        DbfBuilder b = NameAndCount();
        b.Live({"Alpha", "1"});
        return b.Build();
    }();
    // Overwrites the record count at offset 4 with 2147483647 while the table holds one record.
    // Reading must end with the data, not with the count.
    qToLittleEndian<int32_t>(0x7FFFFFFF, table.data() + 4);
    EXPECT_EQ(ReadTable(table), (QList<QStringList>{{"Alpha ", "1"}}));
}

TEST(DBFField, SettersCheckTheirValues)
{
    TDBFField field;
    field.SetFieldName("ABCDEFGHIJ");
    EXPECT_EQ(field.GetFieldName(), QByteArray("ABCDEFGHIJ\0", 11));
    const auto expectMessage = [](auto call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const EDBFException& e) {
            EXPECT_EQ(e.Message(), message);
        }
    };
    const char* nameMessage =
        "Field name must not be an empty string, or a string greater than 10 characters long";
    expectMessage([&] { field.SetFieldName("ABCDEFGHIJK"); }, nameMessage);
    expectMessage([&] { field.SetFieldName(""); }, nameMessage);
    // A rejected name leaves the previous one in place.
    EXPECT_EQ(field.GetFieldName(), QByteArray("ABCDEFGHIJ\0", 11));

    // The order matters, because SetDecimalCount checks against the field length already set: with
    // a length of 8, a count of 8 passes and 9 does not.
    field.SetDataType('N');
    field.SetFieldLength(0);
    field.SetFieldLength(8);
    expectMessage([&] { field.SetFieldLength(-1); }, "Field length must be a positive number");
    field.SetDecimalCount(8);
    expectMessage([&] { field.SetDecimalCount(9); }, "Decimal length should be less than field length");
    expectMessage([&] { field.SetDecimalCount(-1); }, "Decimal length should be a positive number");
    EXPECT_EQ(field.FieldLength(), 8);
    EXPECT_EQ(field.DecimalCount(), 8);

    TDBFField date;
    date.SetDataType('D');
    // The sign is checked before the type: a date field refuses the valid length 8 because of its
    // type, but -3 is reported as not positive.
    expectMessage([&] { date.SetFieldLength(8); }, "Field length can not be set on DATE fields");
    expectMessage([&] { date.SetFieldLength(-3); }, "Field length must be a positive number");
}

TEST(DBFHeader, WriteAndReadRoundTrip)
{
    TDBFHeader header;
    header.SetSignature(3);
    header.SetYear(118);
    header.SetMonth(3);
    header.SetDay(15);
    header.SetNumberOfRecords(2);
    // One field takes only 65 bytes, so 97 shows that the length is written and read back as set,
    // not recomputed. Likewise 41000 and the field length of 200 come back intact only if they are
    // read as unsigned.
    header.SetHeaderLength(97);
    header.SetRecordLength(41000);
    auto field = std::make_unique<TDBFField>();
    field->SetFieldName("CITY");
    field->SetDataType('C');
    field->SetFieldLength(200);
    header.Fields().push_back(std::move(field));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    header.Write(buffer);
    EXPECT_EQ(buffer.size(), 32 + 32 + 1);
    EXPECT_EQ(buffer.data().back(), '\x0D');
    // Writing left the position at the end, so it must go back before the header can be read.
    buffer.seek(0);
    const auto copy = TDBFHeader::ReadHeader(buffer);
    EXPECT_EQ(copy->Year(), 118);
    EXPECT_EQ(copy->Day(), 15);
    EXPECT_EQ(copy->NumberOfRecords(), 2);
    EXPECT_EQ(copy->HeaderLength(), 97);
    EXPECT_EQ(copy->RecordLength(), 41000);
    ASSERT_EQ(copy->Fields().size(), 1u);
    EXPECT_EQ(copy->Fields()[0]->GetFieldName(), QByteArray("CITY\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(copy->Fields()[0]->FieldLength(), 200);
}

} // namespace
