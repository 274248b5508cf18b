#pragma once

#include "trvFormat.h"

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace trv {

// Reads lines of text from a file or a device. The text is UTF-8 unless it
// begins with a byte-order mark (UTF-8, UTF-16 or UTF-32), which then decides
// the encoding and is not part of the first line. Lines end at CR, LF or
// CR LF; the line end is not part of the line.
class TTextFileReader
{
public:
    // Opens the file for reading; EFOpenError when it cannot be opened.
    explicit TTextFileReader(const QString& Filename);
    // Reads from the device's current position; the device stays the
    // caller's and must be open for reading.
    explicit TTextFileReader(QIODevice* Stream);
    ~TTextFileReader();
    TTextFileReader(const TTextFileReader&) = delete;
    TTextFileReader& operator=(const TTextFileReader&) = delete;

    // The next line; the empty text at the end of the text.
    QString ReadLine();
    bool EndOfFile();
    QIODevice* Stream() const { return FDevice; }

private:
    bool Fill();

    std::unique_ptr<QIODevice> FOwned;
    QIODevice* FDevice = nullptr;
    std::optional<QStringDecoder> FDecoder;
    QByteArray FPending; // bytes read before the encoding is known
    QString FBuffer;
    qsizetype FPos = 0;
    bool FDeviceDone = false;
};

// Writes lines of text to a file or a device, each line ending in CR LF.
// The encoding's byte-order mark comes first when writing starts at the
// beginning of the device (always for a file, which is created or
// overwritten), unless WriteBom is false. Every writer shares one
// indentation level of two blanks per step.
class TTextFileWriter
{
public:
    // Creates or overwrites the file; EFCreateError when it cannot.
    explicit TTextFileWriter(const QString& Filename,
                             QStringConverter::Encoding Encoding = QStringConverter::Utf8,
                             bool WriteBom = true);
    // Writes at the device's current position; the device stays the caller's.
    explicit TTextFileWriter(QIODevice* Stream, QStringConverter::Encoding Encoding = QStringConverter::Utf8,
                             bool WriteBom = true);
    // Flushes what is still buffered (a failure here can no longer be
    // reported: call Flush first to learn of it).
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    void WriteLine(const QString& Line);
    void Write(const QString& Data);
    template <typename... Args> void WriteLineFmt(const char* Pattern, const Args&... args)
    {
        WriteLine(Format(Pattern, args...));
    }
    template <typename... Args> void WriteFmt(const char* Pattern, const Args&... args)
    {
        Write(Format(Pattern, args...));
    }

    // Writes the buffered text to the device; EWriteError on failure.
    void Flush();

    static void Indent();
    static void UnIndent();
    static int32_t IndentLevel();

    QIODevice* Stream() const { return FDevice; }

private:
    void Init(QStringConverter::Encoding Encoding, bool WriteBom);

    std::unique_ptr<QIODevice> FOwned;
    QIODevice* FDevice = nullptr;
    std::optional<QStringEncoder> FEncoder;
    QString FBuffer;
};

// Writes the whole file FileName through the one save routine
// (trvFileReplacer.h): Write fills a writer on the replacer's device. A
// refused write raises EWriteError naming the file and the system's reason,
// and the earlier file stays byte for byte. Text files the user asks for are
// written so, never by a writer opened on the file's name, which cuts the
// earlier file before the first byte.
void ReplaceTextFile(const QString& FileName, const std::function<void(TTextFileWriter&)>& Write,
                     QStringConverter::Encoding Encoding = QStringConverter::Utf8, bool WriteBom = true);

// The lines of a text, split as TTextFileReader splits them.
QStringList SplitTextLines(const QString& Text);

} // namespace trv
