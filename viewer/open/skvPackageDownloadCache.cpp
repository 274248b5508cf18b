/*
 * Maps a country, forecast and service level to one file in a cache folder and stores, finds and
 * deletes packages there. GetFileName does the mapping for both Exists and Save, so a package is
 * looked up under the name it was saved with. No index is kept: the files in the folder are the
 * only record.
 */
#include "skvPackageDownloadCache.h"

#include "skSafePath.h"
#include "skvAppConfig.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvSafePath.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFileInfo>

namespace skv {

TPackageDownloadCache::TPackageDownloadCache(QString CacheDir)
    : FCacheDir(CacheDir.isEmpty() ? TAppConfig::ForcePrivateDir() + QStringLiteral("/DownloadCache")
                                   : std::move(CacheDir))
{
    // Made at construction, since Save does not create the folder itself.
    trv::MakeFolder(FCacheDir);
}

bool TPackageDownloadCache::Exists(const QString& CountryCode, const QString& ForecastID,
                                   const QString& Level) const
{
    // A folder of that name does not count as a cached package. Like Save, this raises for texts
    // GetFileName refuses.
    return QFileInfo(GetFileName(CountryCode, ForecastID, Level)).isFile();
}

QString TPackageDownloadCache::GetFileName(const QString& CountryCode, const QString& ForecastID,
                                           const QString& Level) const
{
    sk::CheckNameElement(CountryCode, QStringLiteral("Country code"));
    sk::CheckNameElement(ForecastID, QStringLiteral("Forecast identifier"));
    // Only the level may be empty, and its separator stays: "NO", "F1" and no level give
    // "_ci_NO_F1_.cachedskpkg".
    if (!Level.isEmpty())
        sk::CheckNameElement(Level, QStringLiteral("Service level"));
    return sk::JoinInside(FCacheDir,
                          QStringLiteral("_ci_%1_%2_%3.cachedskpkg").arg(CountryCode, ForecastID, Level),
                          QStringLiteral("Cache file name"));
}

QString TPackageDownloadCache::Save(const QString& CountryCode, const QString& ForecastID,
                                    const QString& Level, const trv::TByteArray& Data) const
{
    const QString fileName = GetFileName(CountryCode, ForecastID, Level);
    trv::TFileReplacer file(fileName);
    file.Write(reinterpret_cast<const char*>(Data.data()), qint64(Data.size()));
    file.Commit();
    return fileName;
}

void TPackageDownloadCache::Remove(const QString& FileName) const
{
    // The path comes from the caller, so it is checked before anything is deleted.
    if (!trv::IsInsideFolder(FCacheDir, FileName))
        throw trv::EArgumentException(
            QStringLiteral("\"%1\" is not in the download cache \"%2\"").arg(FileName, FCacheDir));
    QFile file(FileName);
    // A file already gone counts as removed.
    if (file.exists() && !file.remove())
        throw trv::EInOutError(
            QStringLiteral("Cannot delete the cached package \"%1\": %2").arg(FileName, file.errorString()));
}

void TPackageDownloadCache::Clear() const
{
    const QDir dir(FCacheDir);
    if (!dir.exists())
        return;
    // Hidden files are listed too, as QDir would otherwise skip them. Other files in the folder
    // are left alone.
    const QStringList files =
        dir.entryList({QStringLiteral("*.cachedskpkg")}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList stay;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        // A failure is noted and the loop goes on, so one locked file does not keep the rest.
        if (!file.remove())
            stay << QStringLiteral("\"%1\" (%2)").arg(file.fileName(), file.errorString());
    }
    if (!stay.isEmpty())
        throw trv::EInOutError(
            QStringLiteral("Cannot delete the cached packages %1.").arg(stay.join(QStringLiteral(", "))));
}

} // namespace skv
