/*
 * Reads numbers from text and writes them back, and answers whether a stream is used up. Integers
 * go through one template built on from_chars, while floats are read by TryStrToFloat with the
 * separator of the given settings or, for null, of the user's. Those user settings are taken once
 * and shared through a pointer, so a later change of locale does not reach the readers.
 */
#include "trvShapeUtils.h"

#include <QIODevice>

#include <charconv>

namespace trv {

bool StreamEOF(const QIODevice& Stream)
{
    return Stream.pos() >= Stream.size();
}

namespace {

QChar DecimalSeparatorOf(PFormatSettings Settings)
{
    return (Settings ? Settings : UserLocaleFormatSettings())->DecimalSeparator;
}

template <typename T> bool TryParseInteger(const QString& Text, T& Value)
{
    const QByteArray bytes = Text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars accepts a minus but no leading plus, so the plus is stepped over: "+42" reads as
    // 42.
    if (first != last && *first == '+')
        ++first;
    T result{};
    const auto [end, error] = std::from_chars(first, last, result);
    // The whole text must be used: "12a" stops at the "a" and fails, as do an empty text and
    // 2147483648 for an int32_t. Value is assigned only after this test, so a failure leaves it as
    // it was.
    if (error != std::errc() || end != last || first == last || Text.size() != bytes.size())
        return false;
    Value = result;
    return true;
}

} // namespace

bool TryStrToNumber(const QString& Text, int32_t& Value, PFormatSettings)
{
    return TryParseInteger(Trim(Text), Value);
}

bool TryStrToNumber(const QString& Text, int64_t& Value, PFormatSettings)
{
    return TryParseInteger(Trim(Text), Value);
}

bool TryStrToNumber(const QString& Text, float& Value, PFormatSettings Settings)
{
    return TryStrToFloat(Text, Value, DecimalSeparatorOf(Settings));
}

bool TryStrToNumber(const QString& Text, double& Value, PFormatSettings Settings)
{
    return TryStrToFloat(Text, Value, DecimalSeparatorOf(Settings));
}

bool TryStrToNumber(const QString& Text, long double& Value, PFormatSettings Settings)
{
    // Checked by the double reader, then read again at full width.
    double check = 0;
    if (!TryStrToNumber(Text, check, Settings))
        return false;
    QString text = Trim(Text);
    // from_chars knows only the point, whatever the locale, so with a comma as separator "1,5" has
    // to become "1.5" first.
    text.replace(DecimalSeparatorOf(Settings), QLatin1Char('.'));
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    if (*first == '+')
        ++first;
    long double result = 0;
    const auto [end, error] = std::from_chars(first, bytes.constData() + bytes.size(), result);
    if (error != std::errc())
        return false;
    Value = result;
    return true;
}

QString NumberToStr(int32_t Value)
{
    return QString::number(Value);
}
// Every width is written with 15 significant digits.
QString NumberToStr(float Value)
{
    return FloatToStr(double(Value));
}
QString NumberToStr(double Value)
{
    return FloatToStr(Value);
}
QString NumberToStr(long double Value)
{
    return FloatToStr(double(Value));
}

PFormatSettings UserLocaleFormatSettings()
{
    // Being static, the settings outlive each caller, which may keep the pointer.
    static const TFormatSettings settings = GetUserDefaultLocaleSettings();
    return &settings;
}

TFormatSettings GetUserDefaultLocaleSettings()
{
    return FormatSettings();
}

TFormatSettings GetDecimalLocaleSettings()
{
    // Works on a copy, since changing the shared settings would alter every later reading that
    // passes null.
    TFormatSettings settings = *UserLocaleFormatSettings();
    settings.DecimalSeparator = QLatin1Char('.');
    settings.ThousandSeparator = QChar();
    return settings;
}

} // namespace trv
