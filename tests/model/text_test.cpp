#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "model/text.h"

namespace {

TEST(Text, Cp1250ToUtf8ConvertsCzechLetters)
{
    EXPECT_EQ(Cp1250ToUtf8("Plze\xF2"), "Plzeň");
    EXPECT_EQ(Cp1250ToUtf8("\xD8idi\xE8 1"), "Řidič 1");
    EXPECT_EQ(Cp1250ToUtf8("\x8A\x8D\x8E\x9A\x9D\x9E\xEC\xF9"), "ŠŤŽšťžěů");
    EXPECT_EQ(Cp1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Text, Utf8ToCp1250IsTheInverse)
{
    EXPECT_EQ(Utf8ToCp1250("Plzeň"), "Plze\xF2");
    EXPECT_EQ(Utf8ToCp1250("Řidič 1"), "\xD8idi\xE8 1");
    // Every byte survives the round trip, the five undefined ones included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
}

TEST(Text, UpperHalfIsBuiltIn)
{
    // The upper half needs no conversion modules of the system.
    EXPECT_EQ(Cp1250ToUtf8("\x80\x8A\x8C\x8F\x99\xA1\xA3\xA5\xBC\xBD\xC0\xD0\xDE\xF0\xFE\xFF"),
              "€ŠŚŹ™ˇŁĄĽ˝ŔĐŢđţ˙");
    EXPECT_EQ(Cp1250ToUtf8("\x81\x83\x88\x90\x98"), "\u0081\u0083\u0088\u0090\u0098");

#ifdef _WIN32
    // Windows' own conversion of the code page agrees byte for byte.
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            continue;
        char in = static_cast<char>(b);
        wchar_t wide[2] = {};
        ASSERT_EQ(::MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, &in, 1, wide, 2), 1) << b;
        char out[8] = {};
        int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, 1, out, sizeof out, nullptr, nullptr);
        EXPECT_EQ(Cp1250ToUtf8(std::string(1, in)), std::string(out, static_cast<std::size_t>(n))) << "byte " << b;
    }
#else
    // Where the C library can convert the code page, it agrees byte for byte.
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no Windows-1250 conversion in the C library to compare with";
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            continue;
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << b;
        EXPECT_EQ(Cp1250ToUtf8(std::string(1, in)), std::string(out, outPtr)) << "byte " << b;
    }
    iconv_close(cd);
#endif
}

TEST(Text, RefusesCharactersWithoutAWindows1250Form)
{
    const char* refused[] = {"Łódź ✓", "日本", "€uro\xF0\x9F\x9A\x97", "bad \xC3"};
    for (const char* s : refused) {
        std::string out = "unchanged", error;
        EXPECT_FALSE(TryUtf8ToCp1250(s, out, &error)) << s;
        EXPECT_EQ(out, "unchanged");
        EXPECT_FALSE(error.empty());
        EXPECT_THROW(Utf8ToCp1250(s), TextEncodingError);
    }
    std::string out, error;
    TryUtf8ToCp1250("ok ✓", out, &error);
    EXPECT_NE(error.find("U+2713"), std::string::npos) << error;
}

TEST(Text, Utf16LeToCp1250)
{
    EXPECT_EQ(Utf16LeToCp1250(std::string("P\0l\0z\0e\0\x48\x01", 10)), "Plze\xF2");
    EXPECT_EQ(Utf16LeToCp1250(std::string("\xE5\x65", 2)), "?");
}

} // namespace

namespace {

// UTF-8 by its definition: a lead byte tells the length, each further byte
// is 10xxxxxx, and the code point is in the shortest form, not a surrogate
// and at most U+10FFFF.
bool ValidByDefinition(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= s.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (b & 0x3F);
        }
        const char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < shortest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

} // namespace

