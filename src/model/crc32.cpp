#include "model/crc32.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes a z_size_t (32 bits on some systems): long texts in pieces.
    constexpr std::size_t kStep = std::numeric_limits<std::uint32_t>::max();
    uLong c = crc;
    while (size > 0) {
        const std::size_t n = std::min(size, kStep);
        c = crc32_z(c, p, static_cast<z_size_t>(n));
        p += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(c);
}

std::uint32_t Crc32Combine(std::uint32_t crc1, std::uint32_t crc2, std::uint64_t len2)
{
    // zlib's length is a z_off_t (a long: 32 bits on Windows).  Combined with
    // a CRC of 0, crc1 is only moved on by the length: in steps that fit.
    constexpr std::uint64_t kStep = static_cast<std::uint64_t>(std::numeric_limits<z_off_t>::max());
    uLong c = crc1;
    for (; len2 > kStep; len2 -= kStep)
        c = crc32_combine(c, 0, static_cast<z_off_t>(kStep));
    return static_cast<std::uint32_t>(crc32_combine(c, crc2, static_cast<z_off_t>(len2)));
}
