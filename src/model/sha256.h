#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4).
//
// Our own implementation, not OpenSSL's libcrypto: the core library is also
// built for Windows with MinGW, where Debian packages no libcrypto to link
// against, and the history of changes needs nothing beyond the one digest.
// It is checked against the test vectors of FIPS 180-4 (tests/model).
using CDigest = std::array<std::uint8_t, 32>;

class CSha256 {
public:
    CSha256();
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything given; the object is not to be used after.
    CDigest Final();

private:
    void Block(const std::uint8_t* p);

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
