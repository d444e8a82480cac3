#include "model/text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <mutex>
#include <unordered_map>

namespace {

bool IsUndefinedCp1250(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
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

// The code page's 256 characters, asked of the system once (the C
// library's iconv, or Windows itself).
struct Cp1250Table {
    std::array<char32_t, 256> toUnicode{};
    std::unordered_map<char32_t, unsigned char> fromUnicode;

#ifdef _WIN32
    Cp1250Table()
    {
        for (int b = 0; b < 256; ++b) {
            char32_t cp = static_cast<char32_t>(b);
            char in = static_cast<char>(b);
            wchar_t out = 0;
            if (!IsUndefinedCp1250(static_cast<unsigned char>(b)) &&
                ::MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1)
                cp = static_cast<char32_t>(out);
            toUnicode[static_cast<std::size_t>(b)] = cp;
            fromUnicode.emplace(cp, static_cast<unsigned char>(b));
        }
    }
#else
    Cp1250Table()
    {
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1250");
        if (cd == reinterpret_cast<iconv_t>(-1))
            cd = iconv_open("UTF-32LE", "CP1250");
        for (int b = 0; b < 256; ++b) {
            char32_t cp = static_cast<char32_t>(b);
            if (cd != reinterpret_cast<iconv_t>(-1) && !IsUndefinedCp1250(static_cast<unsigned char>(b))) {
                char in = static_cast<char>(b);
                unsigned char outBuf[4] = {};
                char* inPtr = &in;
                std::size_t inLeft = 1;
                char* outPtr = reinterpret_cast<char*>(outBuf);
                std::size_t outLeft = sizeof outBuf;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0)
                    cp = outBuf[0] | (outBuf[1] << 8) | (outBuf[2] << 16) | (static_cast<char32_t>(outBuf[3]) << 24);
            }
            toUnicode[static_cast<std::size_t>(b)] = cp;
            fromUnicode.emplace(cp, static_cast<unsigned char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
#endif
};

const Cp1250Table& Table()
{
    static const Cp1250Table table;
    return table;
}

// Decodes one UTF-8 sequence at s[i]; returns false on malformed input.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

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
        auto it = t.fromUnicode.find(cp);
        if (it == t.fromUnicode.end()) {
            if (error) {
                std::string ch;
                AppendUtf8(ch, cp);
                char buf[64];
                std::snprintf(buf, sizeof buf, "' (U+%04X) has no Windows-1250 form", static_cast<unsigned>(cp));
                *error = "the character '" + ch + buf;
            }
            return false;
        }
        result += static_cast<char>(it->second);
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
        auto it = t.fromUnicode.find(cp);
        out += it == t.fromUnicode.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}
