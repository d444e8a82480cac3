#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a, 64 bits: a quick hash of a few values, to tell journeys apart (not
// against anyone who would make two alike on purpose).
struct CFnv1a {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void Add(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
};
