#include "trvMemoryPolicy.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <system_error>
#include <thread>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older C library headers lack it
#endif

namespace trv {

#if defined(__linux__)
namespace {

// Fills [First, End) in by up to PopulateRequests requests at once, split
// at huge-page boundaries so that no two requests share a huge page. The
// caller makes the first request; a thread that cannot be started has its
// request made by the caller too. Nothing here allocates.
bool PopulateInPieces(uintptr_t First, uintptr_t End, TMemoryAdviceCall Advise)
{
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, PopulateRequests);
    const uintptr_t share = (End - First) / wanted;
    std::array<uintptr_t, PopulateRequests + 1> bounds{First};
    size_t pieces = 0;
    for (unsigned i = 1; i < wanted; ++i) {
        const uintptr_t bound = (First + i * share + hugePage - 1) & ~(hugePage - 1);
        if (bound > bounds[pieces] && bound < End)
            bounds[++pieces] = bound;
    }
    bounds[++pieces] = End;
    std::atomic<bool> filled{true};
    const auto request = [&](size_t Piece) {
        const uintptr_t from = bounds[Piece], to = bounds[Piece + 1];
        if (Advise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
            filled = false;
    };
    std::array<std::thread, PopulateRequests> helpers;
    for (size_t piece = 1; piece < pieces; ++piece) {
        try {
            helpers[piece] = std::thread(request, piece);
        } catch (const std::system_error&) {
            request(piece);
        }
    }
    request(0);
    for (std::thread& helper : helpers)
        if (helper.joinable())
            helper.join();
    return filled;
}

} // namespace
#endif

void ApplyLargeBufferPolicy()
{
#if defined(__GLIBC__)
    // One heap first: a thread that allocates before this would already have
    // one of its own.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(OwnMappingBytes));
    mallopt(M_TRIM_THRESHOLD, int(KeptFreeTopBytes));
#endif
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool PrepareLargeBlock(void* Data, size_t Bytes, TMemoryAdviceCall Advise)
{
#if defined(__linux__)
    if (!Data || Bytes < LargeBlockBytes)
        return false;
    // Only whole pages inside the block: its neighbours are not ours.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(page - 1);
    if (end <= first)
        return false;
    const TMemoryAdviceCall advise = Advise ? Advise : &::madvise;
    // The advice goes with the block's own mapping when it is freed; a
    // system without huge pages refuses it or does nothing, and the block
    // then takes ordinary pages.
    if (Bytes >= OwnMappingBytes)
        advise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    // A request: a kernel without it answers EINVAL, and the pages then come
    // one fault at a time as they are written.
    if (Bytes < OwnMappingBytes)
        return advise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
    return PopulateInPieces(first, end, advise);
#else
    (void)Data;
    (void)Bytes;
    (void)Advise;
    return false;
#endif
}

} // namespace trv
