#pragma once

#include "trvEnumSet.h"
#include "trvType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace trv {

// A selection of calendar months, indexed 1 (January) to 12 (December).
struct TMonthsSpec
{
    std::array<bool, 12> Selected{};

    bool& operator[](int Month) { return Selected.at(Month - 1); }
    bool operator[](int Month) const { return Selected.at(Month - 1); }
    bool operator==(const TMonthsSpec&) const = default;
};

inline constexpr TMonthsSpec mtuAll{{true, true, true, true, true, true, true, true, true, true, true, true}};
inline constexpr TMonthsSpec mtuEmpty{};

enum TMonthsSpecToStringOption
{
    soCommas,
    soShortNames,
    soBasic
};
using TMonthsSpecToStringOptions = TEnumSet<TMonthsSpecToStringOption>;

class TMonthsSpecHelper
{
public:
    TMonthsSpecHelper() = delete;

    static int32_t CountSelected(const TMonthsSpec& Months);
    static TMonthsSpec Clone(const TMonthsSpec& Months);
    static void Clone(const TMonthsSpec& Months, TMonthsSpec& Result);
    static bool Equals(const TMonthsSpec& Months1, const TMonthsSpec& Months2);
    // The selected month numbers, ascending.
    static TIntegerArray GetSelectedMonthIndexes(const TMonthsSpec& Months);
    // "1,2,12"; the empty text for no month.
    static QString SerializeToString(const TMonthsSpec& Months);
    // Bit i - 1 set for each selected month i.
    static uint32_t SerializeToBinary(const TMonthsSpec& Months);
    // Pieces between commas that are whole numbers 1..12 select their month;
    // any other piece is skipped.
    static TMonthsSpec DeSerialize(const QString& Value);
    static TMonthsSpec DeSerialize(uint32_t Value);
    static QString ToString(const TMonthsSpec& Months, TMonthsSpecToStringOptions Options);
};

// One month of the registry.
class TMonthInfo
{
public:
    TMonthInfo(const QString& FullName, const QString& ShortName, const QString& SystemShortName,
               const QString& Extension, int32_t Index, int32_t Days);

    const QString& SystemShortName() const { return FSystemShortName; }
    const QString& Extension() const { return FExtension; }
    const QString& ShortName() const { return FShortName; }
    const QString& FullName() const { return FFullName; }
    int32_t Index() const { return FIndex; }
    int32_t Days() const { return FDays; }

private:
    QString FSystemShortName;
    QString FExtension;
    QString FShortName;
    QString FFullName;
    int32_t FIndex;
    int32_t FDays;
};

// Registry entries; not owning.
using TMonthInfoArray = std::vector<const TMonthInfo*>;

// The fixed registry of the twelve months, built once on first use and kept
// for the life of the process.
class TMonthInfoTypes
{
public:
    TMonthInfoTypes() = delete;

    // The month 1..12; any other index raises EArgumentOutOfRangeException.
    static const TMonthInfo* GetIndexed(int32_t Index);
    // The registry's months selected by Spec, in month order.
    static TMonthInfoArray GetMonthInfoForSpec(const TMonthsSpec& Spec);

    static const TMonthInfoArray& FAll();
    static const TMonthInfo* FJan() { return FAll()[0]; }
    static const TMonthInfo* FFeb() { return FAll()[1]; }
    static const TMonthInfo* FMar() { return FAll()[2]; }
    static const TMonthInfo* FApr() { return FAll()[3]; }
    static const TMonthInfo* FMay() { return FAll()[4]; }
    static const TMonthInfo* FJun() { return FAll()[5]; }
    static const TMonthInfo* FJul() { return FAll()[6]; }
    static const TMonthInfo* FAug() { return FAll()[7]; }
    static const TMonthInfo* FSep() { return FAll()[8]; }
    static const TMonthInfo* FOct() { return FAll()[9]; }
    static const TMonthInfo* FNov() { return FAll()[10]; }
    static const TMonthInfo* FDec() { return FAll()[11]; }
};

struct TMonthType
{
    TMonthsSpec Month;

    // The selection's text with soBasic: "All", "None" or the full names.
    QString ToString() const;
};

} // namespace trv
