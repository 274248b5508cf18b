/*
 * Reads and writes the six-line header of an ArcInfo ASCII grid. On the way in, the file name,
 * device and text stream overloads of the factory each hand on to the next, down to the one that
 * parses a list of lines in a fixed order of keys; a separate overload builds a header from map
 * bounds. On the way out, ToString gives grid text, JSON or labelled lines, and Save writes the
 * grid text. A header that can't be parsed raises an exception, so no half-filled object is
 * returned.
 */
#include "gpnArcInfoAsciiGridHeader.h"

#include "gpnNumberText.h"
#include "idlNumberText.h"
#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QTextStream>

#include <cfloat>
#include <cmath>

using namespace trv;

namespace gpn {

namespace {

// The order matters: the parser checks line i against entry i, and the "asc" text takes its keys
// from the same table, so a change here alters both what is read and what is written.
constexpr const char* kKeys[6] = {"ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "NODATA_value"};

// The value text after a line's key (trimmed line, key checked, white space
// skipped).
QString ValueText(const QString& Line, const QString& Key)
{
    const QString line = Trim(Line);
    if (!SameText(line.left(Key.size()), Key))
        throw EArgumentException(QStringLiteral("Line does not start with expected line ID"));
    // White space after the key is skipped but not required: "ncols  10" and "ncols10" both give
    // "10".
    qsizetype i = Key.size();
    while (i < line.size() && line[i].isSpace())
        ++i;
    // The line was trimmed, so a key followed only by blanks ends here.
    if (i >= line.size())
        throw EArgumentException(QStringLiteral("No value found for \"%1\"").arg(Key));
    return line.mid(i);
}

// CountValue and RealValue rely on this not returning; otherwise they would go on to return a
// value that failed its check.
[[noreturn]] void InvalidValue(const QString& Key)
{
    throw EArgumentException(QStringLiteral("Value for \"%1\" is invalid").arg(Key));
}

int32_t CountValue(const QString& Line, const QString& Key)
{
    int32_t value = 0;
    if (!TryStrToInt(ValueText(Line, Key), value))
        InvalidValue(Key);
    return value;
}

// A number that fits a 32-bit float, kept as a 64-bit one.
double RealValue(const QString& Line, const QString& Key)
{
    double value = 0;
    // The finite test is needed beside the magnitude test, because a comparison with NaN is false
    // and would let it through. A value such as 1e39 is finite as a double but is refused as
    // larger than FLT_MAX, about 3.4e38.
    if (!TryStrToFloatPointFirst(ValueText(Line, Key), value) || !std::isfinite(value) ||
        std::fabs(value) > FLT_MAX)
        InvalidValue(Key);
    return value;
}

QString Fixed4(double Value)
{
    return FormatPointFloat("%.4f", Value);
}

// The general text with "." of the fewest significant digits, from
// MinPrecision up, that reads back as the same value (MaxPrecision always
// does).
template <typename TFloat> QString ShortestText(TFloat Value, int MinPrecision, int MaxPrecision)
{
    // Stops short of MaxPrecision, whose text is returned below without a trial. As a double, 0.1
    // reads back at 15 digits and keeps its short text, 1.0 / 3 needs 16, and 0.1 + 0.2 fails at
    // both and takes 17. NaN never equals what is read back, so it also ends at MaxPrecision.
    for (int precision = MinPrecision; precision < MaxPrecision; ++precision) {
        const QString text = idl::DotGeneralText(Value, precision);
        TFloat back = 0;
        if (TryStrToFloat(text, back, QLatin1Char('.')) && back == Value)
            return text;
    }
    return idl::DotGeneralText(Value, MaxPrecision);
}

} // namespace

QString GridNumberText(double Value)
{
    // Seventeen significant digits tell any two doubles apart, so the last try needs no check.
    return ShortestText(Value, 15, 17);
}

QString GridNumberText(float Value)
{
    // Nine digits do the same for a float. The value must stay a float here: widened to double,
    // 0.1f would have to be written as 0.10000000149011612 to read back.
    return ShortestText(Value, 7, 9);
}

TArcInfoAsciiGridHeader::TArcInfoAsciiGridHeader(int32_t NCols, int32_t NRows, double XCorner, double YCorner,
                                                 double CellSize, double NODATAValue)
    : FNCols(NCols), FNRows(NRows), FXCorner(XCorner), FYCorner(YCorner), FCellSize(CellSize),
      FNODATAValue(NODATAValue)
{}

QString TArcInfoAsciiGridHeader::ToString() const
{
    return ToString(QStringLiteral("asc"));
}

QString TArcInfoAsciiGridHeader::ToString(const QString& Fmt) const
{
    // The header stores only the lower left corner, so the far edges are derived: 10 columns of
    // 0.5 from x = -2 end at 3. The "asc" text doesn't use them.
    const double right = FXCorner + FNCols * FCellSize;
    const double top = FYCorner + FNRows * FCellSize;
    if (Fmt == QLatin1String("asc")) {
        const QString values[6] = {QString::number(FNCols),   QString::number(FNRows),
                                   GridNumberText(FXCorner),  GridNumberText(FYCorner),
                                   GridNumberText(FCellSize), GridNumberText(FNODATAValue)};
        QString text;
        // The negative width pads the key on the right to 14 characters. The longest key has 12,
        // so at least two blanks stand before the value, and "ncols" gets nine.
        for (int i = 0; i < 6; ++i)
            text += QStringLiteral("%1%2\r\n").arg(QLatin1String(kKeys[i]), -14).arg(values[i]);
        return text;
    }
    // Four fixed decimals round the values, so a cell size of 0.00833333 is written as 0.0083; the
    // "asc" text is the one that keeps them exactly.
    if (Fmt == QLatin1String("json")) {
        const QPair<const char*, QString> members[] = {
            {"numCols", QString::number(FNCols)},
            {"numRows", QString::number(FNRows)},
            {"xCorner", Fixed4(FXCorner)},
            {"yCorner", Fixed4(FYCorner)},
            {"cellSize", Fixed4(FCellSize)},
            {"nodataValue", Fixed4(FNODATAValue)},
            {"left", Fixed4(FXCorner)},
            {"right", Fixed4(right)},
            {"top", Fixed4(top)},
            {"bottom", Fixed4(FYCorner)},
        };
        QString text = QStringLiteral("{\r\n");
        const int count = int(std::size(members));
        // The last member gets no comma, which JSON doesn't allow before the closing brace.
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("  \"%1\": %2%3\r\n")
                        .arg(QLatin1String(members[i].first), members[i].second,
                             i + 1 < count ? QStringLiteral(",") : QString());
        return text + QStringLiteral("}\r\n");
    }
    if (Fmt == QLatin1String("txt")) {
        const QPair<const char*, QString> lines[] = {
            {"Num cols: ", QString::number(FNCols)},
            {"Num rows: ", QString::number(FNRows)},
            {"X corner: ", idl::UserFixedText(FXCorner, 4)},
            {"Y corner: ", idl::UserFixedText(FYCorner, 4)},
            {"Cell size:: ", idl::UserFixedText(FCellSize, 4)},
            {"NODATA value: ", idl::UserFixedText(FNODATAValue, 4)},
            {"Left: ", idl::UserFixedText(FXCorner, 4)},
            {"Right: ", idl::UserFixedText(right, 4)},
            {"Top: ", idl::UserFixedText(top, 4)},
            {"Bottom: ", idl::UserFixedText(FYCorner, 4)},
        };
        QString text;
        for (const auto& line : lines)
            text += QLatin1String(line.first) + line.second + QStringLiteral("\r\n");
        return text;
    }
    // Format names are compared with case, so "ASC" ends up here too.
    throw Exception(QStringLiteral("Unsupported format"));
}

void TArcInfoAsciiGridHeader::Save(QTextStream& Writer) const
{
    Writer << ToString();
}

bool TArcInfoAsciiGridHeader::Equals(const IArcInfoAsciiGridHeaderPtr& Header) const
{
    if (!Header)
        return false;
    if (Header.get() == this)
        return true;
    // The counts must match exactly, while the real values are left to SameValue.
    return FNCols == Header->GetNCols() && FNRows == Header->GetNRows() &&
           SameValue(FXCorner, Header->GetXCorner()) && SameValue(FYCorner, Header->GetYCorner()) &&
           SameValue(FCellSize, Header->GetCellSize()) && SameValue(FNODATAValue, Header->GetNODATAValue());
}

IArcInfoAsciiGridHeaderPtr TArcInfoAsciiGridHeaderFactory::GetObject(const QStringList& HeaderLines)
{
    // Checked before any indexing below, which takes for granted that entries 0 to 5 exist.
    if (HeaderLines.size() != 6)
        throw EArgumentException(QStringLiteral("Invalid number of Header lines"));
    const auto key = [](int i) { return QString::fromLatin1(kKeys[i]); };
    const int32_t ncols = CountValue(HeaderLines[0], key(0));
    const int32_t nrows = CountValue(HeaderLines[1], key(1));
    const double x = RealValue(HeaderLines[2], key(2));
    const double y = RealValue(HeaderLines[3], key(3));
    const double cellSize = RealValue(HeaderLines[4], key(4));
    const double noData = RealValue(HeaderLines[5], key(5));
    return std::make_shared<TArcInfoAsciiGridHeader>(ncols, nrows, x, y, cellSize, noData);
}

IArcInfoAsciiGridHeaderPtr TArcInfoAsciiGridHeaderFactory::GetObject(QTextStream& Reader)
{
    QStringList lines;
    // Reads no further than the sixth line, which leaves the caller's text stream at the first row
    // of cells. A stream that ends early gives a shorter list, and the list overload refuses it.
    for (int i = 0; i < 6 && !Reader.atEnd(); ++i)
        lines.append(Reader.readLine());
    return GetObject(lines);
}

IArcInfoAsciiGridHeaderPtr TArcInfoAsciiGridHeaderFactory::GetObject(QIODevice& Stream)
{
    // A QTextStream reads ahead in blocks, so on return the device may stand well past the header;
    // a caller that wants the cells too should pass its own text stream.
    QTextStream reader(&Stream);
    reader.setEncoding(QStringConverter::Utf8);
    return GetObject(reader);
}

IArcInfoAsciiGridHeaderPtr TArcInfoAsciiGridHeaderFactory::GetObject(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    // The header keeps only the parsed numbers, so the file can close as this returns.
    return GetObject(static_cast<QIODevice&>(file));
}

IArcInfoAsciiGridHeaderPtr TArcInfoAsciiGridHeaderFactory::GetObject(const TMapArea& Bounds, int32_t NCols,
                                                                     int32_t NRows, double CellSize,
                                                                     double NoDataValue)
{
    // Only the left and bottom bounds are used; the right and top edges follow from the counts and
    // the cell size, and are not compared with Bounds.
    return std::make_shared<TArcInfoAsciiGridHeader>(NCols, NRows, double(Bounds.Left), double(Bounds.Bottom),
                                                     CellSize, NoDataValue);
}

} // namespace gpn
