#include "trvProcessors.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace trv {

unsigned UsableProcessors()
{
#if defined(__linux__)
    // A machine of more processors than a set holds refuses the smaller
    // set (EINVAL): the set grows until it holds them all.
    for (int size = 1024; size <= 65536; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int failure = read ? 0 : errno;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read)
            return unsigned(std::max(count, 1));
        if (failure != EINVAL)
            break;
    }
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace trv
