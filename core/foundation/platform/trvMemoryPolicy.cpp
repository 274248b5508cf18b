#include "trvMemoryPolicy.h"

#include "trvPieceThreads.h"

#include <array>
#include <atomic>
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

#if defined(__linux__)
namespace {

// [First, End) cut into up to PopulateRequests pieces at huge-page
// boundaries, so that no two pieces share a huge page: Bounds[0 .. Pieces].
struct TPieces
{
    std::array<uintptr_t, PopulateRequests + 1> Bounds{};
    size_t Pieces = 0;

    TPieces(uintptr_t First, uintptr_t End)
    {
        constexpr uintptr_t hugePage = uintptr_t(2) << 20;
        const unsigned wanted = PieceCount(PopulateRequests);
        const uintptr_t share = (End - First) / wanted;
        Bounds[0] = First;
        for (unsigned i = 1; i < wanted; ++i) {
            const uintptr_t bound = (First + i * share + hugePage - 1) & ~(hugePage - 1);
            if (bound > Bounds[Pieces] && bound < End)
                Bounds[++Pieces] = bound;
        }
        Bounds[++Pieces] = End;
    }

    // Asks Advise to fill piece Piece in; true when it did.
    bool Populate(size_t Piece, TMemoryAdviceCall Advise) const
    {
        return Advise(reinterpret_cast<void*>(Bounds[Piece]), Bounds[Piece + 1] - Bounds[Piece],
                      MADV_POPULATE_WRITE) == 0;
    }
};

// Fills [First, End) in by one request a piece, all at once: the caller
// makes the first.
bool PopulateInPieces(uintptr_t First, uintptr_t End, TMemoryAdviceCall Advise)
{
    const TPieces pieces(First, End);
    std::atomic<bool> filled{true};
    const auto request = [&](size_t Piece) {
        if (!pieces.Populate(Piece, Advise))
            filled = false;
    };
    {
        TPieceThreads<PopulateRequests> helpers;
        helpers.Start(request, 1, pieces.Pieces);
        request(0);
    }
    return filled;
}

// The whole pages inside [Data, Data + Bytes): its neighbours are not ours.
// False when there are none.
bool WholePages(void* Data, size_t Bytes, uintptr_t& First, uintptr_t& End)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    First = (reinterpret_cast<uintptr_t>(Data) + page - 1) & ~(page - 1);
    End = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(page - 1);
    return End > First;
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
    uintptr_t first = 0, end = 0;
    if (!Data || Bytes < LargeBlockBytes || !WholePages(Data, Bytes, first, end))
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

TPagesFilledAhead::TPagesFilledAhead(void* Data, size_t Bytes, TMemoryAdviceCall Advise)
{
#if defined(__linux__)
    uintptr_t first = 0, end = 0;
    if (!Data || Bytes < LargeBlockBytes || !WholePages(Data, Bytes, first, end))
        return;
    const TMemoryAdviceCall advise = Advise ? Advise : &::madvise;
    if (Bytes < OwnMappingBytes) {
        PrepareLargeBlock(Data, Bytes, advise);
        return;
    }
    advise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    // The last piece is the writer's: its first writes fill it in.
    const TPieces pieces(first, end);
    FHelpers.Start([pieces, advise](size_t Piece) { pieces.Populate(Piece, advise); }, 0, pieces.Pieces - 1);
#else
    (void)Data;
    (void)Bytes;
    (void)Advise;
#endif
}

} // namespace trv
