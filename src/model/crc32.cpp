#include "model/crc32.h"

#include <array>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define JIZDOPIS_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace {

// Eight tables, so that eight bytes are folded in per step.
struct Tables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};

    Tables()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

// The register as it runs (not inverted at either end).
std::uint32_t TableUpdate(std::uint32_t crc, const unsigned char* p, std::size_t size)
{
    const auto& t = TheTables().t;
    while (size >= 8) {
        const std::uint32_t lo = crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef JIZDOPIS_CRC_CLMUL

// Carry-less multiplication folds 64 bytes per step into four 128-bit
// lanes; the lanes are then folded into one, and its 16 bytes, which leave
// the same remainder as everything folded into them, go through the tables
// with the register at zero.  The constants are x^(512±32) and x^(128±32)
// modulo the polynomial, bit-reflected as the rest of this CRC.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) std::uint32_t ClmulUpdate(std::uint32_t crc, const unsigned char* p,
                                                               std::size_t size)
{
    // size >= 64
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    auto load = [](const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };

    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    size -= 64;
    while (size >= 64) {
        x0 = _mm_xor_si128(Fold(x0, k1k2), load(p));
        x1 = _mm_xor_si128(Fold(x1, k1k2), load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k1k2), load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k1k2), load(p + 48));
        p += 64;
        size -= 64;
    }
    __m128i x = _mm_xor_si128(Fold(x0, k3k4), x1);
    x = _mm_xor_si128(Fold(x, k3k4), x2);
    x = _mm_xor_si128(Fold(x, k3k4), x3);
    while (size >= 16) {
        x = _mm_xor_si128(Fold(x, k3k4), load(p));
        p += 16;
        size -= 16;
    }
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
    return TableUpdate(TableUpdate(0, rest, 16), p, size);
}

bool HaveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return have;
}

#endif

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef JIZDOPIS_CRC_CLMUL
    if (size >= 64 && HaveClmul())
        return ~ClmulUpdate(~crc, p, size);
#endif
    return ~TableUpdate(~crc, p, size);
}

// Appending len2 zero bytes to A is a linear map of its CRC over GF(2): a
// 32x32 bit matrix, squared for each doubling of the length.
namespace {

std::uint32_t Gf2Times(const std::uint32_t* matrix, std::uint32_t vector)
{
    std::uint32_t sum = 0;
    for (; vector; vector >>= 1, ++matrix) {
        if (vector & 1)
            sum ^= *matrix;
    }
    return sum;
}

void Gf2Square(std::uint32_t* square, const std::uint32_t* matrix)
{
    for (int n = 0; n < 32; ++n)
        square[n] = Gf2Times(matrix, matrix[n]);
}

} // namespace

std::uint32_t Crc32Combine(std::uint32_t crc1, std::uint32_t crc2, std::uint64_t len2)
{
    if (len2 == 0)
        return crc1;
    std::uint32_t even[32], odd[32];
    odd[0] = 0xEDB88320u; // one zero bit
    std::uint32_t row = 1;
    for (int n = 1; n < 32; ++n) {
        odd[n] = row;
        row <<= 1;
    }
    Gf2Square(even, odd); // two zero bits
    Gf2Square(odd, even); // four
    // The first squaring below gives one zero byte.
    do {
        Gf2Square(even, odd);
        if (len2 & 1)
            crc1 = Gf2Times(even, crc1);
        len2 >>= 1;
        if (len2 == 0)
            break;
        Gf2Square(odd, even);
        if (len2 & 1)
            crc1 = Gf2Times(odd, crc1);
        len2 >>= 1;
    } while (len2 != 0);
    return crc1 ^ crc2;
}
