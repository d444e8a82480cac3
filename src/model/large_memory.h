#pragma once
#include <cstddef>
#include <memory>

// Memory for a buffer of many megabytes (a million journeys' details as
// read or written): where the system offers it, in large pages, so that
// filling it does not take a page fault for every 4 KB.  Smaller buffers
// come from the heap as usual.
struct CLargeRelease {
    std::size_t size = 0; // as allocated
    void operator()(char* p) const;
};
using LargeBuffer = std::unique_ptr<char[], CLargeRelease>;

// At least size bytes, not cleared.  Throws std::bad_alloc when there is no
// memory.
LargeBuffer AllocateLarge(std::size_t size);
// How many bytes AllocateLarge gives for a request of size (rounded up to
// whole large pages for a large one).
std::size_t LargeCapacity(std::size_t size);
