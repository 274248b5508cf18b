#include "trvMemoryPolicy.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older C library headers lack it
#endif

namespace trv {

namespace {

// Whether freed memory stays in the heap: without it, memory prepared for a
// load would be trimmed away again at once.
std::atomic<bool> PolicyApplied{false};

} // namespace

void ApplyLargeBufferPolicy()
{
#if defined(__GLIBC__)
    PolicyApplied = true;
    // No trim while blocks are freed: the top of the heap stays for the next
    // grid. The largest value mallopt takes.
    mallopt(M_TRIM_THRESHOLD, 0x7fffffff);
    // No mapping of its own for any block: large blocks come from the heap and
    // go back to it.
    mallopt(M_MMAP_MAX, 0);
#endif
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool PrepareLargeBlock(void* Data, size_t Bytes)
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
    void* const start = reinterpret_cast<void*>(first);
    // Both are requests: a kernel without them answers EINVAL, and the
    // pages then come one fault at a time as before.
    madvise(start, end - first, MADV_HUGEPAGE);
    return madvise(start, end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)Data;
    (void)Bytes;
    return false;
#endif
}

void PrepareHeap(size_t Bytes)
{
    if (!PolicyApplied || Bytes < LargeBlockBytes)
        return;
    // A block of Bytes readied and given back to the heap (which keeps it,
    // untrimmed), for the work's blocks to be carved from.
    void* block = std::malloc(Bytes);
    if (!block)
        return; // the work will find out for itself
    PrepareLargeBlock(block, Bytes);
    std::free(block);
}

} // namespace trv
