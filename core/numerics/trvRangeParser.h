#pragma once

// Range texts such as "1 - 5, 7, 10 - 12": ranges of integers, or of
// positions in a list of names, and the values they cover. A hyphen followed
// by a blank separates a range's ends; any other hyphen is a minus sign.

#include "trvType.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace trv {

struct TRange
{
    int32_t First = 0;
    int32_t Last = 0;

    // The number alone when First = Last, else "First - Last".
    QString ToString() const;
    friend bool operator==(const TRange&, const TRange&) = default;
};
using TRangeArray = std::vector<TRange>;

enum TRangeType
{
    rgtIndividual,
    rgtRange
};

class TRangeParser
{
public:
    // Failures: Exception "Syntax error" (an empty element, more than one
    // range separator, equal starts, overlapping ranges), "Syntax Error" (a
    // range that runs backwards), EConvertError for a part that is no integer.
    explicit TRangeParser(const QString& RangeString);
    // Parts are looked up in List (A to Z folded); the ranges hold positions.
    // A part missing from the list raises "Syntax error".
    TRangeParser(const QString& RangeString, const QStringList& List);

    int32_t Count() const { return static_cast<int32_t>(FRanges.size()); }
    TRangeArray ToArray() const { return FRanges; }
    // Every range's values in text order.
    TIntegerArray ToValuesArray() const;
    bool TryToValuesArray(TIntegerArray& Values) const;

    static TIntegerArray Parse(const QString& RangeString);
    // False on any failure; Values is cleared first.
    static bool TryParse(const QString& RangeString, TIntegerArray& Values);
    static bool TestRangeString(const QString& RangeString);

private:
    void ParseText(const QString& RangeString, const QStringList* List);

    TRangeArray FRanges;
};

} // namespace trv
