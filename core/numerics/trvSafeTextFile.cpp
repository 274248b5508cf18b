/*
 * Passes the lines one by one to the writer that ReplaceTextFile supplies; that helper handles the
 * file and its encoding.
 */
#include "trvSafeTextFile.h"

#include "trvSysUtils.h"
#include "trvTextFile.h"

namespace trv {

void SaveLinesToFile(const QString& FileName, const QStringList& Lines, QStringConverter::Encoding Encoding)
{
    ReplaceTextFile(
        FileName,
        [&](TTextFileWriter& Writer) {
            for (const QString& Line : Lines)
                Writer.WriteLine(Line);
        },
        Encoding, false);
}

} // namespace trv
