/*
 * Table-driven and single checks of the functions that turn the text of a dialog field into a
 * number, a code page string or a date verdict. A parser returns an optional message: none when
 * the text is accepted and the result is in the out argument, otherwise the sentence for the user.
 * The tests often put a marker into the out argument first, so a refusal can be seen to leave it
 * alone. The rules apply in a fixed order: for numbers the 31-character cut, the integer syntax
 * and then the range; for text the code page before the length.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/ddx.h"
#include "model/text.h"

namespace {

constexpr const char* kInt = "Please enter an integer.";
constexpr const char* kPos = "Please enter a positive integer.";

struct IntCase {
    const char* text;
    std::optional<std::int32_t> value; // nullopt: refused with kInt
};

TEST(Ddx, SignedIntegerTable)
{
    // Blanks and tabs around the number are dropped and leading zeros are fine, but a sign must
    // touch the digits and may not stand before a lone zero: "00" gives 0 while "-0" and "+0" are
    // refused.
    const IntCase cases[] = {
        {"0", 0},
        {"7", 7},
        {"23", 23},
        {"  12  ", 12},
        {"\t5\t", 5},
        {" \t 5 \t ", 5},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"00", 0},
        {" 0 ", 0},
        {"-17", -17},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"-0", std::nullopt},
        {"+0", std::nullopt},
        {"5a", std::nullopt},
        {"a5", std::nullopt},
        {"1 2", std::nullopt},
        {"- 5", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"5-", std::nullopt},
        {"x", std::nullopt},
        {"\xc4\x8d", std::nullopt}, // a Czech letter
        {"12\xc2\xa0", std::nullopt}, // a no-break space is not a blank
        // Beyond 32 bits the value stops at the end of the range.
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"\xc4\x8d\xc4\x8d", std::nullopt},
    };
    for (const IntCase& c : cases) {
        // 12345 is no result in the table, so finding it afterwards proves that nothing was
        // written.
        std::int32_t out = 12345;
        auto msg = ddx::ParseInt(c.text, out);
        if (c.value) {
            EXPECT_FALSE(msg) << '"' << c.text << "\": " << msg.value_or("");
            EXPECT_EQ(out, *c.value) << '"' << c.text << '"';
        } else {
            // ASSERT rather than EXPECT, because the next check dereferences the message; a
            // failure ends the whole table here.
            ASSERT_TRUE(msg) << '"' << c.text << "\" was accepted as " << out;
            EXPECT_EQ(*msg, kInt) << '"' << c.text << '"';
            EXPECT_EQ(out, 12345) << "a refused field leaves the member alone";
        }
    }
}

TEST(Ddx, OnlyTheFirst31CharactersAreRead)
{
    std::int32_t out = 0;
    // "5", 30 blanks, then a letter that is not read.
    EXPECT_FALSE(ddx::ParseInt("5" + std::string(30, ' ') + "x", out));
    EXPECT_EQ(out, 5);
    // "5", 29 blanks and the letter as the 31st character.
    EXPECT_EQ(ddx::ParseInt("5" + std::string(29, ' ') + "x", out).value_or(""), kInt);
    // 31 blanks: the digit after them is not read, the field reads as empty.
    EXPECT_EQ(ddx::ParseInt(std::string(31, ' ') + "7", out).value_or(""), kInt);
    // Digits beyond the 31st are cut off, not taken as a larger number.
    EXPECT_FALSE(ddx::ParseInt(std::string(30, '0') + "12", out));
    // The 31 characters read are thirty zeros and the "1"; the "2" is the 32nd, so the result is 1
    // and not 12.
    EXPECT_EQ(out, 1);
    std::uint32_t u = 0;
    EXPECT_FALSE(ddx::ParseUInt(std::string(30, ' ') + "34", u));
    // The same cut holds for unsigned fields: 30 blanks and the "3" fill the 31 places and the "4"
    // is lost.
    EXPECT_EQ(u, 3u);
}

TEST(Ddx, ThirtyFirstCharacterCountsInCharactersNotBytes)
{
    // 30 Czech letters would be 60 bytes; the 31 characters read are
    // "5", 29 blanks and "č": refused because of the letter.
    std::string text = "5" + std::string(29, ' ') + "\xc4\x8d" + "9";
    std::int32_t out = 0;
    EXPECT_TRUE(ddx::ParseInt(text, out));
    // One blank more moves the letter to place 32, behind the cut, so it no longer spoils the
    // number.
    text = "5" + std::string(30, ' ') + "\xc4\x8d";
    EXPECT_FALSE(ddx::ParseInt(text, out));
    EXPECT_EQ(out, 5);
}

TEST(Ddx, UnsignedIntegerTable)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // Unlike the signed table, any minus is refused with kPos, even before a zero, and too large a
    // value stops at 4294967295.
    const Case cases[] = {
        {"0", 0u},
        {"1", 1u},
        {" 10000 ", 10000u},
        {"+5", 5u},
        {"4294967295", 4294967295u},
        {"99999999999", 4294967295u},
        {"-1", std::nullopt},
        {"-0", std::nullopt},
        {" -5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        std::uint32_t out = 777;
        auto msg = ddx::ParseUInt(c.text, out);
        if (c.value) {
            EXPECT_FALSE(msg) << '"' << c.text << '"';
            EXPECT_EQ(out, *c.value) << '"' << c.text << '"';
        } else {
            ASSERT_TRUE(msg) << '"' << c.text << '"';
            EXPECT_EQ(*msg, kPos) << '"' << c.text << '"';
            EXPECT_EQ(out, 777u);
        }
    }
}

TEST(Ddx, RangesOfTheJourneyDialog)
{
    struct Case {
        const char* text;
        std::int32_t min, max;
        const char* message; // nullptr: accepted
    };
    // Both bounds belong to the range. A number beyond 32 bits is first held at 2147483647 and
    // then fails the range, so the user reads the range message and not the integer one.
    const Case cases[] = {
        {"0", 0, 23, nullptr},
        {"23", 0, 23, nullptr},
        {"24", 0, 23, "Please enter an integer between 0 and 23."},
        {"-1", 0, 59, "Please enter an integer between 0 and 59."},
        {"60", 0, 59, "Please enter an integer between 0 and 59."},
        {"10000", 0, 10000, nullptr},
        {"10001", 0, 10000, "Please enter an integer between 0 and 10000."},
        {"99999999999", 0, 10000, "Please enter an integer between 0 and 10000."},
        {"-0", 0, 23, kInt}, // the integer rule comes first
        {"", 0, 23, kInt},
    };
    for (const Case& c : cases) {
        // -99 lies outside the ranges in the table, so it cannot be mistaken for an accepted
        // value.
        std::int32_t out = -99;
        auto msg = ddx::ParseIntInRange(c.text, c.min, c.max, out);
        if (!c.message) {
            EXPECT_FALSE(msg) << c.text;
        } else {
            ASSERT_TRUE(msg) << c.text;
            EXPECT_EQ(*msg, c.message);
            EXPECT_EQ(out, -99);
        }
    }
    std::uint32_t u = 0;
    // "0" is a valid unsigned number and fails only at the minimum of 1, whereas "x" never gets as
    // far as the range and yields kPos.
    EXPECT_EQ(ddx::ParseUIntInRange("0", 1, 10000, u).value_or(""), "Please enter an integer between 1 and 10000.");
    EXPECT_EQ(ddx::ParseUIntInRange("x", 1, 10000, u).value_or(""), kPos);
    EXPECT_FALSE(ddx::ParseUIntInRange("60", 1, 10000, u));
    EXPECT_EQ(u, 60u);
    EXPECT_EQ(ddx::CheckRange(5, 1, 4).value_or(""), "Please enter an integer between 1 and 4.");
    EXPECT_FALSE(ddx::CheckRange(4, 1, 4));
}

TEST(Ddx, TextLengthCountsCharacters)
{
    std::string out = "old";
    // 25 characters with Czech letters: 25 bytes in Windows-1250.
    const std::string ok = "\xc4\x8c" "esk\xc3\xa9 Bud\xc4\x9bjovice, P\xc5\x99\xc3\xad" "bram";
    // The text takes 30 bytes in UTF-8, since five of its letters need two bytes each; a limit
    // counted in bytes would refuse it.
    ASSERT_EQ(ddx::CountChars(ok), 25u);
    EXPECT_FALSE(ddx::TextToModel(ok, 25, out));
    // The model receives Windows-1250, one byte for each character, which is why the stored size
    // equals the character count.
    EXPECT_EQ(out, Utf8ToCp1250(ok));
    EXPECT_EQ(out.size(), 25u);

    out = "old";
    auto msg = ddx::TextToModel(ok + "x", 25, out);
    ASSERT_TRUE(msg);
    EXPECT_EQ(*msg, "Please enter no more than 25 characters.");
    EXPECT_EQ(out, "old");
    EXPECT_EQ(ddx::CheckMaxChars("ABCDEFGH", 7).value_or(""), "Please enter no more than 7 characters.");
    EXPECT_FALSE(ddx::CheckMaxChars("ABCDEFG", 7));
    EXPECT_FALSE(ddx::CheckMaxChars("", 7));
    // Empty text is accepted and does overwrite the old value.
    EXPECT_FALSE(ddx::TextToModel("", 7, out));
    EXPECT_EQ(out, "");
}

TEST(Ddx, CharacterOutsideTheCodePageIsRefusedAndNamed)
{
    std::string out = "old";
    // The é and the euro sign exist in Windows-1250, so only the snowman may cause the refusal.
    auto msg = ddx::TextToModel("Caf\xc3\xa9 \xe2\x82\xac \xe2\x98\x83", out); // "Café € ☃"
    ASSERT_TRUE(msg);
    // The message has to carry both the character itself and its code point, as the character
    // alone may not be displayable.
    EXPECT_NE(msg->find("\xe2\x98\x83"), std::string::npos) << *msg;
    EXPECT_NE(msg->find("U+2603"), std::string::npos) << *msg;
    EXPECT_EQ(out, "old");
    // Refused before the length rule: the message is about the character.
    msg = ddx::TextToModel("\xe2\x98\x83", 0, out);
    ASSERT_TRUE(msg);
    EXPECT_NE(msg->find("U+2603"), std::string::npos);
    // A round trip keeps every byte, the undefined ones included.
    std::string all;
    // The loop starts at 1, so the string holds 255 different bytes and no zero byte.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_FALSE(ddx::TextToModel(ddx::TextFromModel(all), out));
    EXPECT_EQ(out, all);
}

TEST(Ddx, FormatMessageAndDates)
{
    // A placeholder without an argument stays as written, and a doubled percent sign is not
    // reduced to one.
    EXPECT_EQ(ddx::FormatMessage("a %1 b %2 c %3 %%", {"x", "y"}), "a x b y c %3 %%");
    // Arguments run year, month, day, while the message shows day first. Both end dates are
    // accepted; the days just outside them are tried below.
    EXPECT_FALSE(ddx::CheckDate(1970, 1, 2));
    EXPECT_FALSE(ddx::CheckDate(2000, 1, 1));
    EXPECT_FALSE(ddx::CheckDate(2037, 12, 31));
    EXPECT_EQ(ddx::CheckDate(1970, 1, 1).value_or(""), "Please enter a date between 02.01.1970 and 31.12.2037.");
    EXPECT_TRUE(ddx::CheckDate(2038, 1, 1));
    EXPECT_TRUE(ddx::CheckDate(1969, 12, 31));
}

} // namespace
