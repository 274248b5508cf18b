#include "skvBasePkgLocalStore.h"

#include "skSafePath.h"
#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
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

// Puts Target beside Source as another name of the same file: the file's
// bytes are not written again, and a save over Target leaves Source as it
// is. Where the file system has no such names, a copy through the save
// routine.
void LinkOrCopy(const QString& Source, const QString& Target)
{
    if (::link(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) == 0)
        return;
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(Source, in.errorString()));
    trv::TFileReplacer out(Target);
    char buffer[65536];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            throw trv::EReadError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(Source, in.errorString()));
        if (got == 0)
            break;
        out.Write(buffer, got);
    }
    out.Commit();
}

// Gives Staged every file and folder of Stored but the top description,
// so that files an archive no longer holds stay. Links are not the store's
// and are left out.
void LinkStoredFiles(const QString& Stored, const QString& Staged)
{
    if (!QFileInfo(Stored).isDir())
        return;
    const QDir from(Stored);
    QDirIterator it(Stored, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        const QString relative = from.relativeFilePath(entry.filePath());
        if (entry.isSymLink() || relative.startsWith(QLatin1String("../")))
            continue;
        const QString target = QDir(Staged).filePath(relative);
        if (entry.isDir())
            trv::MakeFolder(target);
        else if (entry.isFile() && !trv::SameText(relative, InfoName)) {
            trv::MakeFolder(QFileInfo(target).absolutePath());
            LinkOrCopy(entry.filePath(), target);
        }
    }
}

// Puts every folder of Staged on the disk, so that the names linked there
// are as lasting as the files written there before the folder takes the
// data's place.
void SyncFolders(const QString& Staged)
{
    QStringList folders{Staged};
    QDirIterator it(Staged, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    for (const QString& folder : folders) {
        const QString unsynced = trv::SyncFolderOf(QDir(folder).filePath(InfoName));
        if (!unsynced.isEmpty())
            throw trv::EInOutError(
                QStringLiteral("Cannot put the folder \"%1\" on the disk. %2").arg(folder, unsynced));
    }
}

// A set is whole once its description is there: it is written last.
bool IsWholeSet(const QString& Folder)
{
    return QFileInfo(Folder).isDir() && QFileInfo(QDir(Folder).filePath(InfoName)).isFile();
}

// Where names cannot be exchanged, a kill between the renames that put an
// update in place can leave the country's folder missing and the set in use
// before it, whole, under the third name: it goes back in its place.
void PutBackSetAside(const QString& Folder, const QString& Aside)
{
    const QFileInfo folder(Folder);
    if (folder.exists() || folder.isSymLink() || QFileInfo(Aside).isSymLink() || !IsWholeSet(Aside))
        return;
    trv::PutFolderInPlace(Aside, Folder);
    qCInfo(lcBaseStore) << "Base data an interrupted update had set aside was put back:" << Folder;
}

const QString AsideSuffix = QStringLiteral(".update~");

} // namespace

TBasePkgLocalStore::TBasePkgLocalStore(const QString& Path) : FPath(Path)
{
    if (Path.isEmpty())
        throw trv::EArgumentException(QStringLiteral("Path"));
    trv::MakeFolder(Path);
    for (const QFileInfo& entry : QDir(Path).entryInfoList(
             {QStringLiteral(".*") + AsideSuffix}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString code = name.mid(1, name.size() - 1 - AsideSuffix.size());
        try {
            PutBackSetAside(GetPath(code), trv::FolderPutAside(GetUpdatePath(code)));
        } catch (const std::exception& E) {
            // The next update of that country tries again, and tells why.
            qCWarning(lcBaseStore) << "Base data set aside could not be put back:" << E.what();
        }
    }
}

QString TBasePkgLocalStore::GetPath(const QString& CountryCode) const
{
    return JoinInside(FPath, CountryCode, QStringLiteral("Country code"));
}

bool TBasePkgLocalStore::HasData(const QString& CountryCode) const
{
    return IsWholeSet(GetPath(CountryCode));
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

QString TBasePkgLocalStore::GetUpdatePath(const QString& CountryCode) const
{
    CheckNameElement(CountryCode, QStringLiteral("Country code"));
    return JoinInside(FPath, QStringLiteral(".%1.update").arg(CountryCode), QStringLiteral("Country code"));
}

void TBasePkgLocalStore::AddData(const QString& CountryCode, zip_t* ZipFile) const
{
    if (!ZipFile)
        throw trv::EArgumentNilException(QStringLiteral("ZipFile"));
    const QString folder = GetPath(CountryCode);
    const QString staged = GetUpdatePath(CountryCode);
    // The members to write, the description (in any case of its name) kept
    // for last.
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

    // What an update a kill ended left is no one's, and must not pass into
    // this one; but the stored set it had put aside goes back first.
    const QString aside = trv::FolderPutAside(staged);
    PutBackSetAside(folder, aside);
    for (const QString& left : {staged, aside}) {
        if (QFileInfo::exists(left) && !QDir(left).removeRecursively())
            throw trv::EInOutError(
                QStringLiteral(
                    "Cannot remove the folder \"%1\" an earlier update left: not every entry could "
                    "be removed.")
                    .arg(left));
    }
    // Whatever ends this before the swap leaves the stored data as they were.
    auto dropStaged = qScopeGuard([&] {
        if (!QDir(staged).removeRecursively())
            qCWarning(lcBaseStore) << "An unfinished base data update could not all be removed:" << staged;
    });
    trv::MakeFolder(staged);
    LinkStoredFiles(folder, staged);

    int64_t budget = MaxExtractSize();
    auto extract = [&](zip_uint64_t index, const QString& relative) {
        const QString target = QDir(staged).filePath(relative);
        if (!IsInsideFolder(staged, target)) {
            qCWarning(lcBaseStore) << "Skipped archive member outside the folder:" << relative;
            return;
        }
        if (relative.endsWith(QLatin1Char('/'))) {
            trv::MakeFolder(target);
            return;
        }
        trv::MakeFolder(QFileInfo(target).absolutePath());
        if (!IsInsideFolder(staged, target))
            throw trv::EInOutError(QStringLiteral("Cannot create the folder %1").arg(target));
        ExtractMember(ZipFile, index, target, budget, MaxExtractSize());
    };
    for (const auto& [index, relative] : members)
        extract(index, relative);
    // An archive without a description leaves the country the stored one.
    const QString storedInfo = QDir(folder).filePath(InfoName);
    if (infoIndex >= 0)
        extract(zip_uint64_t(infoIndex), InfoName);
    else if (QFileInfo(storedInfo).isFile() && !QFileInfo(storedInfo).isSymLink())
        LinkOrCopy(storedInfo, QDir(staged).filePath(InfoName));

    SyncFolders(staged);
    trv::PutFolderInPlace(staged, folder);
    const QString unsynced = trv::SyncFolderOf(folder);
    if (!unsynced.isEmpty())
        qCWarning(lcBaseStore) << "The store's folder could not be put on the disk:" << unsynced;
    dropStaged.dismiss();
    // The earlier data, now under the update's name: once gone, gone; when
    // not, the next update takes them away.
    if (!QDir(staged).removeRecursively())
        qCWarning(lcBaseStore) << "The replaced base data could not all be removed:" << staged;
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
        // An update a kill ended is the store's too, and so is what it set
        // aside.
        const bool update =
            sub.fileName().startsWith(QLatin1Char('.')) &&
            (sub.fileName().endsWith(QLatin1String(".update")) || sub.fileName().endsWith(AsideSuffix));
        if (!holdsInfo && !update)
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
