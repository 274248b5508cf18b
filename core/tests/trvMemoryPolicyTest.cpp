#include "trvMemoryPolicy.h"
#include "trvProcessors.h"

#include "ProgramHeap.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

using trvtest::MinorFaults;
using trvtest::ResidentBytes;

constexpr int64_t kMiB = int64_t(1) << 20;
const size_t kPage = size_t(sysconf(_SC_PAGESIZE));

// Memory of the test's own, in fresh pages that nothing else uses: a private
// anonymous mapping, kept out of huge pages so that each page counts apart.
class TFreshMapping
{
public:
    explicit TFreshMapping(size_t Bytes)
        : FBytes(Bytes),
          FData(mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (FData == MAP_FAILED)
            FData = nullptr;
        else
            madvise(FData, FBytes, MADV_NOHUGEPAGE);
    }
    ~TFreshMapping()
    {
        if (FData)
            munmap(FData, FBytes);
    }
    TFreshMapping(const TFreshMapping&) = delete;
    TFreshMapping& operator=(const TFreshMapping&) = delete;

    char* Data() const { return static_cast<char*>(FData); }
    size_t Bytes() const { return FBytes; }

private:
    size_t FBytes;
    void* FData;
};

// Whether this kernel fills pages in on request, asked of the kernel itself.
bool KernelPopulatesOnRequest()
{
    TFreshMapping probe(16 * kPage);
    return probe.Data() && madvise(probe.Data(), probe.Bytes(), MADV_POPULATE_WRITE) == 0;
}

// The faults a write of Bytes of fresh memory adds for a sanitizer, when
// the write reaches one byte of each page (Whole false) or all of them:
// each write first reads (AddressSanitizer) or writes (ThreadSanitizer) the
// shadow of what it writes, and a fresh region's shadow is fresh too.
// AddressSanitizer keeps one shadow byte for eight: one shadow page faults
// in per eight pages written, however much of each. ThreadSanitizer's
// shadow faults in two pages per page written at one byte and eight per
// page written whole (measured with this compiler's runtime, on fresh
// mappings with and without their pages filled in first).
int64_t SanitizerFaults(size_t Bytes, bool Whole)
{
    const auto pages = int64_t(Bytes / kPage);
#if defined(__SANITIZE_ADDRESS__)
    (void)Whole;
    return pages / 8 + 1;
#elif defined(__SANITIZE_THREAD__)
    return pages * (Whole ? 8 : 2) + 1;
#else
    (void)pages;
    (void)Whole;
    return 0;
#endif
}

// Page faults taken by writing every page of [Data, Data + Bytes).
int64_t FaultsOfWriting(char* Data, size_t Bytes)
{
    const int64_t before = MinorFaults();
    for (size_t i = 0; i < Bytes; i += kPage)
        Data[i] = 1;
    asm volatile("" : : "r"(Data) : "memory");
    return MinorFaults() - before;
}

