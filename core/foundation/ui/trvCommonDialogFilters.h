#pragma once

// A list of file-type filters with the caller's numeric codes: builds the
// filter text of a file dialog ("Name|patterns|Name|patterns") and maps the
// chosen filter (numbered from 1) back to its code.

#include <QString>

#include <cstdint>
#include <vector>

namespace trv {

struct TFilterItem
{
    int32_t Code = 0;
    QString Name;
    QString Extensions; // patterns separated by ";"
    QString DefaultExt;

    // FileName with DefaultExt appended as stored (no "." is added) when it
    // has no extension.
    QString FormatFileName(const QString& FileName) const;
};

class TCommonDialogFilters
{
public:
    void Add(int32_t FilterCode, const QString& FilterName, const QString& FilterExtensions);
    void Add(int32_t FilterCode, const QString& FilterName, const QString& FilterExtensions,
             const QString& DefaultExt);
    // EArgumentOutOfRangeException outside 1 to the number of filters.
    TFilterItem GetFilter(int32_t FilterIndex) const;
    int32_t GetFilterCode(int32_t FilterIndex) const;
    QString GetFilterString() const;

private:
    std::vector<TFilterItem> FFilters;
};

} // namespace trv
