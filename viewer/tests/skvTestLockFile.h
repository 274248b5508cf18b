#pragma once

// Lock files of the per-user lock as a copy on another computer writes them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace skvtest {

// Rewrites the lock file FileName so that it names the computer Host and,
// on the line after it, another machine identity (Qt compares both). In
// place: a holder's lock on the file stays. False when the file does not
// read as a lock file.
inline bool NameAnotherComputer(const QString& FileName, const QByteArray& Host)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 3)
        return false;
    lines[2] = Host;
    if (lines.size() > 3 && !lines[3].isEmpty())
        lines[3] = "0123456789abcdef0123456789abcdef";
    const QByteArray contents = lines.join('\n');
    return f.resize(0) && f.seek(0) && f.write(contents) == contents.size();
}

} // namespace skvtest
