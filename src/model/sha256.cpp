/*
 * Computes SHA-256 over data given in pieces, and converts digests to and from hexadecimal. The
 * constructor picks the function that hashes whole blocks, either plain C++ or one using the
 * processor's SHA extensions, and both work on the same eight state words. Input goes through a
 * 64-byte buffer only where it does not fill a block by itself. Final pads through the same Update
 * path and then reads the digest out of the state, which is why an object serves for one digest.
 */
#include "model/sha256.h"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define JIZDOPIS_SHA_NI 1
#endif

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n has to be 1 to 31; with 0 the left shift would be by 32, which is undefined.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void PortableBlock(std::uint32_t* state, const std::uint8_t* p)
{
    std::uint32_t w[64];
    // The message words are big-endian whatever the machine: bytes 61 62 63 80 make 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint32_t>(p[4 * i]) << 24 | static_cast<std::uint32_t>(p[4 * i + 1]) << 16 |
               static_cast<std::uint32_t>(p[4 * i + 2]) << 8 | static_cast<std::uint32_t>(p[4 * i + 3]);
    // Each further word mixes the words 16, 15, 7 and 2 places back, so the order of the loop
    // matters; the sums wrap modulo 2^32 on purpose.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // One round makes two new values, for a and e, and moves the other six along by one name. The
    // assignments go from h down to a so that each old value is passed on before it is
    // overwritten.
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block, and this chains one block to the
    // next.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void PortableBlocks(std::uint32_t* h, const std::uint8_t* p, std::size_t count)
{
    for (; count; --count, p += 64)
        PortableBlock(h, p);
}

#ifdef JIZDOPIS_SHA_NI
// The SHA extensions take the state as two halves, ABEF and CDGH, each
// with its first word in the highest lane, and do two rounds an
// instruction; the message schedule is worked out four words at a time
// alongside the rounds.  Each group of four rounds uses the words of the
// group (m[g % 4]); while it runs, the words four groups on are prepared
// from the last sixteen (msg1 with the next group's words, then the middle
// term and msg2 a group later).
__attribute__((target("sha,sse4.1,ssse3"))) void ShaNiBlocks(std::uint32_t* h, const std::uint8_t* p,
                                                              std::size_t count)
{
    // Reverses the bytes within each 32-bit lane, turning the big-endian message words into
    // numbers as they are loaded.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
    // The notes on the right list the lanes from the lowest to the highest, so a ends up in the
    // top lane of abef.
    abcd = _mm_shuffle_epi32(abcd, 0xB1);                // b a d c
    efgh = _mm_shuffle_epi32(efgh, 0x1B);                // h g f e
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);       // f e b a
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);    // h g d c
    for (; count; --count, p += 64) {
        // The rounds overwrite both halves, and the state before the block is needed for the sum
        // at the end.
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i m[4];
// One group is four rounds. The first rnds2 uses the two lower words of w, the shuffle brings the
// upper two down, and the second puts the halves back under their own names. For w[16..19], kept
// in m[0], group 1 runs msg1, and group 3 adds w[9..12] and finishes with msg2. The addition has
// to stay ahead of msg1 within a group, because msg1 overwrites the words of the group before,
// which the addition still reads. The limits on g leave out work for words past w[63].
#define JIZDOPIS_SHA_GROUP(g)                                                                                   \
    do {                                                                                                       \
        if ((g) < 4)                                                                                           \
            m[(g) % 4] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * (g))), byteSwap); \
        __m128i w = _mm_add_epi32(m[(g) % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * (g)))); \
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, w);                                                           \
        if ((g) >= 3 && (g) <= 14) {                                                                           \
            __m128i& next = m[((g) + 1) % 4];                                                                  \
            next = _mm_add_epi32(next, _mm_alignr_epi8(m[(g) % 4], m[((g) + 3) % 4], 4));                      \
            next = _mm_sha256msg2_epu32(next, m[(g) % 4]);                                                     \
        }                                                                                                      \
        w = _mm_shuffle_epi32(w, 0x0E);                                                                        \
        abef = _mm_sha256rnds2_epu32(abef, cdgh, w);                                                           \
        if ((g) >= 1 && (g) <= 12)                                                                             \
            m[((g) + 3) % 4] = _mm_sha256msg1_epu32(m[((g) + 3) % 4], m[(g) % 4]);                             \
    } while (false)
        JIZDOPIS_SHA_GROUP(0);
        JIZDOPIS_SHA_GROUP(1);
        JIZDOPIS_SHA_GROUP(2);
        JIZDOPIS_SHA_GROUP(3);
        JIZDOPIS_SHA_GROUP(4);
        JIZDOPIS_SHA_GROUP(5);
        JIZDOPIS_SHA_GROUP(6);
        JIZDOPIS_SHA_GROUP(7);
        JIZDOPIS_SHA_GROUP(8);
        JIZDOPIS_SHA_GROUP(9);
        JIZDOPIS_SHA_GROUP(10);
        JIZDOPIS_SHA_GROUP(11);
        JIZDOPIS_SHA_GROUP(12);
        JIZDOPIS_SHA_GROUP(13);
        JIZDOPIS_SHA_GROUP(14);
        JIZDOPIS_SHA_GROUP(15);
