/*
 * Enciphers and deciphers with AES-CBC through OpenSSL's EVP interface. Both directions run
 * through RunCbc and differ only in one flag; the key's length chooses the cipher, and a wrong
 * size or a failed OpenSSL call ends in EEncryptorException. TEncryptor holds no state, so the
 * factory hands the same object to every caller.
 */
#include "trvEncryptor.h"

#include <openssl/evp.h>

namespace trv {

namespace {

constexpr size_t BlockSize = 16;

const EVP_CIPHER* CipherForKey(const TByteArray& Key)
{
    switch (Key.size()) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw EEncryptorException(QStringLiteral("Invalid key size"));
    }
}

struct TCipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
};

TByteArray RunCbc(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data, bool Encrypting)
{
    const EVP_CIPHER* Cipher = CipherForKey(Key);
    if (IV.size() != BlockSize)
        throw EEncryptorException(QStringLiteral("Invalid IV size"));

    // Zero bytes up to the next whole block, for both directions.
    TByteArray Input = Data;
    // Rounds the length up to a multiple of 16: 20 bytes become (20 + 15) / 16 * 16 = 32, while 16
    // stay 16 and 0 stay 0.
    Input.resize((Data.size() + BlockSize - 1) / BlockSize * BlockSize, 0);
    TByteArray Result(Input.size());
    if (Input.empty())
        return Result;

    std::unique_ptr<EVP_CIPHER_CTX, TCipherContextDeleter> Ctx(EVP_CIPHER_CTX_new());
    int Written = 0;
    int Final = 0;
    // The chain stops at the first failing call. OpenSSL's own padding is off because the input is
    // already whole blocks: left on, enciphering would write one block more than Result holds, and
    // deciphering would expect padding bytes that Encrypt never adds.
    const bool Ok =
        Ctx &&
        EVP_CipherInit_ex(Ctx.get(), Cipher, nullptr, Key.data(), IV.data(), Encrypting ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(Ctx.get(), 0) == 1 &&
        EVP_CipherUpdate(Ctx.get(), Result.data(), &Written, Input.data(), static_cast<int>(Input.size())) ==
            1 &&
        EVP_CipherFinal_ex(Ctx.get(), Result.data() + Written, &Final) == 1;
    if (!Ok || static_cast<size_t>(Written + Final) != Result.size())
        throw EEncryptorException(QStringLiteral("Cipher failure"));
    return Result;
}

} // namespace

IEncryptor::~IEncryptor() = default;

TByteArray TEncryptor::Encrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data)
{
    return RunCbc(Key, IV, Data, true);
}

TByteArray TEncryptor::Decrypt(const TByteArray& Key, const TByteArray& IV, const TByteArray& Data)
{
    return RunCbc(Key, IV, Data, false);
}

std::shared_ptr<IEncryptor> TEncryptorFactory::GetObject()
{
    static const std::shared_ptr<IEncryptor> Shared = std::make_shared<TEncryptor>();
    return Shared;
}

} // namespace trv
