/*
 * Holds a colour palette in memory, loads and saves it as text with 6-bit components, and fills or
 * blends ranges of it. Colours are kept with 8 bits per component and converted only at the file
 * boundary. FCount matches the size of FColors, which starts at 16 and changes only in SetCount,
 * so there is at least one colour. Reading past the end through GetColor grows the palette, and
 * Blend relies on that.
 */
#include "idlbIdiriPalFile.h"

#include "idlFileIO.h"
#include "trvTextFile.h"

#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace idl {

namespace {

// The default 16 colours as 6-bit (red, green, blue) triples.
constexpr int kDefaultPalette[16][3] = {{63, 63, 63}, {43, 62, 63}, {0, 54, 54},  {22, 47, 47},
                                        {12, 39, 30}, {19, 49, 3},  {0, 56, 0},   {0, 63, 0},
                                        {63, 60, 0},  {63, 50, 0},  {63, 38, 10}, {63, 38, 24},
                                        {63, 28, 0},  {63, 0, 0},   {40, 10, 19}, {32, 0, 10}};

int Red(trv::TColor c)
{
    return trv::ColorRed(c);
}

int Green(trv::TColor c)
{
    return trv::ColorGreen(c);
}

int Blue(trv::TColor c)
{
    return trv::ColorBlue(c);
}

trv::TColor PaletteRGB(int r, int g, int b)
{
    return trv::ColorFromRGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

// One 3-character field of a palette line, or false when it is no integer.
bool ReadField(const QString& line, int start, int& value)
{
    // Short numbers are padded with blanks, as in "  7", which have to go before the conversion.
    const QString text = trv::Trim(line.mid(start, 3));
    return trv::TryStrToInt(text, value);
}

// The index in the first three characters is not read; a colour's place comes from its line's
// position. A line of another length, or with a field that is no integer, gives black instead of
// an error.
trv::TColor ColorFromLine(const QString& line)
{
    if (line.size() != 12)
        return trv::clBlack;
    int r = 0, g = 0, b = 0;
    if (!ReadField(line, 3, r) || !ReadField(line, 6, g) || !ReadField(line, 9, b))
        return trv::clBlack;
    // 6-bit components are scaled to 8 bits by 4.048 (63 gives 255).
    auto scale = [](int v) { return int(int64_t(std::nearbyint(v * 4.048)) & 0xFF); };
    return PaletteRGB(scale(r), scale(g), scale(b));
}

// The file's lines, split at any common line break, decoded by its
// byte-order mark (UTF-8 without one).
QStringList ReadLines(const QString& fileName)
{
    trv::TTextFileReader reader(fileName);
    QStringList lines;
    while (!reader.EndOfFile())
        lines.append(reader.ReadLine());
    return lines;
}

} // namespace

TIdrisiPalFile::TIdrisiPalFile()
{
    // The defaults are scaled by 4, so 63 becomes 252 here but 255 when read from a file. Saving
    // writes 63 for both.
    for (const auto& c : kDefaultPalette)
        FColors.push_back(PaletteRGB(c[0] * 4, c[1] * 4, c[2] * 4));
    FCount = int32_t(FColors.size());
}

void TIdrisiPalFile::SetCount(int32_t nColors)
{
    // Zero and negative counts are ignored, which keeps the palette from becoming empty. SetColor
    // divides by FCount, and GetColor answers negative indexes with entry 0.
    if (nColors <= 0 || nColors == FCount)
        return;
    // Added entries repeat the last colour.
    const trv::TColor last = FColors.empty() ? trv::clBlack : FColors.back();
    FColors.resize(size_t(nColors), last);
    FCount = nColors;
}

void TIdrisiPalFile::LoadFromFile(const QString& FileName)
{
    // A missing file is passed over silently, and naming the current palette file again reads
    // nothing.
    if (!QFileInfo::exists(FileName) || FileName == FPaletteFile)
        return;
    FPaletteFile = FileName;
    const QStringList lines = ReadLines(FileName);
    // The palette takes the file's line count, growing or shrinking. An empty file leaves count
    // and colours as they were.
    SetCount(int32_t(lines.size()));
    for (int i = 0; i < lines.size() && i < FCount; ++i)
        FColors[size_t(i)] = ColorFromLine(lines[i]);
}

void TIdrisiPalFile::SaveToFile(const QString& FileName)
{
    if (FileName.isEmpty())
        return;
    TSafeFileWriter file(FileName);
    for (int32_t i = 0; i < FCount; ++i) {
        const trv::TColor c = FColors[size_t(i)];
        // Dropping the two low bits undoes the scaling done on load: 32 is read as 130, and 130 >>
        // 2 is 32 again.
        file.WriteLine(QString::asprintf("%3d%3d%3d%3d", i, Red(c) >> 2, Green(c) >> 2, Blue(c) >> 2));
    }
    file.Commit();
}

void TIdrisiPalFile::SaveToFile(const QString& FileName, bool UpdateFileName)
{
    SaveToFile(FileName);
    if (UpdateFileName)
        FPaletteFile = FileName;
}

trv::TColor TIdrisiPalFile::GetColor(int32_t index)
{
    if (index < 0)
        return FColors[0];
    // Growing here means a plain read can change Count(): index 20 in a palette of 16 makes it 21.
    if (index >= FCount)
        SetCount(index + 1);
    return FColors[size_t(index)];
}

void TIdrisiPalFile::SetColor(int32_t index, trv::TColor color)
{
    if (index < 0)
        throw EIdrisiPalette("Index out of range");
    // Unlike GetColor, an index past the end wraps round: 20 in a palette of 16 sets entry 4.
    FColors[size_t(index % FCount)] = color;
}

void TIdrisiPalFile::FillPalette(trv::TColor Color)
{
    std::fill(FColors.begin(), FColors.end(), Color);
}

void TIdrisiPalFile::Blend(int32_t Index1, int32_t Index2)
{
    // A ramp runs upwards from Index1; a reversed pair would write past the
    // end of the palette, so it is refused.
    if (Index1 < 0 || Index1 > Index2)
        throw EIdrisiPalette("Index out of range");
    // Both ends are read before the loop overwrites them. Reading Index2 also grows the palette to
    // include it, so SetColor doesn't wrap inside the loop.
    const trv::TColor c1 = GetColor(Index1);
    const trv::TColor c2 = GetColor(Index2);
    const int n = Index2 - Index1 + 1;
    const double stepR = double(Red(c2) - Red(c1)) / n;
    const double stepG = double(Green(c2) - Green(c1)) / n;
    const double stepB = double(Blue(c2) - Blue(c1)) / n;
    for (int i = 0; i < n; ++i) {
        const int r = int(std::nearbyint(Red(c1) + i * stepR));
        const int g = int(std::nearbyint(Green(c1) + i * stepG));
        const int b = int(std::nearbyint(Blue(c1) + i * stepB));
        SetColor(Index1 + i, PaletteRGB(r, g, b));
    }
}

} // namespace idl
