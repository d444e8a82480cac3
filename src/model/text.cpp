#include "model/text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// The upper half of the code page, 0x80 to 0xFF.  The five bytes the code
// page leaves undefined stand for the control characters of their own value.
constexpr char32_t kUpperHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Every code point the code page holds lies below U+2200.
constexpr char32_t kReverseSize = 0x2200;

// The code page's 256 characters both ways: toUnicode by byte, fromUnicode a
// flat table by code point (-1 where the code page has no byte for it).
struct Cp1250Table {
    std::array<char32_t, 256> toUnicode{};
    std::array<std::int16_t, kReverseSize> fromUnicode{};

    Cp1250Table()
    {
        fromUnicode.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = b < 0x80 ? static_cast<char32_t>(b) : kUpperHalf[b - 0x80];
            toUnicode[static_cast<std::size_t>(b)] = cp;
            fromUnicode[cp] = static_cast<std::int16_t>(b);
        }
    }

    // The byte of a code point, or -1.
    int Byte(char32_t cp) const { return cp < kReverseSize ? fromUnicode[cp] : -1; }
};

const Cp1250Table& Table()
{
    static const Cp1250Table table;
    return table;
}

// Decodes one UTF-8 sequence at s[i]; returns false on malformed input.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    }
    const int more = Utf8Lead(c, cp);
    if (more == 0 || i + static_cast<std::size_t>(more) >= s.size())
        return false;
    for (int k = 1; k <= more; ++k)
        if (!Utf8Continue(static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]), cp))
            return false;
    if (!Utf8Complete(cp, more))
        return false;
    i += static_cast<std::size_t>(more) + 1;
    return true;
}

} // namespace

int Utf8Lead(unsigned char lead, char32_t& cp)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1Fu;
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0Fu;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07u;
        return 3;
    }
    return 0;
}

bool Utf8Continue(unsigned char byte, char32_t& cp)
{
    if ((byte & 0xC0) != 0x80)
        return false;
    cp = (cp << 6) | (byte & 0x3Fu);
    return true;
}

bool Utf8Complete(char32_t cp, int more)
{
    static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    return more >= 1 && more <= 3 && cp >= kShortest[more] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The rules of DecodeUtf8 (shortest form, no surrogates, nothing above
// U+10FFFF), one sequence after another.
bool ValidUtf8Bytes(const unsigned char* p, const unsigned char* end)
{
    while (p != end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        const std::ptrdiff_t left = end - p;
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (c == 0xE0 && p[1] < 0xA0) ||
                (c == 0xED && p[1] > 0x9F))
                return false;
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80 ||
                (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define JIZDOPIS_UTF8_SIMD 1

// Sixteen bytes at a time, without a branch per character: each byte with
// the one before it is looked up in three small tables (by the high and low
// half of the first and the high half of the second) whose bits name the
// errors a pair can show; a pair is wrong when all three lookups share a
// bit.  Third and fourth bytes of a sequence are checked apart: they must be
// continuations exactly where a lead two or three bytes back asks for one.
// (The method of Keiser and Lemire, "Validating UTF-8 in less than one
// instruction per byte", 2021.)
constexpr std::uint8_t kTooShort = 1 << 0;  // lead or ASCII, then a lead or ASCII after a lead
constexpr std::uint8_t kTooLong = 1 << 1;   // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2; // E0, then 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;  // F4 90.., F5.. and above
constexpr std::uint8_t kSurrogate = 1 << 4; // ED, then A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5; // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6; // F0, then 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;  // a continuation after a continuation (checked apart)
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

constexpr char Bits(int v) { return static_cast<char>(v); }

// The three tables of the lookups, one entry for each half-byte value.
struct CUtf8Tables {
    char firstHigh[16];
    char firstLow[16];
    char secondHigh[16];
};

constexpr CUtf8Tables kUtf8Tables = {
    {Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong),
     Bits(kTooLong), Bits(kTwoConts), Bits(kTwoConts), Bits(kTwoConts), Bits(kTwoConts), Bits(kTooShort | kOverlong2),
     Bits(kTooShort), Bits(kTooShort | kOverlong3 | kSurrogate),
     Bits(kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)},
    {Bits(kCarry | kOverlong3 | kOverlong2 | kOverlong4), Bits(kCarry | kOverlong2), Bits(kCarry), Bits(kCarry),
     Bits(kCarry | kTooLarge), Bits(kCarry | kTooLarge | kTooLarge1000), Bits(kCarry | kTooLarge | kTooLarge1000),
     Bits(kCarry | kTooLarge | kTooLarge1000), Bits(kCarry | kTooLarge | kTooLarge1000),
     Bits(kCarry | kTooLarge | kTooLarge1000), Bits(kCarry | kTooLarge | kTooLarge1000),
     Bits(kCarry | kTooLarge | kTooLarge1000), Bits(kCarry | kTooLarge | kTooLarge1000),
     Bits(kCarry | kTooLarge | kTooLarge1000 | kSurrogate), Bits(kCarry | kTooLarge | kTooLarge1000),
     Bits(kCarry | kTooLarge | kTooLarge1000)},
    {Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort),
     Bits(kTooShort), Bits(kTooShort), Bits(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4),
     Bits(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge),
     Bits(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge),
     Bits(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge), Bits(kTooShort), Bits(kTooShort),
     Bits(kTooShort), Bits(kTooShort)},
};

__attribute__((target("ssse3"))) bool ValidUtf8Ssse3(const unsigned char* p, std::size_t n)
{
    const __m128i firstHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.firstHigh));
    const __m128i firstLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.firstLow));
    const __m128i secondHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.secondHigh));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i third = _mm_set1_epi8(Bits(0xE0 - 0x80));
    const __m128i fourth = _mm_set1_epi8(Bits(0xF0 - 0x80));
    const __m128i top = _mm_set1_epi8(Bits(0x80));

    __m128i prev = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
