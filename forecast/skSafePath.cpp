#include "skSafePath.h"

#include <QDir>
#include <QFileInfo>

namespace sk {

namespace {

// The canonical form of the longest existing leading part of Path, with the
// rest appended: symbolic links of existing folders are followed.
QString ResolvedPath(const QString& Path)
{
    QString existing = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

} // namespace

void CheckNameElement(const QString& Name, const QString& What)
{
    auto refuse = [&](const char* why) {
        throw EUnsafeName(QStringLiteral("%1 \"%2\" cannot be used as a file name: %3")
                              .arg(What, Name, QLatin1String(why)));
    };
    if (Name.isEmpty())
        refuse("it is empty");
    if (Name == QLatin1String(".") || Name == QLatin1String(".."))
        refuse("it names a folder above");
    if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')))
        refuse("it holds a path separator");
    if (Name.length() >= 2 && Name[1] == QLatin1Char(':'))
        refuse("it holds a drive letter");
    for (const QChar c : Name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            refuse("it holds a control character");
    }
}

QString JoinInside(const QString& Folder, const QString& Name, const QString& What)
{
    CheckNameElement(Name, What);
    const QString path = QDir(Folder).filePath(Name);
    if (!IsInsideFolder(Folder, path))
        throw EUnsafeName(QStringLiteral("%1 \"%2\" leads outside the folder %3").arg(What, Name, Folder));
    return path;
}

bool IsInsideFolder(const QString& Folder, const QString& Path)
{
    const QString root = ResolvedPath(Folder);
    const QString target = ResolvedPath(Path);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix) && target.length() > prefix.length();
}

} // namespace sk
