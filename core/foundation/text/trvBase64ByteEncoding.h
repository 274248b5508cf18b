#pragma once

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) over
// byte arrays. Decoding reads whole groups of four characters: characters
// after the last whole group are ignored, a group ending in "==" gives one
// byte and one ending in "=" two. Characters outside the alphabet count as
// zero bits; nothing is reported.

#include "trvType.h"

#include <QByteArray>

#include <cstdint>

namespace trv {

class TBase64ByteEncoding
{
public:
    TBase64ByteEncoding() = delete;

    static TByteArray EncodeToBytes(const TByteArray& Bytes);
    static QByteArray EncodeToString(const TByteArray& Bytes);
    static TByteArray DecodeBytes(const TByteArray& Bytes);
    static TByteArray DecodeString(const QByteArray& Text);
    // The length of the Base64 text of Size bytes.
    static int32_t GetOutputBufferSize(int32_t Size);

    // The shared workers behind the routines above and the string encoding.
    static QByteArray Encode(const uint8_t* Data, size_t Size);
    static QByteArray Decode(const char* Text, size_t Size);
};

} // namespace trv
