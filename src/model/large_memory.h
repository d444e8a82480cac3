#pragma once
#include <cstddef>
#include <memory>

// Memory for data of many megabytes (a million journeys and their details
// as read or written): buffers in large pages where the system offers them,
// so that filling them does not take a page fault for every 4 KB, and walks
// that ask for what they read next ahead of its use.

// A buffer of its own: smaller ones come from the heap as usual.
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

// Asks that the whole large pages within memory already taken (a string
// reserved for a large document) be given as large pages.
void AdviseLargePages(char* data, std::size_t size);

// Asks for the cache lines of an object ahead of its use: a walk over many
// journeys, each in memory of its own, would otherwise wait for each.
inline void PrefetchObject(const void* object, std::size_t size)
{
#if defined(__GNUC__) || defined(__clang__)
    const char* p = static_cast<const char*>(object);
    for (std::size_t at = 0; at < size; at += 64)
        __builtin_prefetch(p + at);
    __builtin_prefetch(p + size - 1);
#else
    (void)object;
    (void)size;
#endif
}
// How many journeys ahead a walk asks for them.
inline constexpr int kPrefetchJourneys = 32;
