/*
 * Collects file type filters in the order they are added and serves them back by their position,
 * counted from 1. That order ties the parts together: the filter text lists the entries in it, and
 * a chosen position is looked up in it.
 */
#include "trvCommonDialogFilters.h"

#include "trvList.h"
#include "trvSysUtils.h"

namespace trv {

QString TFilterItem::FormatFileName(const QString& FileName) const
{
    // With the default ".txt", "report" becomes "report.txt" while "report.csv" stays as it is.
    return ExtractFileExt(FileName).isEmpty() ? FileName + DefaultExt : FileName;
}

void TCommonDialogFilters::Add(int32_t FilterCode, const QString& FilterName, const QString& FilterExtensions)
{
    Add(FilterCode, FilterName, FilterExtensions, QString());
}

void TCommonDialogFilters::Add(int32_t FilterCode, const QString& FilterName, const QString& FilterExtensions,
                               const QString& DefaultExt)
{
    FFilters.push_back(TFilterItem{FilterCode, FilterName, FilterExtensions, DefaultExt});
}

TFilterItem TCommonDialogFilters::GetFilter(int32_t FilterIndex) const
{
    // With three filters, position 3 reads element 2, while 0 and 4 raise.
    if (FilterIndex < 1 || FilterIndex > int32_t(FFilters.size()))
        RaiseListIndexError();
    return FFilters[std::size_t(FilterIndex - 1)];
}

int32_t TCommonDialogFilters::GetFilterCode(int32_t FilterIndex) const
{
    return GetFilter(FilterIndex).Code;
}

QString TCommonDialogFilters::GetFilterString() const
{
    QStringList Parts;
    // "|" is the only separator, so a name or pattern must not contain it, or the pairs shift for
    // the reader of the text.
    for (const TFilterItem& Filter : FFilters)
        Parts << Filter.Name + QLatin1Char('|') + Filter.Extensions;
    return Parts.join(QLatin1Char('|'));
}

} // namespace trv
