#include "skUtils.h"

#include "trvSysUtils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace sk {

namespace {

const QDate DateZero(1899, 12, 30);

double CurrentDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(DateZero.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

bool IsNODATA(float Value)
{
    return std::isnan(Value) || Value <= -9990.0f;
}

double StrToPubDate(const QString& Str)
{
    if (trv::SameText(Str, QStringLiteral("now")))
        return CurrentDateTime();
    try {
        return DateTextToDate(Str);
    } catch (...) {
        throw trv::Exception(QStringLiteral("PubDate string contains invalid characters"));
    }
}

double DateTextToDate(const QString& Text)
{
    int32_t y = 0, m = 0, d = 0;
    if (Text.length() == 8) {
        y = trv::StrToInt(Text.mid(0, 4));
        m = trv::StrToInt(Text.mid(4, 2));
        d = trv::StrToInt(Text.mid(6, 2));
    } else if (Text.length() == 10) {
        if (Text[4] != QLatin1Char('-') || Text[7] != QLatin1Char('-'))
            throw trv::Exception(QStringLiteral("Invalid YYYY-MM-DD format"));
        y = trv::StrToInt(Text.mid(0, 4));
        m = trv::StrToInt(Text.mid(5, 2));
        d = trv::StrToInt(Text.mid(8, 2));
    } else {
        throw trv::Exception(QStringLiteral("Invalid YYYYMMDD string length"));
    }
    if (!QDate::isValid(y, m, d))
        throw trv::EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(DateZero.daysTo(QDate(y, m, d)));
}

QString PubDateToStr(double Date)
{
    const QDate d = DateZero.addDays(qint64(std::trunc(Date)));
    return QString::asprintf("%.4d%.2d%.2d", d.year(), d.month(), d.day());
}

} // namespace sk
