#pragma once

// Short-lived threads for the pieces of one piece of work that its caller
// waits for (filling a large block's pages, colouring a large bitmap's rows
// in bands). Not the background pool: a job that waited there for jobs
// queued behind it on the bounded pool could wait for ever.

#include "trvProcessors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <system_error>
#include <thread>

namespace trv {

// How many pieces to cut such work into: one a processor the calling thread
// may run on (UsableProcessors), at least one, at most Most.
inline unsigned PieceCount(unsigned Most)
{
    return std::clamp(UsableProcessors(), 1u, std::max(Most, 1u));
}

// Runs Piece(i) for each i of [From, To) on a thread of its own, MaxThreads
// threads at most; a piece whose thread cannot be started (or that finds no
// thread left) runs at once on the caller's. Waits for its threads at Wait
// and when it goes, so it goes before whatever the pieces use. Piece is
// copied into each thread and must not raise.
template <size_t MaxThreads> class TPieceThreads
{
public:
    TPieceThreads() = default;
    ~TPieceThreads() { Wait(); }
    TPieceThreads(const TPieceThreads&) = delete;
    TPieceThreads& operator=(const TPieceThreads&) = delete;

    template <typename TPiece> void Start(const TPiece& Piece, size_t From, size_t To)
    {
        for (size_t i = From; i < To; ++i) {
            if (FStarted < MaxThreads) {
                try {
                    FThreads[FStarted] = std::thread(Piece, i);
                    ++FStarted;
                    continue;
                } catch (const std::system_error&) {
                }
            }
            Piece(i);
        }
    }

    void Wait()
    {
        for (size_t i = 0; i < FStarted; ++i)
            FThreads[i].join();
        FStarted = 0;
    }

private:
    std::array<std::thread, MaxThreads> FThreads;
    size_t FStarted = 0;
};

} // namespace trv
