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
