#include "dbfFieldValue.h"

#include "dbfFieldTypes.h"
#include "trvSysUtils.h"

#include <algorithm>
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

// Plain numbers with at most 15 significant digits are read as an exact
// integer divided by an exact power of ten: one correctly rounded division,
// so the result is the nearest double, as std::from_chars gives. False for
// any other text.
bool ParseShortPlainNumber(const char* First, const char* Last, double& Value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = First;
    const bool negative = p < Last && *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool seenPoint = false;
    for (; p < Last; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (mantissa >= 100'000'000'000'000ull) // a 16th significant digit
                return false;
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            ++digits;
            decimals += seenPoint;
        } else if (*p == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || decimals > 22)
        return false;
    const double value = double(mantissa) / kPowersOfTen[decimals];
    Value = negative ? -value : value;
    return true;
}

// A decimal number with "." whatever the process number format. Plain
// numbers ([-]digits[.digits]) are read straight from the bytes; any other
// text goes through the platform conversion, which accepts the same plain
// numbers and more (sign "+", exponents).
double ParseNumber(const char* First, const char* Last)
{
    double value = 0;
    if (ParseShortPlainNumber(First, Last, value))
        return value;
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
        const auto [end, error] = std::from_chars(First, Last, value, std::chars_format::fixed);
        if (error == std::errc() && end == Last)
            return value;
    }
    if (!TryStrToFloat(QString::fromLatin1(First, Last - First), value, QLatin1Char('.')))
        FailConversion(First, Last, "floating point");
    return value;
}

// A part of a date: plain digits are read straight from the bytes; any other
// text goes through the platform integer conversion (blanks, sign, hex).
int32_t ParseDatePart(const char* First, int Length)
{
    int32_t value = 0;
    int i = 0;
    while (i < Length && First[i] >= '0' && First[i] <= '9')
        value = value * 10 + (First[i++] - '0');
    if (i == Length && Length > 0)
        return value;
    if (!TryStrToInt(QString::fromLatin1(First, Length), value))
        FailConversion(First, First + Length, "integer");
    return value;
}

// True when [First, Last) is not empty and holds only asterisks: how other
// writers store a NULL (or overflowed) number.
bool AllAsterisks(const char* First, const char* Last)
{
    return First < Last && std::all_of(First, Last, [](char C) { return C == '*'; });
}

// A number field: false (NULL) when it holds only blanks and control
// characters, or only asterisks.
bool ParseNumberField(const char* Bytes, int Length, double& Value)
{
    const char* first = Bytes;
    const char* last = Bytes + Length;
    TrimBytes(first, last);
    const bool isNull = first == last || AllAsterisks(first, last);
    Value = isNull ? 0 : ParseNumber(first, last);
    return !isNull;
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

template <typename TValue> std::shared_ptr<TValue> NewValue(const char* Bytes, int Length)
{
    auto value = std::make_shared<TValue>();
    value->Read(Bytes, Length);
    return value;
}

} // namespace

TDBFCharFieldValue::TDBFCharFieldValue() : TDBFFieldValue(dbfChar) {}

std::shared_ptr<TDBFCharFieldValue> TDBFCharFieldValue::ReadField(const char* Bytes, int Length)
{
    return NewValue<TDBFCharFieldValue>(Bytes, Length);
}

void TDBFCharFieldValue::Read(const char* Bytes, int Length)
{
    FIsNULL = false;
    FValue = QByteArray(Bytes, Length);
}

QString TDBFCharFieldValue::GetString() const
{
    return QString::fromLatin1(FValue);
}

TDBFDateFieldValue::TDBFDateFieldValue() : TDBFFieldValue(dbfDate) {}

std::shared_ptr<TDBFDateFieldValue> TDBFDateFieldValue::ReadField(const char* Bytes, int Length)
{
    return NewValue<TDBFDateFieldValue>(Bytes, Length);
}

void TDBFDateFieldValue::Read(const char* Bytes, int Length)
{
    const int used = Length < 8 ? Length : 8;
    const char* first = Bytes;
    const char* last = Bytes + used;
    TrimBytes(first, last);
    // Blank, or all zeros as other writers store a NULL date.
    FIsNULL = first == last || std::all_of(first, last, [](char C) { return C == '0'; });
    FValue = QDate();
    if (FIsNULL)
        return;
    if (used < 8)
        FailConversion(Bytes, Bytes + used, "date");
    const QDate date(ParseDatePart(Bytes, 4), ParseDatePart(Bytes + 4, 2), ParseDatePart(Bytes + 6, 2));
    if (!date.isValid())
        FailConversion(Bytes, Bytes + 8, "date");
    FValue = date;
}

QString TDBFDateFieldValue::GetString() const
{
    return FormatShortDate(FValue);
}

TDBFFloatFieldValue::TDBFFloatFieldValue() : TDBFFieldValue(dbfFloat) {}

std::shared_ptr<TDBFFloatFieldValue> TDBFFloatFieldValue::ReadField(const char* Bytes, int Length)
{
    return NewValue<TDBFFloatFieldValue>(Bytes, Length);
}

void TDBFFloatFieldValue::Read(const char* Bytes, int Length)
{
    double value = 0;
    FIsNULL = !ParseNumberField(Bytes, Length, value);
    FValue = static_cast<float>(value);
}

QString TDBFFloatFieldValue::GetString() const
{
    return FloatToStr(static_cast<double>(FValue));
}

TDBFNumericFieldValue::TDBFNumericFieldValue() : TDBFFieldValue(dbfNumeric) {}

std::shared_ptr<TDBFNumericFieldValue> TDBFNumericFieldValue::ReadField(const char* Bytes, int Length)
{
    return NewValue<TDBFNumericFieldValue>(Bytes, Length);
}

void TDBFNumericFieldValue::Read(const char* Bytes, int Length)
{
    FIsNULL = !ParseNumberField(Bytes, Length, FValue);
}

QString TDBFNumericFieldValue::GetString() const
{
    return FloatToStr(FValue);
}

TDBFLogicalFieldValue::TDBFLogicalFieldValue() : TDBFFieldValue(dbfLogical) {}

std::shared_ptr<TDBFLogicalFieldValue> TDBFLogicalFieldValue::ReadField(const char* Bytes, int Length)
{
    return NewValue<TDBFLogicalFieldValue>(Bytes, Length);
}

void TDBFLogicalFieldValue::Read(const char* Bytes, int Length)
{
    FIsNULL = false;
    const char c = Length >= 1 ? Bytes[0] : '\0';
    FValue = c == 'T' || c == 'Y' || c == 't' || c == 'y';
}

QString TDBFLogicalFieldValue::GetString() const
{
    return FValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace trv
