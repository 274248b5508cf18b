#pragma once

// A plain list of colours kept in a palette text file: the line
// "NORVAKI45PAL", then "red green blue alpha" per colour. Files without that
// first line are read as Idrisi palettes.

#include "trvColor.h"

#include <QString>

#include <vector>

namespace gpn {

using trv::TColor32;

class TColorPalette : public std::vector<TColor32>
{
public:
    static const QString FileIdentifier;

    // Lines may end in LF, CR LF or CR. Raises "Invalid palette file" for a
    // file without lines; colour lines that do not read are skipped.
    void Load(const QString& FileName);
    void LoadIdrisiPal(const QString& FileName);
    // Written through a temporary file, lines ending in LF.
    void Save(const QString& FileName) const;
};

} // namespace gpn
