#include "trvMemoryPolicy.h"

#include <malloc.h>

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

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace trv
