/*
 * Checks the MD5 routines first against the digests of a published suite, then against each other.
 * MD5String is the yardstick: feeding a context in pieces, reading a file and continuing from a
 * copied context must all reach the digest it gives for the same bytes. The context tests share
 * one path, in which MD5Update gathers bytes in an MD5Context and MD5Final turns them into the
 * digest. The rest pins what happens with unreadable files, a failing library and a near match.
 */
#include "trvMD5.h"

#include "CoreSvcTestHelpers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <openssl/evp.h>

using namespace trv;

namespace {

struct MD5Vector
{
    const char* Input;
    const char* Digest;
};

// The test suite of RFC 1321, appendix A.5.
const MD5Vector RfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// 1000 bytes are fifteen MD5 blocks of 64 and 40 bytes over, so the end never falls on a block
// boundary. Since 7 is odd, the values repeat only after 256 bytes, and neighbouring blocks
// differ.
QByteArray LongInput()
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data.append(char(i * 7 + 3));
    return data;
}

} // namespace

class MD5RfcSuite : public testing::TestWithParam<MD5Vector>
{
};

TEST_P(MD5RfcSuite, StringDigestPrintsTheRfcValue)
{
    EXPECT_EQ(MD5Print(MD5String(QByteArray(GetParam().Input))), QByteArray(GetParam().Digest));
}

INSTANTIATE_TEST_SUITE_P(MD5, MD5RfcSuite, testing::ValuesIn(RfcSuite));

class MD5Pieces : public testing::TestWithParam<uint32_t>
{
};

TEST_P(MD5Pieces, UpdatesInPiecesGiveTheDigestOfTheWhole)
{
    const QByteArray data = LongInput();
    const uint32_t piece = GetParam();
    MD5Context context;
    MD5Init(context);
    // The last piece is cut to what is left: with pieces of 63, fifteen make 945 bytes and the
    // last holds 55.
    for (qsizetype at = 0; at < data.size(); at += piece)
        MD5Update(context, data.constData() + at, uint32_t(std::min<qsizetype>(piece, data.size() - at)));
    // Count holds bits, low word first: 1000 bytes give 8000 and no carry. It has to be read
    // before MD5Final, which clears the context.
    EXPECT_EQ(context.Count[0], uint32_t(data.size() * 8));
    EXPECT_EQ(context.Count[1], 0u);
    MD5Digest digest;
    MD5Final(context, digest);
    EXPECT_TRUE(MD5Match(digest, MD5String(data)));
    EXPECT_TRUE(context.IsClear()) << "the context is wiped after the final step";
}

// The sizes lie around the 64-byte block: single bytes, one short of a block, exactly one, and one
// over.
INSTANTIATE_TEST_SUITE_P(MD5, MD5Pieces, testing::Values(1u, 63u, 64u, 65u));

TEST(MD5, FileDigestsItsWholeContents)
{
    QTemporaryDir dir;
    QByteArray data;
    for (int i = 0; i < 3; ++i)
        data += QByteArray(1 << 20, char('a' + i)); // spans several read pieces
    data += "tail";
    const QString path = coretest::WriteBytes(dir, QStringLiteral("data.bin"), data);
    EXPECT_TRUE(MD5Match(MD5File(path), MD5String(data)));
}

TEST(MD5, UnreadableFilesGiveTheDigestOfEmptyInput)
{
    QTemporaryDir dir;
    const MD5Digest empty = MD5String(QByteArray());
    EXPECT_TRUE(MD5Match(MD5File(dir.filePath(QStringLiteral("missing.bin"))), empty));
    EXPECT_TRUE(MD5Match(MD5File(coretest::WriteBytes(dir, QStringLiteral("empty.bin"), {})), empty));
    EXPECT_TRUE(MD5Match(MD5File(dir.path()), empty)) << "a folder is no file";
}

// When the digest cannot be computed (here: the library asked for approved
// algorithms only, which MD5 is not), the failure raises instead of handing
// out sixteen zero bytes.
TEST(MD5, ADigestThatCannotBeComputedRaises)
{
    struct TApprovedOnly
    {
        // A null library context means the default one, so the switch holds for the whole process.
        // The destructor turns it back even when the assertion below leaves the test early.
        TApprovedOnly() { Active = EVP_default_properties_enable_fips(nullptr, 1) == 1; }
        ~TApprovedOnly() { EVP_default_properties_enable_fips(nullptr, 0); }
        bool Active = false;
    };
    std::string Message;
    {
        TApprovedOnly Guard;
        ASSERT_TRUE(Guard.Active);
        try {
            MD5String("abc");
        } catch (const EInvalidOperation& E) {
            Message = E.what();
        }
    }
    // Only the start of the text is fixed. Had nothing been raised, Message would be empty and
    // this would fail.
    EXPECT_EQ(Message.rfind("The MD5 digest could not be computed: ", 0), 0u) << Message;
    EXPECT_EQ(MD5Print(MD5String("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5, MatchComparesEveryByte)
{
    const MD5Digest a = MD5String("abc");
    MD5Digest b = a;
    EXPECT_TRUE(MD5Match(a, b));
    // One bit in the last byte differs, which a comparison that stops early would miss.
    b[15] ^= 1;
    EXPECT_FALSE(MD5Match(a, b));
}

TEST(MD5, CopiedContextsContinueIndependently)
{
    MD5Context first;
    MD5Init(first);
    MD5Update(first, "ab", 2);
    MD5Context second(first);
    MD5Update(first, "c", 1);
    MD5Update(second, "d", 1);
    MD5Digest d1, d2;
    MD5Final(first, d1);
    MD5Final(second, d2);
    EXPECT_EQ(MD5Print(d1), MD5Print(MD5String("abc")));
    EXPECT_EQ(MD5Print(d2), MD5Print(MD5String("abd")));
}

TEST(MD5, UpdateWithoutInitStartsAFreshDigest)
{
    MD5Context context;
    MD5Update(context, "abc", 3);
    MD5Digest digest;
    MD5Final(context, digest);
    EXPECT_EQ(MD5Print(digest), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}
