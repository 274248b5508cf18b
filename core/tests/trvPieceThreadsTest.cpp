#include "trvPieceThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

// Each piece runs once, on a thread of its own while threads are left and
// on the caller's beyond them; all have run once Wait returns.
TEST(PieceThreads, EachPieceRunsOnceAndAllHaveRunAtWait)
{
    struct TCase
    {
        size_t From, To;
        size_t OnCallersThread;
    } cases[] = {{1, 4, 0}, {0, 0, 0}, {0, 6, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To);
        std::mutex lock;
        std::vector<size_t> ran;
        size_t onCaller = 0;
        const std::thread::id caller = std::this_thread::get_id();
        trv::TPieceThreads<4> pieces;
        pieces.Start(
            [&](size_t Piece) {
                const std::lock_guard<std::mutex> hold(lock);
                ran.push_back(Piece);
                onCaller += std::this_thread::get_id() == caller ? 1 : 0;
            },
            c.From, c.To);
        pieces.Wait();
        std::sort(ran.begin(), ran.end());
        std::vector<size_t> all;
        for (size_t i = c.From; i < c.To; ++i)
            all.push_back(i);
        EXPECT_EQ(ran, all);
        EXPECT_EQ(onCaller, c.OnCallersThread);
    }
}
