/*
 * Finds an entry's index in an open libzip archive by trying the name with backslashes, then with
 * forward slashes, because libzip compares separators literally.
 */
#include "trvZipUtils.h"

#include <zip.h>

namespace trv {

namespace {

int32_t Locate(zip* archive, const QString& name)
{
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    // An index above INT32_MAX counts as not found instead of wrapping.
    return index < 0 || index > INT32_MAX ? -1 : int32_t(index);
}

} // namespace

int32_t ZipFileIndexOf(zip* ZipFile, const QString& FileName)
{
    if (!ZipFile)
        return -1;
    QString backslashed = FileName;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int32_t index = Locate(ZipFile, backslashed);
    if (index >= 0)
        return index;
    QString slashed = FileName;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Locate(ZipFile, slashed);
}

} // namespace trv
