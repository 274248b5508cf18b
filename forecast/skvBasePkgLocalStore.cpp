#include "skvBasePkgLocalStore.h"

#include "skSafePath.h"
#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace sk {

Q_LOGGING_CATEGORY(lcBaseStore, "skykit.basestore")

namespace {

const QString InfoName = QStringLiteral("Info.xml");

// The member's name as a path relative to the country folder, or the empty
// text when it must not be extracted (absolute, drive letter, "..").
QString SafeRelativeName(QString Name)
{
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Name.startsWith(QLatin1Char('/')))
        return {};
    if (Name.length() >= 2 && Name[1] == QLatin1Char(':'))
        return {};
    QStringList parts;
    for (const QString& part : Name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts.append(part);
    }
    for (const QString& part : parts) {
        for (const QChar c : part) {
            if (c.unicode() < 32)
                return {};
        }
    }
    return parts.join(QLatin1Char('/'));
}

bool IsSymbolicLink(zip_t* Zip, zip_uint64_t Index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(Zip, Index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Copies one member to Target, counting against the size budget.
void ExtractMember(zip_t* Zip, zip_uint64_t Index, const QString& Target, int64_t& Budget, int64_t Cap)
{
    zip_file_t* file = zip_fopen_index(Zip, Index, 0);
    if (!file)
        throw trv::Exception(QStringLiteral("Cannot read the archive member %1: %2")
                                 .arg(Target, QString::fromUtf8(zip_strerror(Zip))));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> member(file, zip_fclose);
    trv::TFileReplacer out(Target);
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0)
            throw trv::Exception(QStringLiteral("The archive member %1 is damaged").arg(Target));
        if (got == 0)
            break;
        Budget -= got;
        if (Budget < 0)
            throw trv::Exception(
                QStringLiteral("The base data is larger than %1 bytes; extraction stopped").arg(Cap));
        out.Write(buffer, got);
    }
    out.Commit();
}

} // namespace

TBasePkgLocalStore::TBasePkgLocalStore(const QString& Path) : FPath(Path)
{
    if (Path.isEmpty())
        throw trv::EArgumentException(QStringLiteral("Path"));
    if (!QDir().mkpath(Path))
        throw trv::EInOutError(QStringLiteral("Cannot create the folder %1").arg(Path));
}

QString TBasePkgLocalStore::GetPath(const QString& CountryCode) const
{
    return JoinInside(FPath, CountryCode, QStringLiteral("Country code"));
}

bool TBasePkgLocalStore::HasData(const QString& CountryCode) const
{
    const QString folder = GetPath(CountryCode);
    return QFileInfo(folder).isDir() && QFileInfo(QDir(folder).filePath(InfoName)).isFile();
}

std::unique_ptr<TBasePkgInfo> TBasePkgLocalStore::GetInfo(const QString& CountryCode) const
{
    if (!HasData(CountryCode))
        throw trv::Exception(QStringLiteral("No data available"));
    QFile f(QDir(GetPath(CountryCode)).filePath(InfoName));
    if (!f.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(f.fileName(), f.errorString()));
    auto info = std::make_unique<TBasePkgInfo>();
    info->Parse(QString::fromUtf8(f.readAll()), f.fileName());
    return info;
}

std::unique_ptr<TBasePkg> TBasePkgLocalStore::Open(const QString& CountryCode) const
{
    return std::make_unique<TBasePkg>(GetPath(CountryCode));
}

void TBasePkgLocalStore::AddData(const QString& CountryCode, zip_t* ZipFile) const
{
    if (!ZipFile)
        throw trv::EArgumentNilException(QStringLiteral("ZipFile"));
    const QString folder = GetPath(CountryCode);
    if (!QDir().mkpath(folder))
        throw trv::EInOutError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // The members to write, the description (in any case of its name) kept
    // for last: until it is written the folder is not taken for complete data.
    std::vector<std::pair<zip_uint64_t, QString>> members;
    zip_int64_t infoIndex = -1;
    const zip_int64_t count = zip_get_num_entries(ZipFile, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(ZipFile, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        QString relative = SafeRelativeName(name);
        if (relative.isEmpty() || IsSymbolicLink(ZipFile, zip_uint64_t(i))) {
            qCWarning(lcBaseStore) << "Skipped archive member:" << name;
            continue;
        }
        const bool isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (isFolder)
            relative += QLatin1Char('/');
        if (trv::SameText(relative, InfoName))
            infoIndex = i;
        else
            members.emplace_back(zip_uint64_t(i), relative);
    }

    // The stored description goes only when a new one comes: an archive
    // without one leaves the country its data.
    const QString infoPath = QDir(folder).filePath(InfoName);
    if (infoIndex >= 0 && QFileInfo(infoPath).isFile() && !QFile::remove(infoPath))
        throw trv::EInOutError(QStringLiteral("Cannot replace %1").arg(infoPath));

    int64_t budget = MaxExtractSize();
    auto extract = [&](zip_uint64_t index, const QString& relative) {
        const QString target = QDir(folder).filePath(relative);
        if (!IsInsideFolder(folder, target)) {
            qCWarning(lcBaseStore) << "Skipped archive member outside the folder:" << relative;
            return;
        }
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            return;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent) || !IsInsideFolder(folder, target))
            throw trv::EInOutError(QStringLiteral("Cannot create the folder %1").arg(parent));
        ExtractMember(ZipFile, index, target, budget, MaxExtractSize());
    };

    for (const auto& [index, relative] : members)
        extract(index, relative);
    if (infoIndex >= 0)
        extract(zip_uint64_t(infoIndex), InfoName);
}

void TBasePkgLocalStore::Clear() const
{
    const QDir store(FPath);
    QStringList stay;
    for (const QFileInfo& sub :
         store.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        // A link is never followed: what it points at is not the store's.
        if (sub.isSymLink())
            continue;
        const QDir dir(sub.absoluteFilePath());
        bool holdsInfo = false;
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (trv::SameText(file, QStringLiteral("info.xml")))
                holdsInfo = true;
        }
        if (!holdsInfo)
            continue;
        QDir target(sub.absoluteFilePath());
        if (!target.removeRecursively())
            stay << QStringLiteral("\"%1\"").arg(sub.absoluteFilePath());
    }
    if (!stay.isEmpty())
        throw trv::EInOutError(QStringLiteral("Cannot delete the base data folders %1: not every entry could "
                                              "be removed.")
                                   .arg(stay.join(QStringLiteral(", "))));
}

} // namespace sk
