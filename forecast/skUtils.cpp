/*
 * Stateless helpers that test grid values, convert publication dates between text and a day count,
 * and quote reply values for error texts.
 */
#include "skUtils.h"

#include "trvDateTime.h"
#include "trvSysUtils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace sk {

namespace {} // namespace

bool IsNODATA(float Value)
{
    // NaN compares false with every number, so the threshold alone would miss it; -9990 itself
    // counts as no data.
    return std::isnan(Value) || Value <= -9990.0f;
}

double StrToPubDate(const QString& Str)
{
    if (trv::SameText(Str, QStringLiteral("now")))
        return trv::QDateTimeToDateTime(QDateTime::currentDateTime());
    try {
        return trv::YYYYMMDDToDate(Str);
    } catch (...) {
        // Whatever the conversion threw, callers see this one text.
        throw trv::Exception(QStringLiteral("PubDate string contains invalid characters"));
    }
}

QString PubDateToStr(double Date)
{
    int year = 0, month = 0, day = 0;
    trv::DecodeDate(Date, year, month, day);
    return QString::asprintf("%.4d%.2d%.2d", year, month, day);
}

QString QuotedReplyValue(const QString& Value)
{
    constexpr int Shown = 32;
    return QLatin1Char('"') + (Value.size() > Shown ? Value.left(Shown) + QStringLiteral("...") : Value) +
           QLatin1Char('"');
}

} // namespace sk
