/*
 * Makes four folders under Root and points HOME and the XDG variables there, for this process and
 * children inheriting its environment; call it before anything looks those folders up.
 */
#include "TestUserFolders.h"

#include <QDir>
#include <QFile>

namespace trvtest {

void MoveUserFoldersInto(const QString& Root)
{
    const QDir root(Root);
    for (const char* sub : {"data", "config", "Documents", "runtime"})
        root.mkpath(QString::fromLatin1(sub));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = QFile::encodeName(Root);
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DOCUMENTS_DIR", path + "/Documents");
    qputenv("XDG_RUNTIME_DIR", path + "/runtime");
}

} // namespace trvtest
