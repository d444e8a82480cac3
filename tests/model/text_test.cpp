#include <gtest/gtest.h>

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
