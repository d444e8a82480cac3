#pragma once
#include <cstddef>
#include <cstring>
#include <memory>

// Memory for data of many megabytes (a million journeys and their details
// as read or written): buffers in large pages where the system offers them,
// so that filling them does not take a page fault for every 4 KB, walks
// that ask for what they read next ahead of its use, and copies of the many
// short texts they hold.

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

// Copies n bytes (not overlapping) for a text of a few dozen bytes in two
// moves of a fixed size that overlap in the middle, the way a compiler
// copies a size it knows: a million journeys' texts otherwise each pay a
// call of memcpy that first has to find out how long they are.  Longer ones
// go to memcpy; nothing is read for n == 0 (in may then be null).
inline void CopyShort(char* out, const char* in, std::size_t n)
{
    if (n >= 16 && n <= 32) {
        std::memcpy(out, in, 16);
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n > 32) {
        std::memcpy(out, in, n);
    } else if (n > 0) { // 1 to 3 bytes
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    }
}
