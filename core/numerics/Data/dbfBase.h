#pragma once

#include <cstdint>

namespace trv {

// Encodings of a table's character fields.
enum TDBFCharEncoding
{
    dceAscii
};

// Base of the table reader: block size and character encoding.
class TDBFBase
{
public:
    TDBFBase() = default;
    virtual ~TDBFBase() = default;

    int32_t BlockSize() const { return FBlockSize; }
    TDBFCharEncoding CharEncoding() const { return FCharEncoding; }

private:
    int32_t FBlockSize = 512;
    TDBFCharEncoding FCharEncoding = dceAscii;
};

} // namespace trv
