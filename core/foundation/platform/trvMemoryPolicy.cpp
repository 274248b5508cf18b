#include "trvMemoryPolicy.h"

#include <cstdint>
#include <malloc.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older C library headers lack it
#endif

namespace trv {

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
    return advise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)Data;
    (void)Bytes;
    (void)Advise;
    return false;
#endif
}

} // namespace trv
