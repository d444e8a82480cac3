#include "model/crc32.h"

#include <array>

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

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto& t = TheTables().t;
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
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
    return ~crc;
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
