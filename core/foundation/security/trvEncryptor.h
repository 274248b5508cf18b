#pragma once

// AES in CBC mode with the data filled with zero bytes up to whole blocks.
// The zero bytes are not removed on deciphering: callers keep exact lengths
// inside their own data.

#include "trvSysUtils.h"
#include "trvType.h"

#include <memory>

namespace trv {

// A key or initialisation vector of the wrong size.
class EEncryptorException : public Exception
{
public:
    using Exception::Exception;
};

class IEncryptor
{
public:
    virtual ~IEncryptor();
    // Key: 16, 24 or 32 bytes (AES-128, -192, -256); IV: 16 bytes.
    virtual TByteArray Encrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data) = 0;
    virtual TByteArray Decrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data) = 0;
};

// Makes one cipher context per call, so no key material stays in memory and
// one object serves all threads.
class TEncryptor : public IEncryptor
{
public:
    TByteArray Encrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data) override;
    TByteArray Decrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data) override;
};

class TEncryptorFactory
{
public:
    TEncryptorFactory() = delete;
    static std::shared_ptr<IEncryptor> GetObject();
};

} // namespace trv