// A block of Bytes from the heap, written whole and left allocated.
char* WrittenBlock(size_t Bytes)
{
    auto* block = static_cast<char*>(std::malloc(Bytes));
    if (block)
        std::memset(block, 1, Bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// Page faults taken by making a block of Bytes, writing it whole and freeing it.
int64_t FaultsOfOneBlock(size_t Bytes)
{
    const int64_t before = MinorFaults();
    std::free(WrittenBlock(Bytes));
    return MinorFaults() - before;
}

// A month's image at the largest size a panel shows: 3600 x 1800 floats.
constexpr size_t kMonthImage = size_t(3600) * 1800 * 4;

// The requests PrepareLargeBlock makes, answered with Result (and errno
// EINVAL when it fails, as a kernel without the request answers).
struct TAdviceLog
{
    struct TCall
    {
        uintptr_t Start;
        size_t Bytes;
        int Advice;
    };
    static inline std::vector<TCall> Calls;
    static inline int Result = 0;
    // The requests of a large block come from several threads at once.
    static inline std::mutex Lock;

    static int Advise(void* Start, size_t Bytes, int Advice)
    {
        const std::lock_guard<std::mutex> hold(Lock);
        Calls.push_back({reinterpret_cast<uintptr_t>(Start), Bytes, Advice});
        if (Result != 0)
            errno = EINVAL;
        return Result;
    }
};

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// How many pieces a large block's pages are filled in by on this processor.
size_t PopulatePieces()
{
    return std::clamp(trv::UsableProcessors(), 1u, trv::PopulateRequests);
}

// A block that starts one byte past a vector's start, and its whole pages.
struct TOffsetBlock
{
    explicit TOffsetBlock(size_t Bytes) : Block(Bytes, 'x')
    {
        const auto begin = reinterpret_cast<uintptr_t>(Block.data());
        First = (begin + 1 + kPage - 1) / kPage * kPage;
        End = (begin + Block.size()) / kPage * kPage;
    }
    char* Data() { return Block.data() + 1; }
    size_t Bytes() const { return Block.size() - 1; }

    std::vector<char> Block;
    uintptr_t First = 0, End = 0;
};

} // namespace

// The populate request alone (no huge pages to hide the faults): a readied
// block takes its pages in one call, its writes then fault no more; the
// same block unreadied faults once a page.
TEST(MemoryPolicy, AReadiedBlockTakesItsPagesInOneRequest)
{
    if (!KernelPopulatesOnRequest())
        GTEST_SKIP() << "this kernel does not fill pages in on request (MADV_POPULATE_WRITE: EINVAL)";
    constexpr size_t kBytes = size_t(16) << 20; // 4,096 pages
    TFreshMapping readied(kBytes), plain(kBytes);
    ASSERT_TRUE(readied.Data() && plain.Data());
    const size_t pages = kBytes / kPage;

    EXPECT_TRUE(trv::PrepareLargeBlock(readied.Data(), readied.Bytes()));
    EXPECT_LT(FaultsOfWriting(readied.Data(), readied.Bytes()), 64 + SanitizerFaults(kBytes, false));
    EXPECT_GE(FaultsOfWriting(plain.Data(), plain.Bytes()), int64_t(pages) * 9 / 10);
}

// What filling a block ahead of a writer asks of the system. A block of its
// own mapping: huge pages over its whole pages first, then one populate
// request a piece, at huge-page bounds, for every piece but the last (the
// writer's), all made by the time the filler goes. A heap block: readied at
// once as PrepareLargeBlock readies it.
TEST(MemoryPolicy, FillingAheadLeavesTheLastPieceToTheWriter)
{
    const size_t pieces = PopulatePieces();
    for (const bool ownMapping : {false, true}) {
        SCOPED_TRACE(ownMapping ? "a global map's image" : "a heap block");
        TAdviceLog::Calls.clear();
        TAdviceLog::Result = 0;
        TOffsetBlock block(ownMapping ? size_t(7201) * 3600 * 4 : trv::LargeBlockBytes * 3 + 123);
        const uintptr_t first = block.First, end = block.End;
        {
            trv::TPagesFilledAhead ahead(block.Data(), block.Bytes(), &TAdviceLog::Advise);
        }
        std::vector<TAdviceLog::TCall> calls = TAdviceLog::Calls;
        if (!ownMapping) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].Advice, MADV_POPULATE_WRITE);
            EXPECT_EQ(calls[0].Start, first);
            EXPECT_EQ(calls[0].Start + calls[0].Bytes, end);
            continue;
        }
        ASSERT_EQ(calls.size(), pieces);
        EXPECT_EQ(calls[0].Advice, MADV_HUGEPAGE);
        EXPECT_EQ(calls[0].Start, first);
        EXPECT_EQ(calls[0].Start + calls[0].Bytes, end);
        std::sort(calls.begin() + 1, calls.end(),
                  [](const TAdviceLog::TCall& A, const TAdviceLog::TCall& B) { return A.Start < B.Start; });
        uintptr_t next = first;
        for (size_t i = 1; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].Advice, MADV_POPULATE_WRITE);
            EXPECT_EQ(calls[i].Start, next);
            next = calls[i].Start + calls[i].Bytes;
            EXPECT_EQ(next % kHugePage, 0u);
        }
        // The writer's piece: about a share of the block, never nothing.
        EXPECT_LT(next, end);
        EXPECT_GE(end - next, (end - first) / pieces - kHugePage);
    }
}

// Writing a fresh block from its end while its pages are filled ahead of the
// writer: every byte is what was written.
TEST(MemoryPolicy, ABlockFilledAheadHoldsWhatItsWriterWrote)
{
    constexpr size_t kBytes = size_t(64) << 20;
    TFreshMapping block(kBytes);
    ASSERT_TRUE(block.Data());
    {
        trv::TPagesFilledAhead ahead(block.Data(), block.Bytes());
        for (size_t i = kBytes; i-- > 0;)
            block.Data()[i] = char(i * 31 % 251);
    }
    for (size_t i = 0; i < kBytes; ++i)
        ASSERT_EQ(block.Data()[i], char(i * 31 % 251)) << i;
}

