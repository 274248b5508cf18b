/*
 * Checks a single name before it becomes a file name, and joins it to a folder. JoinInside first
 * runs CheckNameElement on the name and then tests the finished path, so a result is returned only
 * when both agree.
 */
#include "skSafePath.h"

#include <QDir>

namespace sk {

void CheckNameElement(const QString& Name, const QString& What)
{
    // Each call of this throws, so the first rule broken ends the check and gives the reason.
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
    // Refuses "C:" as well as "a:b", since only the second character is tested.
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

} // namespace sk
