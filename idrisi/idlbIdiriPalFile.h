#pragma once

#include "trvSysUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace idl {

// A palette colour in the window-system layout: red in the low byte, then
// green, then blue; the top byte is 0.
using TPaletteColor = uint32_t;
using TColorArray = std::vector<TPaletteColor>;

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

    TPaletteColor GetColor(int32_t index);
    void SetColor(int32_t index, TPaletteColor color);
    void FillPalette(TPaletteColor Color);
    void Blend(int32_t Index1, int32_t Index2);

private:
    QString FPaletteFile;
    TColorArray FColors;
    int32_t FCount = 0;
};

inline TPaletteColor PaletteRGB(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

} // namespace idl
