#pragma once

#include <cstddef>
#include <vector>

namespace trv {

// How the program's heap treats large blocks.
//
// By default glibc gives every block of 128 KiB or more a mapping of its own
// and unmaps it when it is freed, and it trims the top of the heap as soon as
// 128 KiB lie free there. A month's grid, its regridded image, a bitmap or a
// shapefile's points are all such blocks, made again at every step or load, so
// each one landed in fresh pages and paid a page fault per 4 KiB page (a
// global 0.1-degree regrid: 2.2 s in fresh memory against 77 ms in reused).
//
// ApplyLargeBufferPolicy, called once at start before any work, keeps large
// blocks in the heap: no block gets a mapping of its own (but those too large
// for a worker thread's heap, which glibc still maps) and the heap is not
// trimmed when blocks are freed, so the next grid of the same size reuses the
// pages of the last. ReleaseFreeMemory gives the free pages back to the system;
// the program calls it when a package closes, where the large blocks of the old
// package are no longer wanted.
void ApplyLargeBufferPolicy();

// Returns the heap's free pages to the system (all arenas). Cheap when little
// is free.
void ReleaseFreeMemory();

// Readies a large block that is about to be written for the first time.
// Each new 4 KiB page otherwise costs a fault when first written, and a fault
// costs far more than writing the page (tens of microseconds where the
// system runs in a virtual machine: a 26 MB image paid 0.4 s). The block's
// pages are asked for in huge pages where the system gives them on request,
// and are filled in at once by one call. Blocks under LargeBlockBytes, and
// systems without these requests, are left as they are; the contents never
// change. Pages already present (a block reused from the heap) cost little.
// True when the system filled the pages in.
inline constexpr size_t LargeBlockBytes = size_t(1) << 20;
bool PrepareLargeBlock(void* Data, size_t Bytes);

// Values.reserve(Count), with the new part of a new block readied by
// PrepareLargeBlock: owners of large grids call it before sizing them.
template <typename T> void ReserveLargeBlock(std::vector<T>& Values, size_t Count)
{
    if (Values.capacity() >= Count)
        return;
    Values.reserve(Count);
    PrepareLargeBlock(Values.data() + Values.size(), (Count - Values.size()) * sizeof(T));
}

// Before work that is about to make about Bytes of blocks it keeps (a
// shapefile's points, record by record): puts that much memory into the
// calling thread's heap at once, in huge pages where the system gives them
// on request, so that the blocks carved from it do not each fault in their
// pages one by one. Fresh pages are dear: a 4 KiB page faulted in on first
// write costs tens of microseconds on a virtual machine, a million points a
// good part of a second, against a few milliseconds in huge pages. Only
// under the large-buffer policy, which keeps the memory in the heap when it
// is freed; otherwise, and below LargeBlockBytes, it does nothing.
void PrepareHeap(size_t Bytes);

} // namespace trv