// What PrepareLargeBlock asks of the system, and what it does when the
// kernel lacks the request. A heap block: one populate request over the
// whole pages inside it, and no huge-page advice, since the heap's range
// outlives it. A block of its own mapping (OwnMappingBytes or more): the
// huge-page advice over those pages first, then populate requests that
// cover them exactly once, split at huge-page boundaries, as many as the
// processor has threads up to PopulateRequests. A refusal leaves the block
// as it was and usable.
TEST(MemoryPolicy, PrepareLargeBlockFillsEveryWholePageOnceAndFallsBackWhenRefused)
{
    const size_t requests = PopulatePieces();
    struct TCase
    {
        const char* What;
        size_t Bytes;
        int Result;
        bool Readied;
        bool OwnMapping;
    } cases[] = {
        {"a heap block, readied", trv::LargeBlockBytes * 3 + 123, 0, true, false},
        {"a heap block, refused", trv::LargeBlockBytes * 3 + 123, -1, false, false},
        {"a block of its own mapping, readied", trv::OwnMappingBytes + 123, 0, true, true},
        {"a block of its own mapping, refused", trv::OwnMappingBytes + 123, -1, false, true},
        {"a global map's bitmap, readied", size_t(7201) * 3600 * 4, 0, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TAdviceLog::Calls.clear();
        TAdviceLog::Result = c.Result;
        TOffsetBlock offset(c.Bytes);
        std::vector<char>& block = offset.Block;
        const uintptr_t first = offset.First, end = offset.End;
        EXPECT_EQ(trv::PrepareLargeBlock(offset.Data(), offset.Bytes(), &TAdviceLog::Advise), c.Readied);

        std::vector<TAdviceLog::TCall> populates;
        for (size_t i = 0; i < TAdviceLog::Calls.size(); ++i) {
            const TAdviceLog::TCall& call = TAdviceLog::Calls[i];
            if (call.Advice == MADV_HUGEPAGE) {
                EXPECT_TRUE(c.OwnMapping) << "huge pages asked for a heap block";
                EXPECT_EQ(i, 0u) << "huge pages asked for after a populate request";
                EXPECT_EQ(call.Start, first);
                EXPECT_EQ(call.Start + call.Bytes, end);
            } else {
                EXPECT_EQ(call.Advice, MADV_POPULATE_WRITE);
                populates.push_back(call);
            }
        }
        EXPECT_EQ(TAdviceLog::Calls.size(), populates.size() + (c.OwnMapping ? 1 : 0));
        // The requests tile the whole pages: in order, without a gap or an
        // overlap, inner bounds on huge pages.
        std::sort(populates.begin(), populates.end(),
                  [](const TAdviceLog::TCall& A, const TAdviceLog::TCall& B) { return A.Start < B.Start; });
        ASSERT_FALSE(populates.empty());
        EXPECT_EQ(populates.front().Start, first);
        EXPECT_EQ(populates.back().Start + populates.back().Bytes, end);
        for (size_t i = 1; i < populates.size(); ++i) {
            EXPECT_EQ(populates[i].Start, populates[i - 1].Start + populates[i - 1].Bytes);
            EXPECT_EQ(populates[i].Start % kHugePage, 0u);
        }
        if (c.OwnMapping) {
            EXPECT_LE(populates.size(), requests);
            // One request a thread where the block has huge pages enough.
            if (c.Bytes >= requests * 4 * kHugePage)
                EXPECT_EQ(populates.size(), requests);
        } else {
            EXPECT_EQ(populates.size(), 1u);
        }
        std::memset(block.data(), 'y', block.size());
        EXPECT_EQ(block.front(), 'y');
        EXPECT_EQ(block.back(), 'y');
    }
}

// Blocks below the threshold and empty ones are left alone: no request.
TEST(MemoryPolicy, SmallBlocksAreNotReadied)
{
    TAdviceLog::Calls.clear();
    TAdviceLog::Result = 0;
    std::vector<char> small(trv::LargeBlockBytes - 1, 'x');
    EXPECT_FALSE(trv::PrepareLargeBlock(small.data(), small.size(), &TAdviceLog::Advise));
    EXPECT_FALSE(trv::PrepareLargeBlock(nullptr, trv::LargeBlockBytes * 4, &TAdviceLog::Advise));
    EXPECT_TRUE(TAdviceLog::Calls.empty());
    EXPECT_EQ(small.back(), 'x');
}

// A vector's reserve readied: the elements it held are kept, and the new
// part is written without a fault per page. 64 MiB is above the heap's own
// mapping threshold whatever the policy, so the block is fresh memory.
TEST(MemoryPolicy, AReadiedVectorKeepsItsElementsAndIsWrittenWithoutAFaultPerPage)
{
    if (!KernelPopulatesOnRequest())
        GTEST_SKIP() << "this kernel does not fill pages in on request (MADV_POPULATE_WRITE: EINVAL)";
    constexpr size_t kCount = size_t(16) << 20; // 64 MiB of floats: 16,384 pages
    std::vector<float> values{1.5f, -2.5f};
    trv::ReserveLargeBlock(values, kCount);
    ASSERT_GE(values.capacity(), kCount);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.5f}));
    const int64_t before = MinorFaults();
    values.resize(kCount, 3.0f);
    const int64_t faults = MinorFaults() - before;
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -2.5f);
    EXPECT_EQ(values[kCount - 1], 3.0f);
    EXPECT_LT(faults, 512 + SanitizerFaults(kCount * sizeof(float), true));
}

