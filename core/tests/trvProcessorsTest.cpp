#include "trvProcessors.h"
#include "trvPieceThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// The processors this thread may run on, as the system lists them.
std::vector<int> AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                allowed.push_back(cpu);
    return allowed;
}

struct TCounts
{
    bool Held = false;
    unsigned Usable = 0, Pieces = 0, OnePiece = 0;
};

// The counts a thread held to the first Count processors of Allowed reads
// (the test's own thread keeps its affinity).
TCounts CountsHeldTo(const std::vector<int>& Allowed, size_t Count)
{
    TCounts counts;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < Count; ++i)
            CPU_SET(Allowed[i], &set);
        counts.Held = pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
        counts.Usable = trv::UsableProcessors();
        counts.Pieces = trv::PieceCount(4);
        counts.OnePiece = trv::PieceCount(1);
    }).join();
    return counts;
}

} // namespace

// A program held to some processors (taskset, a container's CPU set) counts
// those, not the machine's, and cuts its work into no more pieces.
TEST(Processors, TheCountFollowsTheThreadsAffinity)
{
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(trv::UsableProcessors(), unsigned(allowed.size()));
    for (const size_t held : {size_t(1), size_t(2), allowed.size()}) {
        if (held > allowed.size())
            continue;
        SCOPED_TRACE(testing::Message() << held << " of " << allowed.size() << " processors");
        const TCounts counts = CountsHeldTo(allowed, held);
        ASSERT_TRUE(counts.Held);
        EXPECT_EQ(counts.Usable, unsigned(held));
        EXPECT_EQ(counts.Pieces, unsigned(std::min<size_t>(held, 4)));
        EXPECT_EQ(counts.OnePiece, 1u);
    }
}
