#pragma once

// Images saved at the user's command go through the one save routine
// (trvFileReplacer.h): encoded straight into the replacer's device, so a
// refused write leaves the earlier image byte for byte.

#include <QString>

class QImage;

namespace trv {

// Writes Image to FileName in Format ("PNG", "BMP"). EWriteError naming the
// file and the system's reason when a write is refused; EWriteError naming
// the file and the encoder's reason when the image cannot be encoded; the
// earlier file stays in both cases.
void SaveImageFile(const QImage& Image, const QString& FileName, const char* Format);

} // namespace trv
