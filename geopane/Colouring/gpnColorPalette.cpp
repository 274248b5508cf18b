/*
 * Turns colour lists into text files and back. Load reads all lines first and lets the first one
 * decide: with the identifier it parses the rest here, otherwise the Idrisi reader opens the same
 * file name again. Save writes the form that Load takes, with the channels in the same order.
 */
#include "gpnColorPalette.h"

#include "idlbIdiriPalFile.h"
#include "trvFileReplacer.h"
#include "trvGR32Utils.h"
#include "trvGraphics.h"
#include "trvSysUtils.h"
#include "trvTextFile.h"

namespace gpn {

using namespace trv;

const QString TColorPalette::FileIdentifier = QStringLiteral("NORVAKI45PAL");

namespace {

QStringList ReadAllLines(const QString& FileName)
{
    TTextFileReader reader(FileName);
    QStringList lines;
    while (!reader.EndOfFile())
        lines.append(reader.ReadLine());
    return lines;
}

// Decimal integer kept to its low byte, as the format has always done.
bool ReadChannel(const QString& Text, uint8_t& Channel)
{
    int64_t value = 0;
    if (!TryStrToInt64(Text, value))
        return false;
    // 256 becomes 0 and -1 becomes 255; only text that is no integer fails.
    Channel = uint8_t(value & 0xFF);
    return true;
}

} // namespace

void TColorPalette::Load(const QString& FileName)
{
    // Emptied before reading, so a load that raises leaves an empty list.
    clear();
    const QStringList lines = ReadAllLines(FileName);
    if (lines.isEmpty())
        throw Exception(QStringLiteral("Invalid palette file"));
    if (lines.front() != FileIdentifier) {
        LoadIdrisiPal(FileName);
        return;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList pieces = lines[i].split(QLatin1Char(' '));
        // The split keeps empty pieces, so a doubled or trailing space makes five pieces and the
        // line is skipped.
        if (pieces.size() != 4)
            continue;
        uint8_t r, g, b, a;
        if (ReadChannel(pieces[0], r) && ReadChannel(pieces[1], g) && ReadChannel(pieces[2], b) &&
            ReadChannel(pieces[3], a))
            push_back(Color32(r, g, b, a));
    }
}

void TColorPalette::LoadIdrisiPal(const QString& FileName)
{
    clear();
    idl::TIdrisiPalFile pal;
    pal.LoadFromFile(FileName);
    for (int32_t i = 0; i < pal.Count(); ++i)
        push_back(TColorConvert::ToARGB(pal.GetColor(i)));
}

void TColorPalette::Save(const QString& FileName) const
{
    QByteArray text = FileIdentifier.toLatin1() + '\n';
    for (TColor32 color : *this)
        text += QByteArray::number(GetRValue32(color)) + ' ' + QByteArray::number(GetGValue32(color)) + ' ' +
                QByteArray::number(GetBValue32(color)) + ' ' + QByteArray::number(GetAValue(color)) + '\n';
    ReplaceFile(FileName, text);
}

} // namespace gpn
