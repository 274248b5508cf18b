/*
 * Finds out whether a folder can be written to by opening a file there, and starts programs with
 * raised rights under a marker switch. A token carries the state of one probe: once InitToken has
 * filled it in, CheckForCreate records the file it made, CheckForWrite opens that file again, and
 * FreeToken deletes it. Without that last call the file stays in the folder.
 */
#include "trvUACHelper.h"

#include "trvCommandLine.h"
#include "trvFileIO.h"
#include "trvIO.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace trv {

namespace {

// Opens the file for writing without following a symbolic link in its place
// (the probe's name is predictable, and the program may run elevated).
bool OpenForWriting(const QString& FileName, bool Create)
{
    const QByteArray Path = QFile::encodeName(FileName);
    // Without Create there is neither O_CREAT nor O_TRUNC: a missing file makes the open fail, and
    // an existing one keeps its contents.
    const int Flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (Create ? O_CREAT | O_TRUNC : 0);
    const int Fd = ::open(Path.constData(), Flags, 0644);
    if (Fd < 0)
        return false;
    ::close(Fd);
    return true;
}

} // namespace

void TUACHelper::InitToken(TUACHelperToken& Token, const QString& Path, bool CreateDir)
{
    Token.ID = int32_t(QRandomGenerator::system()->bounded(0x3FFFFFFF));
    Token.Path = Path;
    // Forgets an earlier probe file without deleting it, so a token already used goes through
    // FreeToken first.
    Token.Filename.clear();
    Token.AllowDirCreate = CreateDir;
}

TCheckForResult TUACHelper::CheckForCreate(TUACHelperToken& Token)
{
    if (!QFileInfo(Token.Path).isDir()) {
        if (!Token.AllowDirCreate)
            return cfcFolderDoesNotExist;
        if (!TryMakeFolder(Token.Path).isEmpty())
            return cfcFolderCouldNotBeCreated;
    }
    const QString FileName =
        IncludeTrailingPathDelimiter(Token.Path) + QStringLiteral("TestFile") + QString::number(Token.ID);
    if (!OpenForWriting(FileName, true))
        return cfcFileCreateFailed;
    // Set only after the open succeeded: when a first probe fails, the name stays empty and
    // FreeToken has nothing to remove.
    Token.Filename = FileName;
    return cfcOK;
}

TCheckForResult TUACHelper::CheckForWrite(TUACHelperToken& Token)
{
    if (Token.Filename.isEmpty() || !QFileInfo::exists(Token.Filename)) {
        const TCheckForResult Created = CheckForCreate(Token);
        if (Created != cfcOK)
            return Created;
    }
    return OpenForWriting(Token.Filename, false) ? cfcOK : cfcCouldNotGetWrite;
}

void TUACHelper::FreeToken(TUACHelperToken& Token)
{
    if (!Token.Filename.isEmpty())
        QFile::remove(Token.Filename);
    Token.Filename.clear();
}

bool TUACHelper::LaunchAsAdmin(const QString& Filename, const QString& Params)
{
    // With no Params the switch stands alone, without a leading space.
    const QString Text = Params.isEmpty() ? RelaunchSwitch : Params + QLatin1Char(' ') + RelaunchSwitch;
    return TFileUtils::ExecuteAdmin(Filename, Text, QString());
}

bool TUACHelper::LaunchAsAdmin(const QString& Filename, const QStringList& Params)
{
    return TFileUtils::ExecuteAdmin(Filename, Params + QStringList{RelaunchSwitch}, QString());
}

bool TUACHelper::StartedFromRelaunch()
{
    return StartedFromRelaunch(TCommandLine::Params());
}

bool TUACHelper::StartedFromRelaunch(const QStringList& Params)
{
    return Params.contains(RelaunchSwitch, Qt::CaseSensitive);
}

} // namespace trv
