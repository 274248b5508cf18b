#include "trvMemoryPolicy.h"

#include <malloc.h>

#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace trv {

void ApplyLargeBufferPolicy()
{
#if defined(__GLIBC__)
    // No trim while blocks are freed: the top of the heap stays for the next
    // grid. The largest value mallopt takes.
    mallopt(M_TRIM_THRESHOLD, 0x7fffffff);
    // No mapping of its own for any block: large blocks come from the heap and
    // go back to it.
    mallopt(M_MMAP_MAX, 0);
#endif
}

bool PrepareLargeBlock(void* Data, size_t Bytes)
{
#if defined(__linux__)
    if (!Data || Bytes < LargeBlockBytes)
        return false;
    // Only whole pages inside the block: its neighbours are not ours.
    const uintptr_t page = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(page - 1);
    if (end <= first)
        return false;
    void* const start = reinterpret_cast<void*>(first);
    // Both are requests: a kernel without them answers EINVAL, and the
    // pages then come one fault at a time as before.
    madvise(start, end - first, MADV_HUGEPAGE);
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14
#endif
    return madvise(start, end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)Data;
    (void)Bytes;
    return false;
#endif
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace trv
