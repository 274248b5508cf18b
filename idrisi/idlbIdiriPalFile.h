#pragma once

#include "trvColor.h"
#include "trvSysUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace idl {

// Palette colours are plain window colours (red in the low byte).
using TColorArray = std::vector<trv::TColor>;

class EIdrisiPalette : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

// An Idrisi text palette: one line "%3d%3d%3d%3d" per colour (index, then
// red, green and blue as 6-bit values).
class TIdrisiPalFile
{
public:
    TIdrisiPalFile();

    QString FileName() const { return FPaletteFile; }
    void SetFileName(const QString& value) { FPaletteFile = value; }
    int32_t Count() const { return FCount; }
    void SetCount(int32_t nColors);

    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName);
    void SaveToFile(const QString& FileName, bool UpdateFileName);

    trv::TColor GetColor(int32_t index);
    void SetColor(int32_t index, trv::TColor color);
    void FillPalette(trv::TColor Color);
    void Blend(int32_t Index1, int32_t Index2);

private:
    QString FPaletteFile;
    TColorArray FColors;
    int32_t FCount = 0;
};

} // namespace idl
