#include "trvImageSave.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QImageWriter>

namespace trv {

void SaveImageFile(const QImage& Image, const QString& FileName, const char* Format)
{
    TFileReplacer File(FileName);
    QImageWriter Writer(&File.Device(), Format);
    // A refused write is told by Commit, with the system's reason; the
    // encoder's own failure has only the encoder's words.
    if (!Writer.write(Image) && File.WriteFailure().isEmpty())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". The image cannot be encoded as %2: %3")
                              .arg(FileName, QString::fromLatin1(Format), Writer.errorString()));
    File.Commit();
}

} // namespace trv
