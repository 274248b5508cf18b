#pragma once

// Whole text files written to a temporary name and renamed into place, so a
// failed write leaves the old file whole.

#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace trv {

// Writes each line followed by CR LF, without a byte-order mark. A file that
// cannot be created raises EFCreateError, a failed write EWriteError.
void SaveLinesToFile(const QString& FileName, const QStringList& Lines,
                     QStringConverter::Encoding Encoding = QStringConverter::Utf8);

} // namespace trv
