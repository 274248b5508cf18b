/*
 * Turns single-byte table text into QString through 256-entry tables chosen by a language-driver
 * byte. FromLanguageDriver looks the byte up in kDrivers, then takes the page from a cache shared
 * by the process, building it with iconv on the first request. Windows-1252 comes from constants
 * here, so the fallback needs no converter. Decode itself only indexes the finished table.
 */
#include "dbfCodePage.h"

#include <QMutex>
#include <QMutexLocker>

#include <iconv.h>

#include <map>
#include <memory>

namespace trv {

namespace {

constexpr char16_t kUndefined = 0xFFFD;

// The language-driver bytes of dBASE and the shapefile tools, with the
// single-byte code page each names.
struct TDriverEntry
{
    uint8_t Driver;
    int CodePage;
};

constexpr TDriverEntry kDrivers[] = {
    {0x01, 437},   {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
    {0x0B, 437},   {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
    {0x14, 850},   {0x15, 437},  {0x16, 850},  {0x17, 865},   {0x18, 437},  {0x19, 437},  {0x1A, 850},
    {0x1B, 437},   {0x1C, 863},  {0x1D, 850},  {0x1F, 852},   {0x22, 852},  {0x23, 852},  {0x24, 860},
    {0x25, 850},   {0x26, 866},  {0x37, 850},  {0x40, 852},   {0x50, 874},  {0x57, 1252}, {0x58, 1252},
    {0x59, 1252},  {0x64, 852},  {0x65, 866},  {0x66, 865},   {0x67, 861},  {0x6A, 737},  {0x6B, 857},
    {0x6C, 863},   {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},  {0x86, 737},  {0x87, 852},  {0x88, 857},
    {0x96, 10007}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},  {0xCB, 1253}, {0xCC, 1257},
};

// The bytes 0x80 to 0x9F of Windows-1252; the rest is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};

// Outside 0x80 to 0x9F the byte value is already the code point: 0xE9 stays U+00E9, while 0x80
// takes entry 0 of the high table, U+20AC.
std::array<char16_t, 256> Windows1252Table()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b);
    return table;
}

// Gives the converter's name for the pages it does not know by number; for the others nullptr
// makes BuildTable form the name itself, as in "CP850" for 850.
const char* IconvName(int CodePage)
{
    switch (CodePage) {
    case 10000:
        return "MACINTOSH";
    case 10007:
        return "MACCYRILLIC";
    default:
        return nullptr;
    }
}

// The table of a code page through the C library's converter, one byte at a
// time; false when the converter does not know the code page.
bool BuildTable(int CodePage, std::array<char16_t, 256>& Table)
{
    const QByteArray name =
        IconvName(CodePage) ? QByteArray(IconvName(CodePage)) : "CP" + QByteArray::number(CodePage);
    // The byte order is named so that no byte order mark is written; one would add two bytes and
    // break the length test below.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return false;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof(out);
        // Returns the converter to its initial state, so that a byte that failed cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv lowers outLeft by what it writes: one unit leaves 6 of the 8 bytes, and 8 - 6 = 2
        // passes the test. In code page 850 the byte 0x80 gives C7 00, joined low byte first to
        // 0x00C7.
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // One byte must give exactly one UTF-16 unit.
        if (done == size_t(-1) || inLeft != 0 || sizeof(out) - outLeft != 2)
            Table[b] = kUndefined;
        else
            Table[b] = char16_t(out[0] | (out[1] << 8));
    }
    iconv_close(cd);
    return true;
}

} // namespace

int DBFCodePageOfLanguageDriver(uint8_t LanguageDriver)
{
    for (const TDriverEntry& entry : kDrivers)
        if (entry.Driver == LanguageDriver)
            return entry.CodePage;
    // No entry of kDrivers has page 0, so 0 can stand for "not listed", as for driver byte 0x00.
    return 0;
}

const TDBFCodePage& TDBFCodePage::Windows1252()
{
    static const TDBFCodePage page(1252, Windows1252Table());
    return page;
}

const TDBFCodePage& TDBFCodePage::FromLanguageDriver(uint8_t LanguageDriver)
{
    const int number = DBFCodePageOfLanguageDriver(LanguageDriver);
    if (number == 0 || number == 1252)
        return Windows1252();
    static QMutex lock;
    static std::map<int, std::unique_ptr<TDBFCodePage>> pages;
    // Held over the search, the build and the insert, so two threads cannot build the same page
    // twice. Entries are not removed, which keeps a returned reference valid after the lock is
    // released.
    QMutexLocker locker(&lock);
    auto it = pages.find(number);
    if (it == pages.end()) {
        std::array<char16_t, 256> table{};
        std::unique_ptr<TDBFCodePage> page;
        if (BuildTable(number, table))
            page = std::make_unique<TDBFCodePage>(number, table);
        // A page the converter does not know is stored as a null pointer, so the build is not
        // tried again; such a driver gets Windows1252(), and Number() then gives 1252.
        it = pages.emplace(number, std::move(page)).first;
    }
    return it->second ? *it->second : Windows1252();
}

QString TDBFCodePage::Decode(const char* Bytes, qsizetype Length) const
{
    QString text(Length, Qt::Uninitialized);
    QChar* out = text.data();
    // The cast matters where char is signed: byte 0xE9 would otherwise be index -23 instead of
    // 233.
    for (qsizetype i = 0; i < Length; ++i)
        out[i] = QChar(FTable[static_cast<unsigned char>(Bytes[i])]);
    return text;
}

} // namespace trv
