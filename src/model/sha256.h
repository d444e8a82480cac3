#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4).
//
// Our own implementation, not OpenSSL's libcrypto: the core library is also
// built for Windows with MinGW, where Debian packages neither libcrypto nor
// nettle to link against, and the history of changes needs nothing beyond
// the one digest.  It is checked against the test vectors of FIPS 180-4
// (tests/model).  It is kept for that, not for speed: bench_primitives
// measures it as fast as the libraries, 4 MB in 2.84 ms of CPU with the SHA
// extensions (OpenSSL 2.80 ms, nettle 3.03 ms; 17 ms without them) and fed
// 8 bytes at a time 6.0 ms (OpenSSL 6.7 ms, nettle 5.5 ms).
using CDigest = std::array<std::uint8_t, 32>;

// Where the processor has the SHA extensions (x86), the blocks are hashed
// with them; the digest is the same either way.
enum class Sha256Engine { Best, Portable };

class CSha256 {
public:
    explicit CSha256(Sha256Engine engine = Sha256Engine::Best);
    // Pieces of a few bytes (a digest fed number by number) only go into the
    // buffer here, without a call.
    void Update(const void* data, std::size_t size)
    {
        if (size < sizeof m_buffer - m_used) {
            std::memcpy(m_buffer + m_used, data, size);
            m_used += size;
            m_length += size;
            return;
        }
        UpdateBlocks(data, size);
    }
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything given; the object is not to be used after.
    CDigest Final();

private:
    void UpdateBlocks(const void* data, std::size_t size);

    void (*m_blocks)(std::uint32_t* h, const std::uint8_t* p, std::size_t count);
    std::uint32_t m_h[8];
    std::uint8_t m_buffer[64];
    std::size_t m_used = 0;
    std::uint64_t m_length = 0; // bytes so far
};

CDigest Sha256(std::string_view bytes);
// Lower-case hexadecimal, 64 digits.
std::string DigestHex(const CDigest& d);
// Reads 64 hexadecimal digits (either case); false for anything else.
bool DigestFromHex(std::string_view hex, CDigest& out);
