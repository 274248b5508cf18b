#include "trvSafeTextFile.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"
#include "trvTextFile.h"

namespace trv {

void SaveLinesToFile(const QString& FileName, const QStringList& Lines, QStringConverter::Encoding Encoding)
{
    TFileReplacer File(FileName);
    {
        TTextFileWriter Writer(&File.Device(), Encoding, false);
        for (const QString& Line : Lines)
            Writer.WriteLine(Line);
        Writer.Flush();
    }
    File.Commit();
}

} // namespace trv
