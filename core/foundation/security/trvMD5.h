#pragma once

// MD5 message digests (RFC 1321) with the incremental interface init, update,
// final, and helpers for byte strings and files. The digest itself is
// computed by OpenSSL; the context keeps OpenSSL's state beside the bit count.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

struct evp_md_ctx_st;

namespace trv {

using MD5Count = std::array<uint32_t, 2>;  // input bits so far, low word first
using MD5State = std::array<uint32_t, 4>;  // chaining words A, B, C, D
using MD5Block = std::array<uint32_t, 16>; // one 64-byte block as words
using MD5CBits = std::array<uint8_t, 8>;   // the bit count as the padding ends
using MD5Digest = std::array<uint8_t, 16>;
using MD5Buffer = std::array<uint8_t, 64>;

// One digest in progress. The chaining state and the bytes waiting for a
// whole block live in OpenSSL's context (Handle); Count is kept here. A
// context that was never initialised, or has been finalised, holds no
// handle and a zero count. Copies continue independently.
class MD5Context
{
public:
    MD5Context() = default;
    MD5Context(const MD5Context& Other);
    MD5Context& operator=(const MD5Context& Other);
    ~MD5Context();

    MD5Count Count{};
    evp_md_ctx_st* Handle = nullptr;

    // True when nothing is held: no handle and a zero count.
    bool IsClear() const { return Handle == nullptr && Count[0] == 0 && Count[1] == 0; }
    void Clear();
};

void MD5Init(MD5Context& Context);
// Adds Length bytes; a context that was not initialised is initialised first.
void MD5Update(MD5Context& Context, const void* Input, uint32_t Length);
// Pads, writes the digest and clears the context.
void MD5Final(MD5Context& Context, MD5Digest& Digest);

// The digest of the bytes of S.
MD5Digest MD5String(const QByteArray& S);
// The digest of the file's contents; a file that cannot be read gives the
// digest of empty input.
MD5Digest MD5File(const QString& FileName);
// 32 lower-case hexadecimal digits, first byte first.
QByteArray MD5Print(const MD5Digest& Digest);
bool MD5Match(const MD5Digest& D1, const MD5Digest& D2);

} // namespace trv
