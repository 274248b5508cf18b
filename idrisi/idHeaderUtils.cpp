#include "idHeaderUtils.h"

#include "trvSysUtils.h"

#include <QDir>
#include <QFileInfo>

namespace idl {

void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value)
{
    const int colon = int(line.indexOf(':'));
    if (colon < 0) {
        key = trv::Trim(line);
        value.clear();
        return;
    }
    key = trv::Trim(line.left(colon));
    value = trv::Trim(line.mid(colon + 1));
}

QString FindCompanionFile(const QString& fileName, const QString& ext)
{
    const QString wanted = trv::ChangeFileExt(fileName, ext);
    if (QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QDir dir = info.dir();
    const QString stem = trv::ChangeFileExt(info.fileName(), QString());
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.size() != stem.size() + ext.size() || !name.startsWith(stem))
            continue;
        if (trv::SameText(name.mid(stem.size()), ext))
            return dir.filePath(name);
    }
    return wanted;
}

} // namespace idl
