/*
 * Looks up month names by number, in a chosen letter case, and finds the number for a short name.
 */
#include "trvConst.h"

#include "trvSysUtils.h"

namespace trv {

namespace {

QString InCase(const char* Label, TTextCase TextCase)
{
    const QString text = QString::fromLatin1(Label);
    switch (TextCase) {
    case tcLower:
        return LowerCase(text);
    case tsUpper:
        return UpperCase(text);
    // The tables already hold this form.
    case tcSentence:
        break;
    }
    return text;
}

} // namespace

QString GetMonthLabel(TMonth Month, TTextCase TextCase)
{
    // The at call throws std::out_of_range for an index past 12.
    return InCase(MonthLabel.at(Month), TextCase);
}

QString GetShortMonthLabel(TMonth Month, TTextCase TextCase)
{
    return InCase(ShortMonthLabel.at(Month), TextCase);
}

int32_t IndexOfShortMonth(const QString& Text)
{
    // Starts at 1 so that an empty text doesn't match the unused entry 0.
    for (int32_t month = 1; month <= 12; ++month)
        if (SameText(Text, QString::fromLatin1(ShortMonthLabel[month])))
            return month;
    return -1;
}

} // namespace trv
