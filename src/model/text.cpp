#include "model/text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdint>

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

bool IsValidUtf8(std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        if (!DecodeUtf8(utf8, i, cp))
            return false;
    }
    return true;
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
    std::string result;
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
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
        result += static_cast<char>(byte);
    }
    out = std::move(result);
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
