/*
 * Does the calendar arithmetic of forecast issues and turns their names into text and back. Three
 * issues make up a month, so stepping an issue carries from E into M and from M into Y. The steps
 * work on copies and leave the object they are called on unchanged.
 */
#include "skForecastID.h"

#include "trvSysUtils.h"

#include <QDate>
#include <QLocale>

namespace sk {

TMonthIndex TMonthIndex::AddMonth() const
{
    return AddMonths(1);
}

TMonthIndex TMonthIndex::AddMonths(int32_t N) const
{
    // At most one of the two loops runs, and neither for 0. From 2013-11, N = 3 goes through 12,
    // then 1 of 2014, to 2014-02. From 2013-02, N = -3 ends at 2012-11. M has to start within 1 to
    // 12.
    TMonthIndex r = *this;
    for (int32_t i = 0; i < N; ++i) {
        if (++r.M > 12) {
            r.M = 1;
            ++r.Y;
        }
    }
    for (int32_t i = 0; i > N; --i) {
        if (--r.M < 1) {
            r.M = 12;
            --r.Y;
        }
    }
    return r;
}

TForecastID TForecastID::Create(int32_t E, int32_t Y, int32_t M)
{
    TForecastID id;
    id.E = E;
    id.Y = Y;
    id.M = M;
    id.IsCLM = false;
    return id;
}

QString TForecastID::ToString(TForecastIDToStringType Kind) const
{
    switch (Kind) {
    case fsID:
        // The month is padded to two digits and the year to four, as in "E1.201305", which
        // StrToForecastID reads back.
        return QString::asprintf("E%d.%.4d%.2d", E, Y, M);
    case fsTitle: {
        // The month's short name as the user's locale writes it.
        if (!QDate::isValid(2000, M, 1))
            throw trv::EConvertError(QStringLiteral("Invalid argument to date encode"));
        // Year 2000 and day 1 only carry the month into the formatter; the title takes its year
        // from Y.
        const QString month = QLocale::system().toString(QDate(2000, M, 1), QStringLiteral("MMM"));
        return QString::asprintf("E%d %s %.4d", E, qUtf8Printable(month), Y);
    }
    }
    throw trv::EInvalidOperation(QStringLiteral("Unsupported ForecastIDStringType"));
}

TMonthIndex TForecastID::FirstDataMonth() const
{
    // Data starts the month after the issue: an issue of 2013-12 gives 2014-01.
    return TMonthIndex{Y, M}.AddMonth();
}

TForecastID TForecastID::Next() const
{
    TForecastID r = *this;
    if (r.E + 1 <= 3) {
        ++r.E;
        return r;
    }
    // After issue 3 comes issue 1 of the next month: E3.201312 becomes E1.201401.
    r.E = 1;
    if (++r.M > 12) {
        r.M = 1;
        ++r.Y;
    }
    return r;
}

TForecastID TForecastID::Prev() const
{
    TForecastID r = *this;
    if (r.E - 1 >= 1) {
        --r.E;
        return r;
    }
    // The reverse carry: E1.201401 becomes E3.201312.
    r.E = 3;
    if (--r.M < 1) {
        r.M = 12;
        --r.Y;
    }
    return r;
}

TForecastID StrToForecastID(const QString& Str)
{
    if (trv::SameText(Str, QStringLiteral("clm"))) {
        TForecastID id;
        id.IsCLM = true;
        return id;
    }
    QString s = Str;
    // Dropping the dot turns "E1.201305" into "E1201305", so both forms share the fixed offsets
    // used below.
    if (s.length() == 9 && s[2] == QLatin1Char('.'))
        s.remove(2, 1);
    if (s.length() != 8)
        throw trv::EArgumentException(QStringLiteral("Str is invalid length"));
    // Unlike "clm", the letter E is taken in upper case only.
    if (s[0] != QLatin1Char('E'))
        throw trv::EArgumentException(QStringLiteral("Invalid forecast string"));
    return TForecastID::Create(trv::StrToInt(s.mid(1, 1)), trv::StrToInt(s.mid(2, 4)),
                               trv::StrToInt(s.mid(6, 2)));
}

bool TryStrToForecastID(const QString& Str, TForecastID& ID)
{
    try {
        // The assignment happens only after a successful read, so ID keeps its value when the text
        // is refused.
        ID = StrToForecastID(Str);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace sk
