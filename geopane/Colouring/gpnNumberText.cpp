/*
 * Formats and reads numbers with a fixed "." or with the user's decimal separator.
 */
#include "gpnNumberText.h"

#include "trvSysUtils.h"

namespace gpn {

QString FormatPointFloat(const char* Format, double Value)
{
    // QString::asprintf does not follow the C locale: "." always.
    return QString::asprintf(Format, Value);
}

QString FormatUserFloat(const char* Format, double Value)
{
    QString text = QString::asprintf(Format, Value);
    const QChar separator = trv::FormatSettings().DecimalSeparator;
    // With a comma separator, 1.5 by "%.3f" becomes "1,500".
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

bool TryStrToFloatPointFirst(const QString& Text, double& Value)
{
    // The order matters: "1.234" is read as a fraction even where the user's format has another
    // decimal separator.
    return trv::TryStrToFloat(Text, Value, QLatin1Char('.')) || trv::TryStrToFloat(Text, Value);
}

double StrToFloatPointFirst(const QString& Text)
{
    double value = 0;
    if (trv::TryStrToFloat(Text, value, QLatin1Char('.')))
        return value;
    return trv::StrToFloat(Text);
}

} // namespace gpn