#define JIZDOPIS_UTF8_STEP(in_)                                                                                     \
    do {                                                                                                           \
        const __m128i in = (in_);                                                                                  \
        const __m128i prev1 = _mm_alignr_epi8(in, prev, 15);                                                       \
        const __m128i special = _mm_and_si128(                                                                     \
            _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),            \
                          _mm_shuffle_epi8(firstLow, _mm_and_si128(prev1, nibble))),                               \
            _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(in, 4), nibble)));                           \
        const __m128i prev2 = _mm_alignr_epi8(in, prev, 14);                                                       \
        const __m128i prev3 = _mm_alignr_epi8(in, prev, 13);                                                       \
        const __m128i must = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, third), _mm_subs_epu8(prev3, fourth)), \
                                           top);                                                                   \
        error = _mm_or_si128(error, _mm_xor_si128(must, special));                                                 \
        prev = in;                                                                                                 \
    } while (false)
    for (; n >= 16; p += 16, n -= 16)
        JIZDOPIS_UTF8_STEP(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // The rest padded with zeros; a block of zeros after a full last block.
    // A sequence cut off by the end then meets an ASCII byte: an error.
    alignas(16) unsigned char last[16] = {};
    std::memcpy(last, p, n);
    JIZDOPIS_UTF8_STEP(_mm_load_si128(reinterpret_cast<const __m128i*>(last)));
#undef JIZDOPIS_UTF8_STEP
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

// The same, thirty-two bytes at a time.  The wide instructions work on two
// halves of sixteen bytes: the bytes before each half are taken across the
// halves first (the tables are the same in both halves).
__attribute__((target("avx2"))) bool ValidUtf8Avx2(const unsigned char* p, std::size_t n)
{
    const __m256i firstHigh =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.firstHigh)));
    const __m256i firstLow =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.firstLow)));
    const __m256i secondHigh =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Tables.secondHigh)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i third = _mm256_set1_epi8(Bits(0xE0 - 0x80));
    const __m256i fourth = _mm256_set1_epi8(Bits(0xF0 - 0x80));
    const __m256i top = _mm256_set1_epi8(Bits(0x80));

    __m256i prev = _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    // (A macro, as above: a lambda would not have the function's wide
    // instructions.)