// The cases below set the heap's policy for their whole process: each runs
// in a new process of its own, on a heap that no earlier case has touched.

// A month's image made again takes the pages of the last: no fault per page.
// Once the free pages have gone back, the next takes fresh ones.
TEST(MemoryPolicy, AMonthsImageMadeAgainReusesThePagesOfTheLast)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    const int64_t pages = int64_t(kMonthImage / kPage); // 6,328
    EXPECT_GT(FaultsOfOneBlock(kMonthImage), pages / 2);
    EXPECT_LT(FaultsOfOneBlock(kMonthImage), 256);
    EXPECT_LT(FaultsOfOneBlock(kMonthImage), 256);
    trv::ReleaseFreeMemory();
    EXPECT_GT(FaultsOfOneBlock(kMonthImage), pages / 2);
}

// Work that takes more than the heap keeps goes back when it frees it, with
// nothing live above it: eight months' images at once (at the heap's top),
// and one block above the own-mapping threshold (a page printed at full
// resolution).
TEST(MemoryPolicy, OneOffWorkGoesBackWhenFreed)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    const int64_t start = ResidentBytes();
    std::vector<char*> images;
    for (int i = 0; i < 8; ++i)
        images.push_back(WrittenBlock(kMonthImage));
    EXPECT_GT(ResidentBytes() - start, 8 * int64_t(kMonthImage) * 9 / 10);
    for (char* image : images)
        std::free(image);
    // At most the kept free top stays (and some slack for the test's own).
    EXPECT_LT(ResidentBytes() - start, int64_t(trv::KeptFreeTopBytes) + 4 * kMiB);

    const int64_t beforePage = ResidentBytes();
    std::free(WrittenBlock(trv::OwnMappingBytes * 2));
    EXPECT_LT(ResidentBytes() - beforePage, 4 * kMiB);
}

// Blocks freed below a live one stay, however small the live one, until a
// release point gives their pages back: here 44 MiB below 64 bytes.
TEST(MemoryPolicy, BlocksFreedBelowALiveOneStayUntilTheNextReleasePoint)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    constexpr size_t kBlock = size_t(4) << 20;
    const int64_t start = ResidentBytes();
    std::vector<char*> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(WrittenBlock(kBlock));
    // The last made lies above the others; shrunk, it keeps its place.
    char* live = static_cast<char*>(std::realloc(blocks.back(), 64));
    ASSERT_EQ(live, blocks.back());
    blocks.pop_back();
    for (char* block : blocks)
        std::free(block);
    EXPECT_GT(ResidentBytes() - start, 11 * int64_t(kBlock) * 9 / 10);
    trv::ReleaseFreeMemory();
    EXPECT_LT(ResidentBytes() - start, 4 * kMiB);
    EXPECT_EQ(live[63], 1);
    std::free(live);
}

// Free blocks of a worker thread go back too: a worker's month image,
// freed, is given back by ReleaseFreeMemory called on another thread.
TEST(MemoryPolicy, ReleaseFreeMemoryGivesBackAWorkerThreadsFreeBlocks)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    const int64_t start = ResidentBytes();
    int64_t written = 0;
    std::thread worker([&] {
        char* image = WrittenBlock(kMonthImage);
        written = ResidentBytes() - start;
        std::free(image);
    });
    worker.join();
    EXPECT_GT(written, int64_t(kMonthImage) * 9 / 10);
    trv::ReleaseFreeMemory();
    EXPECT_LT(ResidentBytes() - start, 4 * kMiB);
}
