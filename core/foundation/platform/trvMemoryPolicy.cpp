#include "trvMemoryPolicy.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older C library headers lack it
#endif

namespace trv {

namespace {

// Whether freed memory stays in the heap: without it, prepared memory would
// be trimmed away again at once.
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

void PrepareHeap(size_t Bytes)
{
#if defined(__GLIBC__) && defined(__linux__)
    constexpr size_t kHugePage = size_t(2) << 20;
    if (!PolicyApplied || Bytes < (size_t(1) << 20))
        return;
    // A block of Bytes whose pages are made present in one call (in huge
    // pages where they fit whole), then given back to the heap (not trimmed)
    // for the work's blocks to be carved from.
    char* block = static_cast<char*>(std::malloc(Bytes));
    if (!block)
        return; // the work will find out for itself
    auto down = [](char* P, size_t Unit) {
        return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(P) & ~(Unit - 1));
    };
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    char* pagesFirst = down(block + page - 1, page);
    char* pagesEnd = down(block + Bytes, page);
    char* hugeFirst = down(block + kHugePage - 1, kHugePage);
    char* hugeEnd = down(block + Bytes, kHugePage);
    // Both are requests: an older kernel or a system without huge pages
    // refuses them, and the pages fault in one by one as before.
    if (hugeEnd > hugeFirst)
        madvise(hugeFirst, size_t(hugeEnd - hugeFirst), MADV_HUGEPAGE);
    if (pagesEnd > pagesFirst)
        madvise(pagesFirst, size_t(pagesEnd - pagesFirst), MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)Bytes;
#endif
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace trv
