/*
 * Converts between calendar dates, text and a day count held as a double: whole days since kEpoch,
 * plus the time of day as a fraction. Both text parsers end in TryEncodeDate, which decides
 * whether a date exists. The Try functions report bad input by returning false and leave their
 * output argument untouched, while their counterparts throw.
 */
#include "trvDateTime.h"

#include "trvFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace trv {

namespace {

const QDate kEpoch(1899, 12, 30);

// The order of day, month and year in a short date format such as
// "dd/mm/yyyy" or "MM/DD/YYYY".
QString FieldOrder(const QString& format)
{
    QString order;
    for (const QChar c : format) {
        const QChar f = c.toLower();
        if ((f == QLatin1Char('d') || f == QLatin1Char('m') || f == QLatin1Char('y')) && !order.contains(f))
            order += f;
    }
    // A format lacking one of the three letters falls back to day first, so callers can index
    // three positions.
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

// Places a one or two digit year between 49 years before and 50 years after the current one. In
// 2024, 74 stays 2074, but 75 gives 2075, which is past the limit and becomes 1975. Three or more
// digits are taken literally.
int WindowYear(int year, qsizetype digits)
{
    if (digits > 2)
        return year;
    const int thisYear = QDate::currentDate().year();
    int full = thisYear / 100 * 100 + year;
    if (full > thisYear + 50)
        full -= 100;
    else if (full <= thisYear - 50)
        full += 100;
    return full;
}

} // namespace

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date)
{
    if (Year < 1 || Year > 9999 || !QDate::isValid(Year, Month, Day))
        return false;
    Date = double(kEpoch.daysTo(QDate(Year, Month, Day)));
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime date = 0;
    if (!TryEncodeDate(Year, Month, Day, date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return date;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day)
{
    // Rounding down, not towards zero, keeps the fraction counting forward before the epoch too:
    // -0.25 is 18:00 on 29 December 1899, day -1 plus 0.75.
    const QDate date = kEpoch.addDays(qint64(std::floor(Date)));
    Year = date.year();
    Month = date.month();
    Day = date.day();
}

QDateTime DateTimeToQDateTime(TDateTime Value)
{
    const double day = std::floor(Value);
    // Rounding to whole milliseconds absorbs the error of the binary fraction, which truncation
    // could turn into a millisecond too few.
    const qint64 msecs = qint64(std::llround((Value - day) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(day)), QTime(0, 0)).addMSecs(msecs);
}

TDateTime QDateTimeToDateTime(const QDateTime& Value)
{
    return double(kEpoch.daysTo(Value.date())) + Value.time().msecsSinceStartOfDay() / 86400000.0;
}

bool TryStrToDateTime(const QString& Text, const TFormatSettings& Settings, TDateTime& Value)
{
    const QString ds = QRegularExpression::escape(QString(Settings.DateSeparator));
    const QString ts = QRegularExpression::escape(QString(Settings.TimeSeparator));
    // The separators are escaped, so a dot matches only a dot. The time is optional, but needs
    // hour and minute once present; seconds may be left out.
    const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})%1(\\d{1,4})%1(\\d{1,4})"
                                                    "(?:\\s+(\\d{1,2})%2(\\d{1,2})(?:%2(\\d{1,2}))?)?\\s*$")
                                         .arg(ds, ts));
    const QRegularExpressionMatch match = pattern.match(Text);
    if (!match.hasMatch())
        return false;
    const QString order = FieldOrder(Settings.ShortDateFormat);
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString field = match.captured(i + 1);
        const int number = field.toInt();
        if (order[i] == QLatin1Char('d'))
            day = number;
        else if (order[i] == QLatin1Char('m'))
            month = number;
        else
            year = WindowYear(number, field.size());
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    if (match.hasCaptured(4)) {
        const int hour = match.captured(4).toInt();
        const int minute = match.captured(5).toInt();
        const int second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
        if (!QTime::isValid(hour, minute, second))
            return false;
        // For 18:00:00 this adds 64800 / 86400 = 0.75.
        date += (hour * 3600 + minute * 60 + second) / 86400.0;
    }
    Value = date;
    return true;
}

TDateTime StrToDateTime(const QString& Text, const TFormatSettings& Settings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(Text, Settings, value))
        throw EConvertError(QStringLiteral("'") + Text + QStringLiteral("' is not a valid date and time"));
    return value;
}

// Accepts exactly 20240229 or 2024-02-29, told apart by length alone; surrounding spaces count
// towards it. A well-formed but impossible date such as 20230229 throws from EncodeDate.
TDateTime YYYYMMDDToDate(const QString& Text)
{
    QString year, month, day;
    if (Text.size() == 8) {
        year = Text.mid(0, 4);
        month = Text.mid(4, 2);
        day = Text.mid(6, 2);
    } else if (Text.size() == 10) {
        if (Text[4] != QLatin1Char('-') || Text[7] != QLatin1Char('-'))
            throw Exception(QStringLiteral("Invalid YYYY-MM-DD format"));
        year = Text.mid(0, 4);
        month = Text.mid(5, 2);
        day = Text.mid(8, 2);
    } else {
        throw Exception(QStringLiteral("Invalid YYYYMMDD string length"));
    }
    return EncodeDate(StrToInt(year), StrToInt(month), StrToInt(day));
}

bool TryYYYYMMDDToDate(const QString& Text, TDateTime& Date)
{
    try {
        Date = YYYYMMDDToDate(Text);
        return true;
    } catch (...) {
        return false;
    }
}

TFormatSettings TDateTimeHelper::GetInvariantFormatSettings()
{
    TFormatSettings settings = FormatSettings();
    // Changes a local copy only. The capitals in the date format work because FieldOrder
    // lowercases each letter.
    settings.DateSeparator = QLatin1Char('/');
    settings.TimeSeparator = QLatin1Char(':');
    settings.ShortDateFormat = QStringLiteral("MM/DD/YYYY");
    settings.LongTimeFormat = QStringLiteral("HH:MM:SS");
    return settings;
}

// Month comes first: 03/04/2024 is 4 March. Text that doesn't fit throws EConvertError.
TDateTime TDateTimeHelper::ParseInvariant(const QString& Str)
{
    return StrToDateTime(Str, GetInvariantFormatSettings());
}

} // namespace trv
