/*
 * Takes buffers of 8 MB or more from mmap under Linux and the others from new[], and frees them by
 * repeating the same size test on the rounded capacity that the deleter carries.
 */
#include "model/large_memory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#define JIZDOPIS_LARGE_PAGES 1
#endif

namespace {

// From this size on a buffer gets memory of its own.
constexpr std::size_t kLarge = std::size_t(8) << 20;
constexpr std::size_t kLargePage = std::size_t(2) << 20;

bool IsLarge(std::size_t size)
{
#ifdef JIZDOPIS_LARGE_PAGES
    return size >= kLarge;
#else
    (void)size;
    return false;
#endif
}

} // namespace

std::size_t LargeCapacity(std::size_t size)
{
    // Rounds up to a multiple of 2 MB, so 9 MB becomes 10 MB; a size below the threshold comes
    // back unchanged and so still tests as small in AllocateLarge and in the deleter.
    return IsLarge(size) ? (size + kLargePage - 1) / kLargePage * kLargePage : size;
}

LargeBuffer AllocateLarge(std::size_t size)
{
    const std::size_t capacity = LargeCapacity(size);
#ifdef JIZDOPIS_LARGE_PAGES
    if (IsLarge(capacity)) {
        void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(p, capacity, MADV_HUGEPAGE);
        return LargeBuffer(static_cast<char*>(p), CLargeRelease{capacity});
    }
#endif
    return LargeBuffer(capacity ? new char[capacity] : nullptr, CLargeRelease{capacity});
}

void CLargeRelease::operator()(char* p) const
{
#ifdef JIZDOPIS_LARGE_PAGES
    if (IsLarge(size)) {
        ::munmap(p, size);
        return;
    }
#endif
    delete[] p;
}

void AdviseLargePages([[maybe_unused]] char* data, [[maybe_unused]] std::size_t size)
{
#ifdef JIZDOPIS_LARGE_PAGES
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
    // Compared by adding to from, not by subtracting: for a short range the rounded end can lie
    // below the rounded start, and an unsigned difference would wrap.
    if (to >= from + 4 * kLargePage)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}
