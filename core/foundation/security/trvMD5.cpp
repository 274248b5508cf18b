/*
 * Computes MD5 digests through OpenSSL, in one call for a string or a file, or stepwise with
 * MD5Init, MD5Update and MD5Final. A context owns its OpenSSL handle and keeps a count of the bits
 * taken in. A null handle means not started, and MD5Update and MD5Final then call MD5Init
 * themselves.
 */
#include "trvMD5.h"

#include "trvSysUtils.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace trv {

namespace {

// Keeps a 64-bit count of bits in two words, the low one first. One byte added to {0xFFFFFFF8, 0}
// adds 8 bits and carries over to {0, 1}.
void AddBits(MD5Count& Count, uint64_t Bytes)
{
    const uint64_t bits = ((uint64_t(Count[1]) << 32) | Count[0]) + (Bytes << 3);
    Count[0] = uint32_t(bits);
    Count[1] = uint32_t(bits >> 32);
}

} // namespace

// Duplicates the digest state instead of sharing the handle, since each context frees its own.
MD5Context::MD5Context(const MD5Context& Other) : Count(Other.Count)
{
    if (Other.Handle) {
        Handle = EVP_MD_CTX_new();
        if (Handle && EVP_MD_CTX_copy_ex(Handle, Other.Handle) != 1) {
            EVP_MD_CTX_free(Handle);
            Handle = nullptr;
        }
    }
}

MD5Context& MD5Context::operator=(const MD5Context& Other)
{
    if (this != &Other) {
        // The old handle ends up in copy, which frees it on leaving the block.
        MD5Context copy(Other);
        std::swap(Count, copy.Count);
        std::swap(Handle, copy.Handle);
    }
    return *this;
}

MD5Context::~MD5Context()
{
    Clear();
}

void MD5Context::Clear()
{
    EVP_MD_CTX_free(Handle); // also wipes OpenSSL's copy of the state
    Handle = nullptr;
    Count = {};
}

void MD5Init(MD5Context& Context)
{
    // Frees the handle of an earlier use, so a context can be started again without a leak.
    Context.Clear();
    Context.Handle = EVP_MD_CTX_new();
    if (Context.Handle && EVP_DigestInit_ex(Context.Handle, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(Context.Handle);
        Context.Handle = nullptr;
    }
}

void MD5Update(MD5Context& Context, const void* Input, uint32_t Length)
{
    if (!Context.Handle)
        MD5Init(Context);
    if (Length == 0 || !Context.Handle)
        return;
    EVP_DigestUpdate(Context.Handle, Input, Length);
    AddBits(Context.Count, Length);
}

void MD5Final(MD5Context& Context, MD5Digest& Digest)
{
    if (!Context.Handle)
        MD5Init(Context);
    Digest = {};
    unsigned int length = 0;
    const bool done = Context.Handle && EVP_DigestFinal_ex(Context.Handle, Digest.data(), &length) == 1 &&
                      length == Digest.size();
    // Comes before the throw, so the context is back to not started whether or not the digest was
    // made.
    Context.Clear();
    if (!done) {
        // Sixteen zero bytes would pass for a digest: say why there is none.
        const unsigned long code = ERR_get_error();
        char reason[256] = "no reason given";
        if (code != 0)
            ERR_error_string_n(code, reason, sizeof reason);
        // Empties this thread's OpenSSL error queue, so that a later failure does not report an
        // entry left over from this one.
        ERR_clear_error();
        Digest = {};
        throw EInvalidOperation(
            QStringLiteral("The MD5 digest could not be computed: %1").arg(QLatin1String(reason)));
    }
}

MD5Digest MD5String(const QByteArray& S)
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, S.constData(), uint32_t(S.size()));
    MD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

MD5Digest MD5File(const QString& FileName)
{
    MD5Context context;
    MD5Init(context);
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly)) {
        // Read in pieces: the whole file is digested, whatever its size.
        MD5Context partial(context);
        // Pieces of at most 1 MiB keep got within the uint32_t that MD5Update takes.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        bool failed = false;
        for (;;) {
            const qint64 got = file.read(chunk.data(), chunk.size());
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            MD5Update(partial, chunk.constData(), uint32_t(got));
        }
        // Takes over the state only after the whole file was read. When opening or reading fails,
        // context has taken in nothing, and the result is the digest of empty input, not of a part
        // of the file.
        if (!failed)
            context = partial;
    }
    MD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

QByteArray MD5Print(const MD5Digest& Digest)
{
    return QByteArray(reinterpret_cast<const char*>(Digest.data()), qsizetype(Digest.size())).toHex();
}

bool MD5Match(const MD5Digest& D1, const MD5Digest& D2)
{
    return D1 == D2;
}

} // namespace trv
