#include "trvSpecialFolders.h"

#include "trvFileIO.h"

#include <QDir>
#include <QStandardPaths>

namespace trv {

namespace {

QString Writable(QStandardPaths::StandardLocation Location)
{
    return QStandardPaths::writableLocation(Location);
}

// The shared data folder: the last system-wide entry of the data search path
// (the first entry is the user's own).
QString SharedDataFolder()
{
    const QStringList All = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString Own = Writable(QStandardPaths::GenericDataLocation);
    for (const QString& Folder : All)
        if (Folder != Own)
            return Folder;
    return QString();
}

QString FolderFor(int32_t PathID, bool& CreateMissing)
{
    CreateMissing = true;
    switch (PathID) {
    case TSpecialFolders::CSIDL_PERSONAL:
        return Writable(QStandardPaths::DocumentsLocation);
    case TSpecialFolders::CSIDL_APPDATA:
        return Writable(QStandardPaths::GenericDataLocation);
    case TSpecialFolders::CSIDL_LOCAL_APPDATA:
        return Writable(QStandardPaths::GenericConfigLocation);
    case TSpecialFolders::CSIDL_MYPICTURES:
        return Writable(QStandardPaths::PicturesLocation);
    case TSpecialFolders::CSIDL_COMMON_APPDATA:
        CreateMissing = false;
        return SharedDataFolder();
    case TSpecialFolders::CSIDL_PROGRAM_FILES:
        CreateMissing = false;
        return QStringLiteral("/usr/local");
    default:
        return QString();
    }
}

QString Get(int32_t PathID)
{
    QString Path;
    return TSpecialFolders::GetSpecialFolderString(Path, PathID) ? Path : QString();
}

} // namespace

bool TSpecialFolders::GetSpecialFolderString(QString& Path, int32_t PathID)
{
    bool CreateMissing = false;
    QString Folder = FolderFor(PathID, CreateMissing);
    if (Folder.isEmpty())
        return false;
    Folder = QDir::cleanPath(Folder);
    if (!QDir(Folder).exists() && !(CreateMissing && TryMakeFolder(Folder).isEmpty()))
        return false;
    Path = Folder;
    return true;
}

QString TSpecialFolders::GetAppData()
{
    return Get(CSIDL_APPDATA);
}

QString TSpecialFolders::GetCommonAppData()
{
    return Get(CSIDL_COMMON_APPDATA);
}

QString TSpecialFolders::GetCommonDocuments()
{
    return Get(CSIDL_COMMON_DOCUMENTS);
}

QString TSpecialFolders::GetLocalAppData()
{
    return Get(CSIDL_LOCAL_APPDATA);
}

QString TSpecialFolders::GetMyPictures()
{
    return Get(CSIDL_MYPICTURES);
}

QString TSpecialFolders::GetPersonal()
{
    return Get(CSIDL_PERSONAL);
}

QString TSpecialFolders::GetProgramFiles()
{
    return Get(CSIDL_PROGRAM_FILES);
}

QString TSpecialFolders::GetSystem()
{
    return Get(CSIDL_SYSTEM);
}

QString TSpecialFolders::GetWindows()
{
    return Get(CSIDL_WINDOWS);
}

} // namespace trv
