/*
 * Converts between the text of a line edit and a date, in both directions by the short date
 * format. The setters all end in the SetDate overload that takes a TDateTime, which formats with
 * DateToString and replaces the text. Nothing is cached, so each getter parses the text again.
 */
#include "trvMaskEditHelper.h"

#include "trvDateUtils.h"
#include "trvSysUtils.h"

#include <QLineEdit>

#include <cmath>

namespace trw {

trv::TDateTime TMaskEditDateHelper::ConvertStringToDate(const QString& Date)
{
    trv::TDateTime Value = 0;
    // A date only: a time of day makes it another kind of text.
    if (!trv::TryStrToDateTime(Date, trv::FormatSettings(), Value) || Value != std::floor(Value))
        throw trv::Exception(QLatin1Char('"') + Date + QStringLiteral("\" is not a valid date string"));
    return Value;
}

QString TMaskEditDateHelper::DateToString(trv::TDateTime Date)
{
    int Year = 0, Month = 0, Day = 0;
    trv::DecodeDate(Date, Year, Month, Day);
    const trv::TFormatSettings& Settings = trv::FormatSettings();
    const QString& Format = Settings.ShortDateFormat;
    QString Result;
    // Takes the format one run of equal letters at a time, ignoring case. With dd/mm/yyyy, 5 March
    // 2024 becomes 05, separator, 03, separator, 2024.
    for (qsizetype i = 0; i < Format.size();) {
        const QChar Letter = trv::LoCase(Format[i]);
        qsizetype Run = 1;
        while (i + Run < Format.size() && trv::LoCase(Format[i + Run]) == Letter)
            ++Run;
        // One d or m gives the number unpadded, two or more pad it to two digits. One or two y
        // give 07 for 2007, three or more give 2007. Other characters are copied as they stand.
        if (Letter == QLatin1Char('d'))
            Result += QString::number(Day).rightJustified(Run >= 2 ? 2 : 1, QLatin1Char('0'));
        else if (Letter == QLatin1Char('m'))
            Result += QString::number(Month).rightJustified(Run >= 2 ? 2 : 1, QLatin1Char('0'));
        else if (Letter == QLatin1Char('y'))
            Result += Run <= 2 ? QString::number(Year % 100).rightJustified(2, QLatin1Char('0'))
                               : QString::number(Year).rightJustified(4, QLatin1Char('0'));
        else if (Letter == QLatin1Char('/'))
            Result += QString(Run, Settings.DateSeparator);
        else
            Result += Format.mid(i, Run);
        i += Run;
    }
    return Result;
}

trv::TDateTime TMaskEditDateHelper::GetDate() const
{
    return ConvertStringToDate(FEdit.text());
}

TDecodedDate TMaskEditDateHelper::GetDecodedDate() const
{
    int Year = 0, Month = 0, Day = 0;
    trv::DecodeDate(GetDate(), Year, Month, Day);
    return TDecodedDate{static_cast<uint16_t>(Year), static_cast<uint16_t>(Month),
                        static_cast<uint16_t>(Day)};
}

int32_t TMaskEditDateHelper::GetJulian() const
{
    return trv::MaskEditToJulian(FEdit.text());
}

bool TMaskEditDateHelper::IsValidDateString() const
{
    try {
        // Only whether GetDate throws matters here; the parsed value is dropped.
        GetDate();
        return true;
    } catch (const trv::Exception&) {
        return false;
    }
}

void TMaskEditDateHelper::SetDate(trv::TDateTime Date)
{
    FEdit.setText(DateToString(Date));
}

void TMaskEditDateHelper::SetDate(int Year, int Month, int Day)
{
    SetDate(trv::EncodeDate(Year, Month, Day));
}

void TMaskEditDateHelper::SetDate(const QString& Date)
{
    // Parsing comes before writing, so text that is not a date throws and leaves the edit as it
    // was.
    SetDate(ConvertStringToDate(Date));
}

void TMaskEditDateHelper::SetFirstDayOfTheYear(int Year)
{
    SetDate(Year, 1, 1);
}

void TMaskEditDateHelper::SetLastDayOfTheYear(int Year)
{
    SetDate(Year, 12, 31);
}

} // namespace trw
