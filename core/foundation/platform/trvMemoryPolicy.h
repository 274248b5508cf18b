#pragma once

#include "trvPieceThreads.h"

#include <cstddef>
#include <vector>

namespace trv {

// How the program's heap treats large blocks.
//
// By default glibc gives every block of 128 KiB or more a mapping of its own
// and unmaps it when it is freed, and it trims the top of the heap as soon as
// 128 KiB lie free there (both limits then rise with the blocks freed). A
// month's grid, its regridded image and a layer's bitmap are such blocks, made
// again at every step or load, so each landed in fresh pages and paid a page
// fault per 4 KiB page.
//
// ApplyLargeBufferPolicy, called once at start before any work (and before
// any thread), sets three bounds in their place:
// - blocks under OwnMappingBytes come from the heap and are kept there when
//   freed, so the next grid of the same size reuses the pages of the last;
//   blocks of OwnMappingBytes or more keep a mapping of their own, which goes
//   back to the system as soon as they are freed. 32 MiB is the most glibc
//   takes here. It lies above a regional or coarse map's image and bitmap
//   (a global 0.2-degree image, 3,600 x 1,800 cells of 4 bytes, is 26 MB)
//   and below the largest a panel shows: a global 0.1-degree grid is drawn
//   as 7,201 x 3,600 cells, 104 MB for its float image and as much for its
//   bitmap (the regrid itself keeps two rows). Those come in their own
//   mappings, readied by PrepareLargeBlock, and a month step gives them back
//   as it ends (gpnRasterRenderBuffers.h): kept, they would nearly double
//   what each panel holds;
// - the free top of the heap stays until KeptFreeTopBytes lie free there: a
//   regrid's image and working grids under OwnMappingBytes stay for the
//   next. Measured on a global 0.2-degree regrid made twice in a fresh
//   process: the second took 9,500 page faults with 32 MiB kept, none with
//   64 MiB;
// - one heap for every thread (glibc otherwise gives worker threads heaps of
//   their own, and the free top of a worker's heap is out of malloc_trim's
//   reach: a worker's freed bitmaps and grids stayed resident whatever was
//   trimmed). The program's workers allocate little once a layer's buffers
//   exist, so the shared lock costs nothing measurable.
// Huge pages are asked for only for blocks in a mapping of their own
// (PrepareLargeBlock): the advice goes with the mapping when the block is
// freed. Advice on a heap range outlives the blocks carved from it, and the
// system's background collapse then filled freed ranges in again while the
// program sat idle. A global 0.1-degree month step makes 208 MB of such
// blocks; in 4 KiB pages their first writes cost more than the rest of the
// step on a virtual machine (measured: 470-620 ms to fill 104 MB just
// populated, 11-32 ms in huge pages). Fresh pages still cost system time:
// on a virtual machine whose host takes back the memory its guest frees,
// the host fills each one in again on its first write (measured: 37-348 ms,
// median 204, for a step's 208 MB, with no compaction at all). Only memory
// kept from step to step avoids that, and a panel has no room to keep a set
// (gpnRasterRenderBuffers.h).
//
// What a freed block leaves resident, and until when:
// - a block of OwnMappingBytes or more: nothing, its mapping goes at once;
// - a smaller block with nothing live above it joins the free top, which
//   goes back all at once (but 128 KiB) when KeptFreeTopBytes lie free there,
//   and stays whole until then;
// - a smaller block with a live block anywhere above it, however small (a
//   string or list node made later), stays whole: later blocks that fit reuse
//   it, and its pages go back only at the next release point, or once the
//   blocks above it go and it has become free top. Most of what one-off work
//   frees lies so, below what the program made meanwhile. Measured: 200 MiB
//   freed as 1 MiB blocks below one live block of 64 bytes left 202 MiB
//   resident (2 MiB with glibc's defaults, which gave each such block a
//   mapping of its own), and 2 MiB after ReleaseFreeMemory.
//
// ReleaseFreeMemory is the release point: it gives back the free top and
// every whole free page below live blocks. The program calls it where
// one-off work ends: a package closes (the old package's grids and bitmaps
// go), an image is exported, a report window closes, a print ends (the
// print job's and the string grid's table print), and a removed shapefile
// overlay's shapes go (when their last holder lets them go, a render on its
// thread included: skvOpenedShapeFile.cpp). Whatever else is freed stays
// until the next of these.
inline constexpr size_t OwnMappingBytes = size_t(32) << 20;
inline constexpr size_t KeptFreeTopBytes = size_t(64) << 20;
void ApplyLargeBufferPolicy();

// Returns the heap's free pages to the system: the free top and the whole
// free pages inside it. Costs a few milliseconds when much is free, little
// otherwise.
void ReleaseFreeMemory();

// Calls ReleaseFreeMemory when it goes. Declared first in a piece of one-off
// work (an export, a print, a report window), it goes after the work's own
// objects, on every way out, errors included.
class TReleaseFreeMemoryOnExit
{
public:
    TReleaseFreeMemoryOnExit() = default;
    ~TReleaseFreeMemoryOnExit() { ReleaseFreeMemory(); }
    TReleaseFreeMemoryOnExit(const TReleaseFreeMemoryOnExit&) = delete;
    TReleaseFreeMemoryOnExit& operator=(const TReleaseFreeMemoryOnExit&) = delete;
};

// The system's madvise, or a stand-in with its signature (tests: a kernel
// that lacks a request answers -1 with errno EINVAL).
using TMemoryAdviceCall = int (*)(void* Start, size_t Bytes, int Advice);

// Readies a large block that is about to be written for the first time:
// its pages are filled in by a request to the system (MADV_POPULATE_WRITE,
// Linux 5.14 on) rather than one fault per 4 KiB page as they are first
// written. Blocks under LargeBlockBytes, and systems that refuse the request,
// are left as they are, their pages then coming fault by fault; the contents
// never change. Pages already present (a block reused from the heap) cost
// little. A block of OwnMappingBytes or more, which has a mapping of its
// own, is advised to take huge pages first; smaller ones go back to the heap
// and get no such advice (see above).
// Such a block is filled in by up to PopulateRequests requests at once, on
// as many threads (the caller's one of them, never more than the processors
// it may run on, trv::PieceCount), each over whole huge pages of it. Where the host fills fresh pages
// in (above), filling is slow on one thread and faster on several: 208 MB
// of never-used memory took 330-370 ms in one request, 131-142 ms in four,
// 250-300 ms in eight; a global 0.1-degree step back to the month just shown
// took 154-210 ms (median 166) with four against 289-553 ms (median 317)
// with one, in one sitting.
// True when the system filled the pages in. Advise replaces the system call
// (null: the system's) and may be called from several threads at once.
inline constexpr size_t LargeBlockBytes = size_t(1) << 20;
inline constexpr unsigned PopulateRequests = 4;
bool PrepareLargeBlock(void* Data, size_t Bytes, TMemoryAdviceCall Advise = nullptr);

// Readies a large block that is about to be written for the first time from
// its end back to its start (an image whose rows are made south to north
// but kept north first): its pages are filled in as PrepareLargeBlock fills
// them, but on other threads while the caller writes, all but the last
// piece, which the caller's own writes fill in. So a fresh block costs the
// step the filling of its last piece and not of all of it. The caller may
// write anywhere at once (a page filled twice is filled once). A block
// under OwnMappingBytes, whose pages the heap reuses, is readied at once by
// PrepareLargeBlock. Waits for its threads when it goes: it goes before the
// block does.
class TPagesFilledAhead
{
public:
    TPagesFilledAhead(void* Data, size_t Bytes, TMemoryAdviceCall Advise = nullptr);

private:
    TPieceThreads<PopulateRequests> FHelpers;
};

// Values.reserve(Count), with the new part of a new block readied by
// PrepareLargeBlock: owners of large grids call it before sizing them.
template <typename T, typename TAlloc> void ReserveLargeBlock(std::vector<T, TAlloc>& Values, size_t Count)
{
    if (Values.capacity() >= Count)
        return;
    Values.reserve(Count);
    PrepareLargeBlock(Values.data() + Values.size(), (Count - Values.size()) * sizeof(T));
}

} // namespace trv