// Every sequence of one, two and three bytes, and the edges of the
// four-byte forms, alone and behind ASCII runs of different lengths (the
// check takes plain text 16 or 32 bytes at a time: the runs put the
// sequences across those edges), each way of checking against the
// definition.
TEST(Text, IsValidUtf8AgreesWithTheDefinition)
{
    const Utf8CheckWidth widths[] = {Utf8CheckWidth::Bytes, Utf8CheckWidth::Ssse3, Utf8CheckWidth::Avx2};
    auto agrees = [&](const std::string& s) {
        const bool valid = ValidByDefinition(s);
        for (Utf8CheckWidth w : widths) {
            if (IsValidUtf8(s, w) != valid)
                return false;
        }
        return true;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (const std::size_t run : {0, 3, 8, 13, 14, 15, 29, 30, 31}) {
        const std::string prefix = letters.substr(0, run);
        for (unsigned a = 0; a < 256; ++a) {
            std::string one = prefix + static_cast<char>(a);
            ASSERT_TRUE(agrees(one)) << std::hex << a;
            for (unsigned b = 0; b < 256; ++b) {
                std::string two = one + static_cast<char>(b);
                ASSERT_TRUE(agrees(two)) << std::hex << a << ' ' << b;
                if (a < (prefix.size() > 3 ? 0xE0u : 0xC0u))
                    continue;
                for (unsigned c = 0; c < 256; ++c) {
                    std::string three = two + static_cast<char>(c);
                    ASSERT_TRUE(agrees(three)) << std::hex << a << ' ' << b << ' ' << c;
                    three += "xyz";
                    ASSERT_TRUE(agrees(three)) << std::hex << a << ' ' << b << ' ' << c;
                }
            }
        }
    }
    for (unsigned lead : {0xEFu, 0xF0u, 0xF1u, 0xF4u, 0xF5u, 0xF8u}) {
        for (unsigned b : {0x7Fu, 0x80u, 0x8Fu, 0x90u, 0xBFu, 0xC0u}) {
            for (unsigned d : {0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
                const std::string four = {static_cast<char>(lead), static_cast<char>(b), '\x80', static_cast<char>(d)};
                for (const std::size_t run : {0, 13, 29, 30}) {
                    const std::string s = letters.substr(0, run) + four;
                    EXPECT_TRUE(agrees(s)) << std::hex << run << ' ' << lead << ' ' << b << ' ' << d;
                    EXPECT_TRUE(agrees(s.substr(0, s.size() - 1)));
                }
            }
        }
    }
    // Random mixtures of ASCII, leads and continuations of every length.
    const unsigned char bytes[] = {'a', 0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xC5,
                                   0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    std::uint32_t x = 7;
    for (int round = 0; round < 200000; ++round) {
        x = x * 1103515245u + 12345u;
        std::string s((x >> 16) % 80, 'a');
        for (char& ch : s) {
            x = x * 1103515245u + 12345u;
            ch = static_cast<char>(bytes[(x >> 16) % sizeof bytes]);
        }
        ASSERT_TRUE(agrees(s)) << ::testing::PrintToString(s);
    }
    // Valid Czech text of every length up to a few blocks, and the same cut
    // inside its last character.
    const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy, 😀 a € Příliš žluťoučký kůň úpěl";
    for (std::size_t n = 0; n <= czech.size(); ++n)
        ASSERT_TRUE(agrees(czech.substr(0, n))) << n;
    EXPECT_TRUE(IsValidUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy, 😀 a €"));
    EXPECT_FALSE(IsValidUtf8("Příliš žluťoučký kůň \xC5"));
}

// An empty text is valid each way of checking, also a view of nothing (the
// texts of an empty store of journey details), whose data is a null pointer.
TEST(Text, IsValidUtf8TakesAnEmptyViewOfNothing)
{
    for (Utf8CheckWidth w : {Utf8CheckWidth::Bytes, Utf8CheckWidth::Ssse3, Utf8CheckWidth::Avx2}) {
        EXPECT_TRUE(IsValidUtf8(std::string_view(), w));
        EXPECT_TRUE(IsValidUtf8(std::string_view(""), w));
    }
}
