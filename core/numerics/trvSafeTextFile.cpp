#include "trvSafeTextFile.h"

#include "trvSysUtils.h"
#include "trvTextFile.h"

#include <QSaveFile>

namespace trv {

void SaveLinesToFile(const QString& FileName, const QStringList& Lines, QStringConverter::Encoding Encoding)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, File.errorString()));
    {
        TTextFileWriter Writer(&File, Encoding, false);
        for (const QString& Line : Lines)
            Writer.WriteLine(Line);
        Writer.Flush();
    }
    if (!File.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, File.errorString()));
}

} // namespace trv
