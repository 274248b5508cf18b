#include "trvMemoryPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults taken by making a 16 MiB buffer, writing it whole and freeing it.
long FaultsOfOneBuffer()
{
    constexpr size_t kSize = 16 << 20;
    const long before = MinorFaults();
    auto* block = static_cast<char*>(std::malloc(kSize));
    if (!block)
        return -1;
    std::memset(block, 1, kSize);
    // Keep every write: without this the compiler may drop the stores to a
    // buffer that is freed unread.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    return MinorFaults() - before;
}

// Whether the kernel fills a block's pages in when asked (Linux 5.14 on).
bool SystemFillsPagesOnRequest()
{
    std::vector<char> probe;
    probe.reserve(16 << 20);
    return trv::PrepareLargeBlock(probe.data(), probe.capacity());
}

} // namespace

// Each case runs in a process of its own, so the policy set here reaches no
// other test.
TEST(MemoryPolicy, ALargeBufferMadeAgainReusesThePagesOfTheLast)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's";
#else
    trv::ApplyLargeBufferPolicy();
    FaultsOfOneBuffer();
    // 16 MiB in fresh pages is 4,096 faults; reused pages take next to none.
    EXPECT_LT(FaultsOfOneBuffer(), 256);
    EXPECT_LT(FaultsOfOneBuffer(), 256);

    // Once the free pages have gone back, the next buffer takes fresh ones.
    trv::ReleaseFreeMemory();
    EXPECT_GT(FaultsOfOneBuffer(), 2048);
#endif
}

// Blocks of a load, each filled as it is made, find their pages already
// present once the heap has been prepared for them.
TEST(MemoryPolicy, BlocksMadeAfterPreparingTheHeapFindTheirPagesPresent)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's";
#else
    constexpr size_t kBlock = 3200, kCount = 5000; // 16 MB in small blocks, as a shapefile's polygons
    trv::ApplyLargeBufferPolicy();
    trv::PrepareHeap(kBlock * kCount);
    std::vector<char*> blocks;
    blocks.reserve(kCount);
    const long before = MinorFaults();
    for (size_t i = 0; i < kCount; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, kBlock);
    }
    asm volatile("" : : "r"(blocks.data()) : "memory");
    const long faults = MinorFaults() - before;
    for (char* block : blocks)
        std::free(block);
    if (!SystemFillsPagesOnRequest())
        GTEST_SKIP() << "this system does not fill pages in on request";
    // In fresh pages the blocks would take about 3,900 faults.
    EXPECT_LT(faults, 256);
#endif
}

// A large block readied before its first write takes its pages in one call,
// not one fault per page; what it held is kept. The vector starts small and
// is written, so that the growth also keeps the earlier elements.
TEST(MemoryPolicy, AReadiedLargeBlockIsWrittenWithoutAFaultPerPage)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's";
#else
    constexpr size_t kCount = size_t(16) << 20; // 64 MiB of floats: 16,384 pages
    std::vector<float> values{1.5f, -2.5f};
    trv::ReserveLargeBlock(values, kCount);
    ASSERT_GE(values.capacity(), kCount);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.5f}));
    const long before = MinorFaults();
    values.resize(kCount, 3.0f);
    const long faults = MinorFaults() - before;
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -2.5f);
    EXPECT_EQ(values[kCount - 1], 3.0f);
    // Without the readying every page faults when first written.
    if (!SystemFillsPagesOnRequest())
        GTEST_SKIP() << "this system does not fill pages in on request";
    EXPECT_LT(faults, 512);
#endif
}

// Blocks below the threshold and empty ones are left alone.
TEST(MemoryPolicy, SmallBlocksAreNotReadied)
{
    std::vector<char> small(trv::LargeBlockBytes - 1, 'x');
    EXPECT_FALSE(trv::PrepareLargeBlock(small.data(), small.size()));
    EXPECT_FALSE(trv::PrepareLargeBlock(nullptr, trv::LargeBlockBytes * 4));
    EXPECT_EQ(small.back(), 'x');
}
