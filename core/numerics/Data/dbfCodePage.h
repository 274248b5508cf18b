#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace trv {

// The single-byte code page a dBASE table's text is written in, as its
// header's language-driver byte declares it. A table that declares none, or
// a code page that is not single-byte (the CJK drivers) or not known, is read
// as Windows-1252, the code page such tables are written in here.
class TDBFCodePage
{
public:
    // The code page of a language-driver byte. The objects live for the
    // process; tables are built once, on first use, and are safe to share
    // between threads.
    static const TDBFCodePage& FromLanguageDriver(uint8_t LanguageDriver);
    static const TDBFCodePage& Windows1252();

    // The Windows code page number (1252, 850, 1251, ...).
    int Number() const { return FNumber; }

    // Every byte mapped through the table; a byte the code page leaves
    // undefined becomes U+FFFD.
    QString Decode(const char* Bytes, qsizetype Length) const;
    QString Decode(const QByteArray& Bytes) const { return Decode(Bytes.constData(), Bytes.size()); }

    TDBFCodePage(int Number, const std::array<char16_t, 256>& Table) : FNumber(Number), FTable(Table) {}

private:
    int FNumber;
    std::array<char16_t, 256> FTable;
};

// The code page number a language-driver byte declares: 0 for none, or for
// one that is not a single-byte code page.
int DBFCodePageOfLanguageDriver(uint8_t LanguageDriver);

} // namespace trv
