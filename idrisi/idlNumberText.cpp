/*
 * Converts between numbers and the texts of the Idrisi files, with either a given decimal
 * separator or the one of the process format. The fixed and exponent texts are printed with "."
 * and pass through WithSeparator last, whereas GeneralText places the separator itself while it
 * lays out the digits. Parsing is left to trv::TryStrToFloat; DotFixedExactText also uses it to
 * test its own output.
 */
#include "idlNumberText.h"

#include "trvSysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace idl {

namespace {

QChar UserSeparator()
{
    return trv::FormatSettings().DecimalSeparator;
}

QString WithSeparator(QString text, QChar separator)
{
    if (separator != '.')
        text.replace('.', separator);
    return text;
}

// Prints in scientific form first, which rounds to the wanted digits, then moves the decimal point
// by hand. With precision 7, 1234.5 prints as 1.234500e+03, leaves the digits 12345 and exponent
// 4, and becomes "1234.5".
QString GeneralText(double value, int precision, QChar separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Also catches negative zero, which would otherwise come out as "-0".
    if (value == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    // buf: [-]d.ddddde[+-]xx
    QString text = QString::fromLatin1(buf);
    const int ePos = int(text.indexOf('e'));
    const int exp10 = text.mid(ePos + 1).toInt();
    QString sign;
    QString digits = text.left(ePos);
    if (digits.startsWith('-')) {
        sign = "-";
        digits.remove(0, 1);
    }
    digits.remove('.');
    // At least one digit has to stay, because the layouts below start from it.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int exponent = exp10 + 1; // value = 0.digits x 10^exponent
    QString out;
    // 0.00012 has exponent -3 and is still written out; 0.00001 has -4 and becomes "1E-5".
    if (exponent > precision || exponent < -3) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += separator + digits.mid(1);
        out += 'E';
        if (exp10 < 0)
            out += '-';
        out += QString::number(std::abs(exp10));
    } else if (exponent <= 0) {
        out = QString("0") + separator + QString(-exponent, '0') + digits;
    } else if (digits.size() <= exponent) {
        // Zeros dropped above are put back up to the decimal point: 100 has digits "1" and
        // exponent 3.
        out = digits + QString(exponent - int(digits.size()), '0');
    } else {
        out = digits.left(exponent) + separator + digits.mid(exponent);
    }
    return sign + out;
}

} // namespace

QChar NumberSeparator(QChar Separator)
{
    return Separator.isNull() ? UserSeparator() : Separator;
}

QString UserExpText(double value)
{
    return ExpText(value, UserSeparator());
}

QString ExpText(double value, QChar separator)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14E", value);
    QString text = QString::fromLatin1(buf);
    const int ePos = int(text.indexOf('E'));
    // Infinity and NaN print without an "E" and skip the padding.
    if (ePos >= 0 && ePos + 1 < text.size()) {
        const QChar sign = text[ePos + 1];
        QString expDigits = text.mid(ePos + 2);
        // The C library gives two exponent digits for most values, so "E+00" is widened to
        // "E+000".
        while (expDigits.size() < 3)
            expDigits.prepend('0');
        text = text.left(ePos + 1) + sign + expDigits;
    }
    return WithSeparator(text, separator);
}

QString UserFixedText(double value, int decimals)
{
    return FixedText(value, decimals, UserSeparator());
}

QString FixedText(double value, int decimals, QChar separator)
{
    return WithSeparator(QString::asprintf("%.*f", decimals, value), separator);
}

QString UserGeneralText(double value, int precision)
{
    // 15 digits go to trv::FloatToStr; only other precisions use GeneralText.
    if (precision == 15)
        return trv::FloatToStr(value);
    return GeneralText(value, precision, UserSeparator());
}

QString DotGeneralText(double value, int precision)
{
    if (precision == 15)
        return trv::FloatToStr(value, QChar('.'));
    return GeneralText(value, precision, '.');
}

QString DotFixedExactText(float value, int decimals)
{
    // Adds one decimal at a time until the text parses back to the same float. NaN equals nothing,
    // so it runs through the loop and gets the plain text below.
    for (int d = decimals; d <= 60; ++d) {
        const QString text = QString::asprintf("%.*f", d, double(value));
        float back = 0;
        if (TryDotTextToFloat(text, back) && back == value)
            return text;
    }
    return QString::asprintf("%.*f", decimals, double(value));
}

QString UserFixedExactText(float value, int decimals)
{
    return FixedExactText(value, decimals, UserSeparator());
}

QString FixedExactText(float value, int decimals, QChar separator)
{
    return WithSeparator(DotFixedExactText(value, decimals), separator);
}

bool TryDotTextToFloat(QStringView text, float& value)
{
    return trv::TryStrToFloat(text.toString(), value, QChar('.'));
}

bool TryUserTextToFloat(const QString& text, float& value)
{
    return trv::TryStrToFloat(text, value);
}

bool TryTextToFloat(const QString& text, float& value, QChar separator)
{
    return trv::TryStrToFloat(text, value, separator);
}

double TextToFloat(const QString& text, QChar separator)
{
    double value = 0;
    if (!trv::TryStrToFloat(text, value, separator))
        throw trv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace idl