#define JIZDOPIS_UTF8_STEP32(in_)                                                                                   \
    do {                                                                                                           \
        const __m256i in = (in_);                                                                                  \
        /* The last half of prev, then the first half of in: what the bytes */                                     \
        /* of each half of in have before them. */                                                                 \
        const __m256i before = _mm256_permute2x128_si256(prev, in, 0x21);                                          \
        const __m256i prev1 = _mm256_alignr_epi8(in, before, 15);                                                  \
        const __m256i special = _mm256_and_si256(                                                                  \
            _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)), \
                             _mm256_shuffle_epi8(firstLow, _mm256_and_si256(prev1, nibble))),                      \
            _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble)));                  \
        const __m256i prev2 = _mm256_alignr_epi8(in, before, 14);                                                  \
        const __m256i prev3 = _mm256_alignr_epi8(in, before, 13);                                                  \
        const __m256i must =                                                                                       \
            _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(prev2, third), _mm256_subs_epu8(prev3, fourth)), top); \
        error = _mm256_or_si256(error, _mm256_xor_si256(must, special));                                           \
        prev = in;                                                                                                 \
    } while (false)
    for (; n >= 32; p += 32, n -= 32)
        JIZDOPIS_UTF8_STEP32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    // The rest padded with zeros, as above.
    alignas(32) unsigned char last[32] = {};
    std::memcpy(last, p, n);
    JIZDOPIS_UTF8_STEP32(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
#undef JIZDOPIS_UTF8_STEP32
    return _mm256_testz_si256(error, error) != 0;
}

bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool HaveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

} // namespace

bool IsValidUtf8(std::string_view utf8, Utf8CheckWidth widest)
{
    // An empty text may point nowhere (a view of nothing): the wide checks
    // would copy their last, short piece from that null pointer.
    if (utf8.empty())
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
#ifdef JIZDOPIS_UTF8_SIMD
    if (widest >= Utf8CheckWidth::Avx2 && HaveAvx2())
        return ValidUtf8Avx2(p, utf8.size());
    if (widest >= Utf8CheckWidth::Ssse3 && HaveSsse3())
        return ValidUtf8Ssse3(p, utf8.size());
#else
    (void)widest;
#endif
    return ValidUtf8Bytes(p, p + utf8.size());
}

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string Cp1250ToUtf8(std::string_view cp1250)
{
    const auto& t = Table();
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (char ch : cp1250)
        AppendUtf8(out, t.toUnicode[static_cast<unsigned char>(ch)]);
    return out;
}

bool TryUtf8ToCp1250(std::string_view utf8, std::string& out, std::string* error)
{
    const auto& t = Table();
    // A short text (a journey's) is converted on the stack, so that one that
    // fits a string's own room takes no memory of its own; the code page
    // takes no more bytes than UTF-8.
    char small[64];
    std::string large;
    char* result = small;
    if (utf8.size() > sizeof small) {
        large.resize(utf8.size());
        result = large.data();
    }
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // ASCII is the same byte in the code page.
        if (const auto c = static_cast<unsigned char>(utf8[i]); c < 0x80) {
            result[n++] = static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t at = i;
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, i, cp)) {
            if (error) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "the text is not valid UTF-8 (byte %zu)", at + 1);
                *error = buf;
            }
            return false;
        }
        const int byte = t.Byte(cp);
        if (byte < 0) {
            if (error) {
                std::string ch;
                AppendUtf8(ch, cp);
                char buf[64];
                std::snprintf(buf, sizeof buf, "' (U+%04X) has no Windows-1250 form", static_cast<unsigned>(cp));
                *error = "the character '" + ch + buf;
            }
            return false;
        }
        result[n++] = static_cast<char>(byte);
    }
    if (result == small) {
        out.assign(small, n);
    } else {
        large.resize(n);
        out = std::move(large);
    }
    return true;
}

std::string Utf8ToCp1250(std::string_view utf8)
{
    std::string out, error;
    if (!TryUtf8ToCp1250(utf8, out, &error))
        throw TextEncodingError(error);
    return out;
}

std::string Utf16LeToCp1250(std::string_view utf16le)
{
    const auto& t = Table();
    std::string out;
    out.reserve(utf16le.size() / 2);
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        char32_t cp = static_cast<unsigned char>(utf16le[i]) |
                      (static_cast<char32_t>(static_cast<unsigned char>(utf16le[i + 1])) << 8);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < utf16le.size()) {
            char32_t lo = static_cast<unsigned char>(utf16le[i + 2]) |
                          (static_cast<char32_t>(static_cast<unsigned char>(utf16le[i + 3])) << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        const int byte = t.Byte(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::string CleanUtf8(std::string s)
{
    if (IsValidUtf8(s))
        return s;
    for (char& c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    }
    return s;
}
