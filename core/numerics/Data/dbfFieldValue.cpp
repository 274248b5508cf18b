#include "dbfFieldValue.h"

#include "dbfFieldTypes.h"
#include "trvSysUtils.h"

#include <charconv>

namespace trv {

namespace {

// Bounds of the text left after cutting blanks and control characters.
void TrimBytes(const char*& First, const char*& Last)
{
    while (First < Last && static_cast<unsigned char>(*First) <= ' ')
        ++First;
    while (Last > First && static_cast<unsigned char>(Last[-1]) <= ' ')
        --Last;
}

[[noreturn]] void FailConversion(const char* First, const char* Last, const char* Kind)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value")
                            .arg(QString::fromLatin1(First, Last - First), QString::fromLatin1(Kind)));
}

// A decimal number with "." whatever the process number format. Plain
// numbers ([-]digits[.digits]) are read straight from the bytes; any other
// text goes through the platform conversion, which accepts the same plain
// numbers and more (sign "+", exponents).
double ParseNumber(const char* First, const char* Last)
{
    const char* p = First;
    if (p < Last && *p == '-')
        ++p;
    int digits = 0;
    bool seenPoint = false;
    bool plain = true;
    for (; p < Last && plain; ++p) {
        if (*p >= '0' && *p <= '9')
            ++digits;
        else if (*p == '.' && !seenPoint)
            seenPoint = true;
        else
            plain = false;
    }
    if (plain && digits > 0) {
        double value = 0;
        const auto [end, error] = std::from_chars(First, Last, value, std::chars_format::fixed);
        if (error == std::errc() && end == Last)
            return value;
    }
    double value = 0;
    if (!TryStrToFloat(QString::fromLatin1(First, Last - First), value, QLatin1Char('.')))
        FailConversion(First, Last, "floating point");
    return value;
}

int32_t ParseDatePart(const char* First, int Length)
{
    int32_t value = 0;
    if (!TryStrToInt(QString::fromLatin1(First, Length), value))
        FailConversion(First, First + Length, "integer");
    return value;
}

// The date in a pattern of d/dd, m/mm, yy/yyyy with "/" standing for the
// process date separator.
QString FormatShortDate(const QDate& Date)
{
    const TFormatSettings& settings = FormatSettings();
    const QString pattern = LowerCase(settings.ShortDateFormat);
    QString text;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == QLatin1Char('d'))
            text += run >= 2 ? QString::asprintf("%.2d", Date.day()) : QString::number(Date.day());
        else if (c == QLatin1Char('m'))
            text += run >= 2 ? QString::asprintf("%.2d", Date.month()) : QString::number(Date.month());
        else if (c == QLatin1Char('y'))
            text += run >= 3 ? QString::asprintf("%.4d", Date.year())
                             : QString::asprintf("%.2d", Date.year() % 100);
        else if (c == QLatin1Char('/'))
            text += QString(run, settings.DateSeparator);
        else
            text += QString(run, c);
        i += run;
    }
    return text;
}

} // namespace

TDBFCharFieldValue::TDBFCharFieldValue() : TDBFFieldValue(dbfChar) {}

std::shared_ptr<TDBFCharFieldValue> TDBFCharFieldValue::ReadField(const char* Bytes, int Length)
{
    auto value = std::make_shared<TDBFCharFieldValue>();
    value->FValue = QByteArray(Bytes, Length);
    return value;
}

QString TDBFCharFieldValue::GetString() const
{
    return QString::fromLatin1(FValue);
}

TDBFDateFieldValue::TDBFDateFieldValue() : TDBFFieldValue(dbfDate) {}

std::shared_ptr<TDBFDateFieldValue> TDBFDateFieldValue::ReadField(const char* Bytes, int Length)
{
    auto value = std::make_shared<TDBFDateFieldValue>();
    const int used = Length < 8 ? Length : 8;
    const char* first = Bytes;
    const char* last = Bytes + used;
    TrimBytes(first, last);
    if (first == last) {
        value->FIsNULL = true;
        return value;
    }
    if (used < 8)
        FailConversion(Bytes, Bytes + used, "date");
    const QDate date(ParseDatePart(Bytes, 4), ParseDatePart(Bytes + 4, 2), ParseDatePart(Bytes + 6, 2));
    if (!date.isValid())
        FailConversion(Bytes, Bytes + 8, "date");
    value->FValue = date;
    return value;
}

QString TDBFDateFieldValue::GetString() const
{
    return FormatShortDate(FValue);
}

TDBFFloatFieldValue::TDBFFloatFieldValue() : TDBFFieldValue(dbfFloat) {}

std::shared_ptr<TDBFFloatFieldValue> TDBFFloatFieldValue::ReadField(const char* Bytes, int Length)
{
    auto value = std::make_shared<TDBFFloatFieldValue>();
    const char* first = Bytes;
    const char* last = Bytes + Length;
    TrimBytes(first, last);
    if (first == last)
        value->FIsNULL = true;
    else
        value->FValue = static_cast<float>(ParseNumber(first, last));
    return value;
}

QString TDBFFloatFieldValue::GetString() const
{
    return FloatToStr(static_cast<double>(FValue));
}

TDBFNumericFieldValue::TDBFNumericFieldValue() : TDBFFieldValue(dbfNumeric) {}

std::shared_ptr<TDBFNumericFieldValue> TDBFNumericFieldValue::ReadField(const char* Bytes, int Length)
{
    auto value = std::make_shared<TDBFNumericFieldValue>();
    const char* first = Bytes;
    const char* last = Bytes + Length;
    TrimBytes(first, last);
    if (first == last)
        value->FIsNULL = true;
    else
        value->FValue = ParseNumber(first, last);
    return value;
}

QString TDBFNumericFieldValue::GetString() const
{
    return FloatToStr(FValue);
}

TDBFLogicalFieldValue::TDBFLogicalFieldValue() : TDBFFieldValue(dbfLogical) {}

std::shared_ptr<TDBFLogicalFieldValue> TDBFLogicalFieldValue::ReadField(const char* Bytes, int Length)
{
    auto value = std::make_shared<TDBFLogicalFieldValue>();
    if (Length >= 1) {
        const char c = Bytes[0];
        value->FValue = c == 'T' || c == 'Y' || c == 't' || c == 'y';
    }
    return value;
}

QString TDBFLogicalFieldValue::GetString() const
{
    return FValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace trv
