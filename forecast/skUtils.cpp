#include "skUtils.h"

#include "trvDateTime.h"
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
        return trv::YYYYMMDDToDate(Str);
    } catch (...) {
        throw trv::Exception(QStringLiteral("PubDate string contains invalid characters"));
    }
}

QString PubDateToStr(double Date)
{
    const QDate d = DateZero.addDays(qint64(std::trunc(Date)));
    return QString::asprintf("%.4d%.2d%.2d", d.year(), d.month(), d.day());
}

} // namespace sk