#undef JIZDOPIS_SHA_GROUP
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the packing from before the loop, so that h holds a to h in plain order again, as
    // PortableBlocks leaves it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B); // a b e f
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1); // g h c d
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(feba, dchg, 0xF0));   // a b c d
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(dchg, feba, 8)); // e f g h
}

// Asked of the processor itself: clang's __builtin_cpu_supports knows no
// "sha" (GCC's does).
bool HaveShaNi()
{
    // A static local, so the processor is asked once and later calls reuse the answer.
    static const bool have = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // SSSE3 and SSE4.1 are required too: ShaNiBlocks uses their byte shuffle, align and blend
        // beside the SHA instructions.
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
            return false;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
            return false;
        return (b & bit_SHA) != 0;
    }();
    return have;
}
#endif

} // namespace

CSha256::CSha256(Sha256Engine engine)
    : m_blocks(PortableBlocks),
      m_h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
#ifdef JIZDOPIS_SHA_NI
    // Portable keeps the plain function even where the extensions exist, so the two can be
    // compared on one machine.
    if (engine == Sha256Engine::Best && HaveShaNi())
        m_blocks = ShaNiBlocks;
#else
    (void)engine;
#endif
}

// Takes what Update cannot simply put in the buffer, and leaves m_used between 0 and 63. With 60
// bytes waiting and 200 more given, 4 complete the buffered block, 192 are hashed straight from
// the input as three blocks, and the last 4 are kept.
void CSha256::UpdateBlocks(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_length += size;
    if (m_used) {
        const std::size_t take = size < 64 - m_used ? size : 64 - m_used;
        std::memcpy(m_buffer + m_used, p, take);
        m_used += take;
        p += take;
        size -= take;
        if (m_used < 64)
            return;
        m_blocks(m_h, m_buffer, 1);
        m_used = 0;
    }
    if (size >= 64) {
        m_blocks(m_h, p, size / 64);
        p += size / 64 * 64;
        size %= 64;
    }
    if (size) {
        std::memcpy(m_buffer, p, size);
        m_used = size;
    }
}

CDigest CSha256::Final()
{
    // Taken before the padding, since Update adds the padding bytes to m_length as well.
    const std::uint64_t bits = m_length * 8;
    const std::uint8_t one = 0x80;
    Update(&one, 1);
    const std::uint8_t zero = 0;
    // Leaves exactly eight bytes for the length. After a 3-byte message and the 0x80 that takes 52
    // zeros; after 60 bytes, 3 zeros complete the block and 56 more go into another one.
    while (m_used != 56)
        Update(&zero, 1);
    std::uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // These eight bytes, highest first, fill the block, so this call hashes it and m_h is final
    // afterwards.
    Update(len, 8);
    CDigest out;
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<std::uint8_t>(m_h[i] >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(m_h[i] >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(m_h[i] >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(m_h[i]);
    }
    return out;
}

CDigest Sha256(std::string_view bytes)
{
    CSha256 s;
    s.Update(bytes);
    return s.Final();
}

std::string DigestHex(const CDigest& d)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (std::uint8_t b : d) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool DigestFromHex(std::string_view hex, CDigest& out)
{
    if (hex.size() != 64)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Collected aside, so out keeps its old value when a later digit turns out to be wrong.
    CDigest d;
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = nibble(hex[2 * i]);
        const int lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The first digit is the upper half: "a7" gives 10 * 16 + 7 = 167.
        d[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    out = d;
    return true;
}
