#include "trvSafePath.h"

#include <QDir>
#include <QFileInfo>

namespace trv {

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

bool IsInsideFolder(const QString& Folder, const QString& Path)
{
    const QString root = ResolvedPath(Folder);
    const QString target = ResolvedPath(Path);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix) && target.length() > prefix.length();
}

bool IsSafeNameElement(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    if (Name.length() >= 2 && Name[1] == QLatin1Char(':'))
        return false;
    for (const QChar c : Name) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

} // namespace trv
