/*
 * Converts a selection of months to and from comma-separated text and a 12-bit mask, words it for
 * display, and holds the registry of month names and lengths. Month numbers run from 1 to 12 and
 * are shifted down by one where a bit or a vector position is needed. The registry is a static
 * list that FAll builds on first use, and the lookups return pointers into it.
 */
#include "trvMonthsType.h"

#include "trvConst.h"
#include "trvSysUtils.h"

#include <QStringList>

namespace trv {

int32_t TMonthsSpecHelper::CountSelected(const TMonthsSpec& Months)
{
    int32_t count = 0;
    for (bool selected : Months.Selected)
        count += selected ? 1 : 0;
    return count;
}

TMonthsSpec TMonthsSpecHelper::Clone(const TMonthsSpec& Months)
{
    return Months;
}

void TMonthsSpecHelper::Clone(const TMonthsSpec& Months, TMonthsSpec& Result)
{
    Result = Months;
}

bool TMonthsSpecHelper::Equals(const TMonthsSpec& Months1, const TMonthsSpec& Months2)
{
    return Months1 == Months2;
}

TIntegerArray TMonthsSpecHelper::GetSelectedMonthIndexes(const TMonthsSpec& Months)
{
    TIntegerArray result;
    for (int month = 1; month <= 12; ++month)
        if (Months[month])
            result.push_back(month);
    return result;
}

QString TMonthsSpecHelper::SerializeToString(const TMonthsSpec& Months)
{
    QStringList pieces;
    for (int month : GetSelectedMonthIndexes(Months))
        pieces.append(QString::number(month));
    return pieces.join(QLatin1Char(','));
}

uint32_t TMonthsSpecHelper::SerializeToBinary(const TMonthsSpec& Months)
{
    uint32_t bits = 0;
    // January and March give 1 | 4 = 5; December alone gives 1 << 11 = 2048.
    for (int month = 1; month <= 12; ++month)
        if (Months[month])
            bits |= uint32_t(1) << (month - 1);
    return bits;
}

TMonthsSpec TMonthsSpecHelper::DeSerialize(const QString& Value)
{
    TMonthsSpec result = mtuEmpty;
    for (const QString& piece : Value.split(QLatin1Char(','))) {
        int32_t month = 0;
        if (!TryStrToInt(piece, month))
            continue;
        // Tested before the indexing, as result[13] would throw. "3,x,13,3" thus selects March
        // alone, and the repeated 3 just sets the same flag again.
        if (month >= 1 && month <= 12)
            result[month] = true;
    }
    return result;
}

TMonthsSpec TMonthsSpecHelper::DeSerialize(uint32_t Value)
{
    TMonthsSpec result = mtuEmpty;
    // Bits 12 and above are ignored: 4101 (4096 + 5) reads the same as 5, January and March.
    for (int month = 1; month <= 12; ++month)
        result[month] = (Value & (uint32_t(1) << (month - 1))) != 0;
    return result;
}

QString TMonthsSpecHelper::ToString(const TMonthsSpec& Months, TMonthsSpecToStringOptions Options)
{
    // Without soBasic a full selection is spelled out month by month and an empty one gives the
    // empty text.
    if (Options.Contains(soBasic)) {
        if (Months == mtuAll)
            return QStringLiteral("All");
        if (Months == mtuEmpty)
            return QStringLiteral("None");
    }
    const QString separator = Options.Contains(soCommas) ? QStringLiteral(", ") : QStringLiteral(" ");
    QString text;
    bool first = true;
    for (int month = 1; month <= 12; ++month) {
        if (!Months[month])
            continue;
        if (!first)
            text += separator;
        first = false;
        const TMonthInfo* info = TMonthInfoTypes::GetIndexed(month);
        text += Options.Contains(soShortNames) ? info->ShortName() : info->FullName();
    }
    return text;
}

// The four texts share one type, so swapped arguments still compile; their order here is not that
// of the fields.
TMonthInfo::TMonthInfo(const QString& FullName, const QString& ShortName, const QString& SystemShortName,
                       const QString& Extension, int32_t Index, int32_t Days)
    : FSystemShortName(SystemShortName), FExtension(Extension), FShortName(ShortName), FFullName(FullName),
      FIndex(Index), FDays(Days)
{}

const TMonthInfoArray& TMonthInfoTypes::FAll()
{
    // Built once, thread-safely, on first use; kept for the life of the process.
    static const std::vector<TMonthInfo> months = [] {
        std::vector<TMonthInfo> built;
        // The label and length tables are read at 1 to 12, while each entry lands at position
        // month - 1.
        for (int32_t month = 1; month <= 12; ++month) {
            const QString shortName = QString::fromLatin1(ShortMonthLabel[month]);
            const QString systemShortName = LowerCase(shortName);
            built.emplace_back(QString::fromLatin1(MonthLabel[month]), shortName, systemShortName,
                               QStringLiteral(".") + systemShortName, month, MonthLength[month]);
        }
        return built;
    }();
    // Pointers are taken only once months is complete, because a growing vector moves its
    // elements. It is not changed afterwards, so they stay valid.
    static const TMonthInfoArray all = [] {
        TMonthInfoArray pointers;
        for (const TMonthInfo& info : months)
            pointers.push_back(&info);
        return pointers;
    }();
    return all;
}

const TMonthInfo* TMonthInfoTypes::GetIndexed(int32_t Index)
{
    // Tested before the lookup, as the vector's operator[] does not check its index.
    if (Index < 1 || Index > 12)
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FAll()[Index - 1];
}

TMonthInfoArray TMonthInfoTypes::GetMonthInfoForSpec(const TMonthsSpec& Spec)
{
    TMonthInfoArray result;
    for (int month = 1; month <= 12; ++month)
        if (Spec[month])
            result.push_back(FAll()[month - 1]);
    return result;
}

QString TMonthType::ToString() const
{
    // soCommas is not given, so the full names are separated by single blanks.
    return TMonthsSpecHelper::ToString(Month, {soBasic});
}

} // namespace trv
