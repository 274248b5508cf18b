/*
 * Turns the text of an ArcInfo ASCII grid into rows of numbers. The factory makes a reader and
 * calls StartRead, which puts a text reader over the stream and parses the header; after that Read
 * and ReadInt take one line per call through NextRowTexts and convert its values. Both advance the
 * same position and row count, so a row can be had in one form only.
 */
#include "gpnArcInfoAsciiGridReader.h"

#include "gpnNumberText.h"
#include "trvSysUtils.h"

#include <QFile>

#include <algorithm>

using namespace trv;

namespace gpn {

TArcInfoAsciiGridReader::~TArcInfoAsciiGridReader()
{
    // The text reader refers to the stream, so it has to go first; left to member destruction it
    // would outlive an owned stream.
    FReader.reset();
    if (FOwnsStream)
        delete FStream;
}

void TArcInfoAsciiGridReader::StartRead(QIODevice* Stream, bool OwnsStream)
{
    if (FStream)
        throw EInvalidOperation(QStringLiteral("Reader alrady open"));
    // Stream and ownership are stored before the header is parsed, so the destructor still deletes
    // an owned stream when parsing raises.
    FStream = Stream;
    FOwnsStream = OwnsStream;
    FReader = std::make_unique<QTextStream>(Stream);
    FReader->setEncoding(QStringConverter::Utf8);
    // The header must come through the same text reader as the rows, because that reader buffers
    // ahead of the lines it hands out.
    FHeader = TArcInfoAsciiGridHeaderFactory::GetObject(*FReader);
}

QStringList TArcInfoAsciiGridReader::NextRowTexts()
{
    if (!FReader || FReader->atEnd())
        throw EReadError(QStringLiteral("The grid ends before row %1 of its %2 rows")
                             .arg(FRowsRead + 1)
                             .arg(FHeader ? FHeader->GetNRows() : 0));
    const QString line = FReader->readLine();
    ++FRowsRead;
    qsizetype start = 0;
    while (start < line.size() && line[start] == QLatin1Char(' '))
        ++start;
    QStringList texts;
    // A blank line still counts as a row and yields ncols zeros.
    if (start >= line.size())
        return texts;
    texts = line.mid(start).split(QLatin1Char(' '));
    // A trailing space ends the last value: no empty value after it.
    if (texts.size() > 1 && texts.back().isEmpty())
        texts.removeLast();
    // This limit keeps the indexes in Read and ReadInt inside a row of ncols values.
    if (texts.size() > FHeader->GetNCols())
        throw EReadError(QStringLiteral("Row %1 of the grid holds %2 values, more than its %3 columns")
                             .arg(FRowsRead)
                             .arg(texts.size())
                             .arg(FHeader->GetNCols()));
    return texts;
}

std::vector<float> TArcInfoAsciiGridReader::Read()
{
    const QStringList texts = NextRowTexts();
    std::vector<float> row(size_t(FHeader->GetNCols()), 0.0f);
    for (qsizetype i = 0; i < texts.size(); ++i)
        row[size_t(i)] = float(StrToFloatPointFirst(texts[i]));
    return row;
}

std::vector<int32_t> TArcInfoAsciiGridReader::ReadInt()
{
    const QStringList texts = NextRowTexts();
    std::vector<int32_t> row(size_t(FHeader->GetNCols()), 0);
    for (qsizetype i = 0; i < texts.size(); ++i)
        row[size_t(i)] = StrToInt(texts[i]);
    return row;
}

int64_t TArcInfoAsciiGridReader::BytesLeft() const
{
    if (!FStream || !FReader || FStream->isSequential())
        return -1;
    // The text reader reads ahead: its own position is where the next line
    // starts.
    const qint64 at = FReader->pos();
    return at < 0 ? -1 : std::max<int64_t>(0, FStream->size() - at);
}

IArcInfoAsciiGridReaderPtr TArcInfoAsciiGridReaderFactory::GetObject(QIODevice& Stream)
{
    auto reader = std::make_shared<TArcInfoAsciiGridReader>();
    // The caller keeps ownership, so the stream must outlive the reader.
    reader->StartRead(&Stream);
    return reader;
}

IArcInfoAsciiGridReaderPtr TArcInfoAsciiGridReaderFactory::GetObject(const QString& FileName)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file->errorString()));
    auto reader = std::make_shared<TArcInfoAsciiGridReader>();
    // A new reader has no stream yet, so StartRead takes over the released file before anything in
    // it can raise.
    reader->StartRead(file.release(), true);
    return reader;
}

} // namespace gpn
