/*
 * Converts between bytes and padded Base64, three bytes to four characters, using one alphabet and
 * a reverse table built from it at compile time. The array and string variants all go through
 * Encode or Decode and differ in the container they take or return. Decoding reports no errors:
 * characters outside the alphabet count as zero bits, and a last group shorter than four
 * characters is dropped.
 */
#include "trvBase64ByteEncoding.h"

#include <array>

namespace trv {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> MakeDecodeTable()
{
    std::array<uint8_t, 256> Table{}; // outside the alphabet: zero bits
    for (uint8_t I = 0; I < 64; ++I)
        Table[static_cast<uint8_t>(Alphabet[I])] = I;
    return Table;
}

constexpr std::array<uint8_t, 256> DecodeTable = MakeDecodeTable();

} // namespace

QByteArray TBase64ByteEncoding::Encode(const uint8_t* Data, size_t Size)
{
    QByteArray Out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    Out.reserve(static_cast<qsizetype>((Size + 2) / 3 * 4));
    size_t I = 0;
    for (; I + 3 <= Size; I += 3) {
        // Bytes 4D 61 6E split into the indexes 19, 22, 5 and 46, giving "TWFu".
        const uint32_t V = (uint32_t(Data[I]) << 16) | (uint32_t(Data[I + 1]) << 8) | Data[I + 2];
        Out.append(Alphabet[(V >> 18) & 63]).append(Alphabet[(V >> 12) & 63]);
        Out.append(Alphabet[(V >> 6) & 63]).append(Alphabet[V & 63]);
    }
    const size_t Rest = Size - I;
    if (Rest == 1) {
        // Eight bits need two characters, the second ending in four zero bits: 4D gives "TQ==".
        const uint32_t V = uint32_t(Data[I]) << 16;
        Out.append(Alphabet[(V >> 18) & 63]).append(Alphabet[(V >> 12) & 63]).append("==");
    } else if (Rest == 2) {
        const uint32_t V = (uint32_t(Data[I]) << 16) | (uint32_t(Data[I + 1]) << 8);
        Out.append(Alphabet[(V >> 18) & 63]).append(Alphabet[(V >> 12) & 63]);
        Out.append(Alphabet[(V >> 6) & 63]).append('=');
    }
    return Out;
}

QByteArray TBase64ByteEncoding::Decode(const char* Text, size_t Size)
{
    QByteArray Out;
    Out.reserve(static_cast<qsizetype>(Size / 4 * 3));
    for (size_t I = 0; I + 4 <= Size; I += 4) {
        uint32_t V = 0;
        for (size_t K = 0; K < 4; ++K)
            V = (V << 6) | DecodeTable[static_cast<uint8_t>(Text[I + K])];
        // Padding adds zero bits to V, so the shifts stay the same and only the byte count
        // changes: "TQ==" gives V = 4D0000 and one byte.
        int Count = 3;
        if (Text[I + 3] == '=')
            Count = Text[I + 2] == '=' ? 1 : 2;
        Out.append(static_cast<char>((V >> 16) & 0xFF));
        if (Count > 1)
            Out.append(static_cast<char>((V >> 8) & 0xFF));
        if (Count > 2)
            Out.append(static_cast<char>(V & 0xFF));
    }
    return Out;
}

namespace {

TByteArray ToBytes(const QByteArray& Text)
{
    return TByteArray(Text.begin(), Text.end());
}

} // namespace

TByteArray TBase64ByteEncoding::EncodeToBytes(const TByteArray& Bytes)
{
    return ToBytes(Encode(Bytes.data(), Bytes.size()));
}

QByteArray TBase64ByteEncoding::EncodeToString(const TByteArray& Bytes)
{
    return Encode(Bytes.data(), Bytes.size());
}

TByteArray TBase64ByteEncoding::DecodeBytes(const TByteArray& Bytes)
{
    return ToBytes(Decode(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

TByteArray TBase64ByteEncoding::DecodeString(const QByteArray& Text)
{
    return ToBytes(Decode(Text.constData(), static_cast<size_t>(Text.size())));
}

int32_t TBase64ByteEncoding::GetOutputBufferSize(int32_t Size)
{
    // Same rounding as the reserve in Encode: 0 gives 0, and 1 to 3 give 4.
    return (Size + 2) / 3 * 4;
}

} // namespace trv
