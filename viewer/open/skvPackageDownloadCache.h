#pragma once

// Downloaded forecast packages kept in the per-user folder's "DownloadCache",
// named by country, forecast and service level, so that opening the same
// forecast again needs no download.

#include "trvType.h"

#include <QString>

namespace skv {

class TPackageDownloadCache
{
public:
    // CacheDir: "DownloadCache" of the per-user folder unless given; created
    // (with its parents) when missing.
    explicit TPackageDownloadCache(QString CacheDir = QString());

    const QString& CacheDir() const { return FCacheDir; }

    bool Exists(const QString& CountryCode, const QString& ForecastID, const QString& Level) const;
    // "_ci_<country>_<forecast>_<level>.cachedskpkg" in the cache folder, the
    // level as the service gives it (empty for none). The texts come from the
    // service: one that cannot stand in a file name raises sk::EUnsafeName.
    QString GetFileName(const QString& CountryCode, const QString& ForecastID, const QString& Level) const;
    // Writes the package under a temporary name and renames it into place,
    // so an interrupted write never leaves a file that passes for a whole
    // package. Raises EFCreateError naming the file and the reason.
    QString Save(const QString& CountryCode, const QString& ForecastID, const QString& Level,
                 const trv::TByteArray& Data) const;
    // Deletes one cached package (a file GetFileName gave) so that the next
    // open downloads it again. Raises EInOutError naming the file when it
    // stays, and EArgumentException for a file outside the cache folder.
    void Remove(const QString& FileName) const;
    // Deletes every "*.cachedskpkg". Files that cannot be deleted stay, and
    // then EInOutError names each with the reason once all were tried.
    void Clear() const;

private:
    QString FCacheDir;
};

} // namespace skv
