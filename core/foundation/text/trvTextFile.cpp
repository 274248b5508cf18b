/*
 * Reads and writes text line by line over a QIODevice, converting between bytes and QString on the
 * way. The reader pulls chunks through Fill into a text buffer, from which ReadLine cuts lines; a
 * blank line and the end of the text both come back empty, so a reading loop has to ask EndOfFile.
 * The writer gathers text in a buffer that Flush encodes and hands to the device. ReplaceTextFile
 * runs such a writer on a replacer's device and commits afterwards.
 */
#include "trvTextFile.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QLoggingCategory>

#include <atomic>

namespace trv {

Q_LOGGING_CATEGORY(lcTextFile, "trv.textfile")

namespace {

constexpr qint64 kReadChunk = 4096;
// Counted in UTF-16 units of the buffered text, not in encoded bytes.
constexpr qsizetype kWriteBuffer = 1024;

// Shared by the writers of all threads, hence atomic.
std::atomic<int32_t> g_indentLevel{0};

QString OpenErrorText(const char* pattern, const QString& fileName, const QFile& file)
{
    return Format(pattern, fileName, file.errorString());
}

// The encoding a byte-order mark names, and the mark's length.
std::optional<std::pair<QStringConverter::Encoding, int>> EncodingFromBom(const QByteArray& head)
{
    const auto starts = [&](std::initializer_list<unsigned char> bytes) {
        if (head.size() < qsizetype(bytes.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bytes)
            if (static_cast<unsigned char>(head[i++]) != b)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return std::make_pair(QStringConverter::Utf8, 3);
    // Must be tested before UTF-16LE: FF FE 00 00 also begins with FF FE, so the shorter mark
    // would win and leave two zero bytes in the text.
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return std::make_pair(QStringConverter::Utf32LE, 4);
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return std::make_pair(QStringConverter::Utf32BE, 4);
    if (starts({0xFF, 0xFE}))
        return std::make_pair(QStringConverter::Utf16LE, 2);
    if (starts({0xFE, 0xFF}))
        return std::make_pair(QStringConverter::Utf16BE, 2);
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// TTextFileReader

TTextFileReader::TTextFileReader(const QString& Filename)
{
    auto file = std::make_unique<QFile>(Filename);
    if (!file->open(QIODevice::ReadOnly))
        throw EFOpenError(OpenErrorText("Cannot open file \"%s\". %s", Filename, *file));
    FDevice = file.get();
    FOwned = std::move(file);
}

TTextFileReader::TTextFileReader(QIODevice* Stream) : FDevice(Stream)
{
    if (!FDevice)
        throw EArgumentNilException(QStringLiteral("Stream"));
}

TTextFileReader::~TTextFileReader() = default;

// Appends the next chunk to the unread rest of FBuffer and moves FPos back to 0, so positions a
// caller took before the call no longer hold. True means only that progress was made, not that
// there is new text: the first bytes may still be waiting in FPending.
bool TTextFileReader::Fill()
{
    if (FDeviceDone)
        return false;
    const QByteArray chunk = FDevice->read(kReadChunk);
    if (chunk.isEmpty())
        FDeviceDone = true;
    if (!FDecoder) {
        FPending += chunk;
        // Four bytes tell every mark apart; a shorter text is decided at its end.
        if (FPending.size() < 4 && !FDeviceDone)
            return true;
        QStringConverter::Encoding encoding = QStringConverter::Utf8;
        int skip = 0;
        if (const auto bom = EncodingFromBom(FPending)) {
            encoding = bom->first;
            skip = bom->second;
        }
        // Only the first mark is taken away; a second one is text.
        FDecoder.emplace(encoding, QStringConverter::Flag::ConvertInitialBom);
        FBuffer = FBuffer.mid(FPos) + FDecoder->decode(QByteArrayView(FPending).sliced(skip));
        FPos = 0;
        FPending.clear();
        return true;
    }
    // The decoder keeps its state between calls, so a character whose bytes are split over two
    // chunks still comes out whole.
    FBuffer = FBuffer.mid(FPos) + FDecoder->decode(chunk);
    FPos = 0;
    return !chunk.isEmpty();
}

bool TTextFileReader::EndOfFile()
{
    // Loops because one Fill may add no text, for instance while fewer than four bytes have
    // arrived or when the file holds nothing but a mark.
    while (FPos >= FBuffer.size()) {
        if (!Fill() && FDeviceDone && FPending.isEmpty())
            return FPos >= FBuffer.size();
    }
    return false;
}

QString TTextFileReader::ReadLine()
{
    if (EndOfFile())
        return {};
    // Collects the line over as many chunks as it spans; each pass adds what the buffer holds up
    // to a line end.
    QString line;
    for (;;) {
        qsizetype i = FPos;
        const qsizetype n = FBuffer.size();
        while (i < n && FBuffer[i] != QLatin1Char('\r') && FBuffer[i] != QLatin1Char('\n'))
            ++i;
        line += QStringView(FBuffer).mid(FPos, i - FPos);
        FPos = i;
        if (i < n) {
            const bool cr = FBuffer[i] == QLatin1Char('\r');
            ++FPos;
            // A CR at the end of the buffer may be the first half of CR LF.
            if (cr && FPos >= FBuffer.size())
                Fill();
            // Looks at FPos rather than i, since Fill may just have replaced the buffer. With "a",
            // CR at the end of one chunk and LF, "b" in the next, the LF is skipped here and does
            // not become an empty line.
            if (cr && FPos < FBuffer.size() && FBuffer[FPos] == QLatin1Char('\n'))
                ++FPos;
            return line;
        }
        // The last line may lack a line end; it is returned once the device has nothing more to
        // give.
        if (!Fill() && FDeviceDone && FPending.isEmpty() && FPos >= FBuffer.size())
            return line;
    }
}

// ---------------------------------------------------------------------------
// TTextFileWriter

TTextFileWriter::TTextFileWriter(const QString& Filename, QStringConverter::Encoding Encoding, bool WriteBom)
{
    auto file = std::make_unique<QFile>(Filename);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(OpenErrorText("Cannot create file \"%s\". %s", Filename, *file));
    FDevice = file.get();
    FOwned = std::move(file);
    Init(Encoding, WriteBom);
}

TTextFileWriter::TTextFileWriter(QIODevice* Stream, QStringConverter::Encoding Encoding, bool WriteBom)
    : FDevice(Stream)
{
    if (!FDevice)
        throw EArgumentNilException(QStringLiteral("Stream"));
    Init(Encoding, WriteBom);
}

void TTextFileWriter::Init(QStringConverter::Encoding Encoding, bool WriteBom)
{
    FEncoder.emplace(Encoding, QStringConverter::Flag::Default);
    // A sequential device has no position to compare, so it gets no mark, and neither does a
    // device already positioned past its beginning.
    const bool atStart = !FDevice->isSequential() && FDevice->pos() == 0;
    const bool hasBom = Encoding == QStringConverter::Utf8 || Encoding == QStringConverter::Utf16 ||
                        Encoding == QStringConverter::Utf16LE || Encoding == QStringConverter::Utf16BE ||
                        Encoding == QStringConverter::Utf32 || Encoding == QStringConverter::Utf32LE ||
                        Encoding == QStringConverter::Utf32BE;
    // The mark is written at once, so even a file without lines carries it.
    if (WriteBom && atStart && hasBom)
        FBuffer = QString(QChar(0xFEFF));
}

TTextFileWriter::~TTextFileWriter()
{
    // Nobody is left to hear an error here: it is logged with its cause.
    try {
        // Runs before the members are destroyed, so an owned file is still open. An exception
        // leaving a destructor would end the program, which is why everything derived from
        // std::exception is caught.
        Flush();
    } catch (const std::exception& E) {
        qCWarning(lcTextFile).noquote() << "The text writer could not write its last"
                                        << "text:" << MessageWithCauses(E).replace(QLatin1Char('\n'), "; ");
    }
}

void TTextFileWriter::Write(const QString& Data)
{
    FBuffer += Data;
    if (FBuffer.size() >= kWriteBuffer)
        Flush();
}

void TTextFileWriter::WriteLine(const QString& Line)
{
    // Level 2 puts four blanks before the line. Only the start of Line is indented, not what
    // follows a line break inside it, and Write adds no indentation at all.
    Write(QString(2 * g_indentLevel.load(), QLatin1Char(' ')) + Line + QStringLiteral("\r\n"));
}

void TTextFileWriter::Flush()
{
    if (FBuffer.isEmpty())
        return;
    const QByteArray bytes = FEncoder->encode(FBuffer);
    // Cleared before the write, so text the device refused is not tried again by a later Flush or
    // by the destructor.
    FBuffer.clear();
    // A write that takes only part of the bytes counts as a failure too.
    if (FDevice->write(bytes) != bytes.size()) {
        const auto* file = qobject_cast<QFileDevice*>(FDevice);
        RaiseWithCause(
            EWriteError(QStringLiteral("Stream write error")),
            QStringLiteral("Writing %1 bytes to %2 failed: %3")
                .arg(bytes.size())
                .arg(file ? file->fileName() : QStringLiteral("the stream"), FDevice->errorString()));
    }
    if (auto* file = qobject_cast<QFileDevice*>(FDevice))
        file->flush();
}

void TTextFileWriter::Indent()
{
    ++g_indentLevel;
}

void TTextFileWriter::UnIndent()
{
    int32_t level = g_indentLevel.load();
    // A failed exchange reloads level, so the test against zero is repeated with the current value
    // and concurrent calls cannot take the level below zero.
    while (level > 0 && !g_indentLevel.compare_exchange_weak(level, level - 1)) {
    }
}

int32_t TTextFileWriter::IndentLevel()
{
    return g_indentLevel.load();
}

void ReplaceTextFile(const QString& FileName, const std::function<void(TTextFileWriter&)>& Write,
                     QStringConverter::Encoding Encoding, bool WriteBom)
{
    // The inner block ends the writer's life before Commit, while the device it writes to still
    // exists. Flush is called explicitly because the destructor would only log a failure. Any
    // exception that leaves the block skips Commit.
    TFileReplacer File(FileName);
    {
        TTextFileWriter Writer(&File.Device(), Encoding, WriteBom);
        try {
            Write(Writer);
            Writer.Flush();
        } catch (const EWriteError&) {
            // A refused write: Commit tells it in the replacer's words.
            if (File.WriteFailure().isEmpty())
                throw;
        }
    }
    File.Commit();
}

// A line end closes a line and does not open another: "a\r\nb\n" gives "a" and "b", while "a\n\nb"
// gives "a", an empty line and "b". An empty text gives no lines.
QStringList SplitTextLines(const QString& Text)
{
    QStringList lines;
    const qsizetype n = Text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(Text.mid(start, i - start));
            ++i;
            if (c == QLatin1Char('\r') && i < n && Text[i] == QLatin1Char('\n'))
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

} // namespace trv
