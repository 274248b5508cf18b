#pragma once

// Date access for a masked edit (a QLineEdit with an input mask): reads the
// edit's text as a date and writes dates into it, in the process's short date
// format, with year shortcuts and the day of the year.

#include "trvDateTime.h"

#include <QString>

#include <cstdint>

class QLineEdit;

namespace trw {

struct TDecodedDate
{
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
};

// Keeps no state of its own: the edit's text is the date.
class TMaskEditDateHelper
{
public:
    explicit TMaskEditDateHelper(QLineEdit& Edit) : FEdit(Edit) {}

    // The text read by the short date format; trv::Exception "\"<text>\" is
    // not a valid date string" for text that is not a date.
    static trv::TDateTime ConvertStringToDate(const QString& Date);
    // The date written in the short date format.
    static QString DateToString(trv::TDateTime Date);

    trv::TDateTime GetDate() const;
    TDecodedDate GetDecodedDate() const;
    // Day of the year in a 365-day calendar; fails for 29 February.
    int32_t GetJulian() const;
    bool IsValidDateString() const;
    void SetDate(trv::TDateTime Date);
    // EConvertError for an impossible date; the text stays.
    void SetDate(int Year, int Month, int Day);
    // Rewrites the text in the short date format.
    void SetDate(const QString& Date);
    void SetFirstDayOfTheYear(int Year);
    void SetLastDayOfTheYear(int Year);

private:
    QLineEdit& FEdit;
};

} // namespace trw
