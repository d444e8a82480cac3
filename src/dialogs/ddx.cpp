/*
 * Turns typed field text into checked numbers, Windows-1250 texts and dates, and builds the
 * warnings for input that fails. A number is cut to its readable head, scanned into a sign and a
 * saturating magnitude, fitted to 32 bits and then, for ranged fields, compared with its limits. A
 * text is converted first and measured afterwards, because the limit applies to the converted
 * form. The functions share no state, and an output argument is written only on success, so a
 * caller's old value survives a failure.
 */
#include "dialogs/ddx.h"

#include <cstdio>
#include <limits>

#include "model/text.h"

namespace ddx {
namespace {

// Narrower than IsCSpace on purpose of the parsers' rules: a line feed before the digits is
// skipped by ScanNumber, but one after them is not skipped by SkipBlanks and makes the field fail.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The white space that the C library's number readers skip themselves.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Compares with the ASCII digits directly, so the result depends on no locale and a negative char
// is harmless.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The part of a field that is read: up to its first NUL and at most the
// first kNumberFieldChars characters.
std::string_view FieldHead(std::string_view s)
{
    std::size_t nul = s.find('\0');
    if (nul != std::string_view::npos)
        s = s.substr(0, nul);
    // The limit counts characters and not bytes, so the cut never falls inside a multi-byte
    // character.
    int chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Count lead bytes only: continuation bytes belong to the character before.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Reached at the lead byte of character 32, which is left out with all that follows. A
            // field of 31 blanks and then a digit therefore reads as blank.
            if (chars == kNumberFieldChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

// A decimal number as the C library's strtol/strtoul read it from pos:
// white space, an optional sign, digits.  Without digits nothing is read and
// end stays at pos.  The magnitude saturates far above 32 bits.
struct Scanned {
    bool any = false;
    bool negative = false;
    std::uint64_t magnitude = 0;
    std::size_t end = 0;
};

Scanned ScanNumber(std::string_view s, std::size_t pos)
{
    Scanned r;
    // Preset for the case without digits, where the caller must find end at pos, before any white
    // space or sign that was looked at.
    r.end = pos;
    std::size_t i = pos;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Remembers where digits should begin; if i has not moved from here, as in "+" or "-x", no
    // number was found.
    std::size_t digits = i;
    std::uint64_t mag = 0;
    constexpr std::uint64_t kCap = std::uint64_t{1} << 40;
    while (i < s.size() && IsDigit(s[i])) {
        // Once mag reaches 2^40, further digits are consumed but no longer added. That keeps mag
        // far from overflowing 64 bits, still shows it as beyond 32 bits, and lets end pass the
        // whole number.
        if (mag < kCap)
            mag = mag * 10 + static_cast<std::uint64_t>(s[i] - '0');
        ++i;
    }
    if (i == digits)
        return r;
    r.any = true;
    r.negative = negative;
    r.magnitude = mag;
    r.end = i;
    return r;
}

// Returns s.size() when only blanks are left, which is how the parsers test that nothing follows
// the number.
std::size_t SkipBlanks(std::string_view s, std::size_t i)
{
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

std::string DateText(const SimpleDate& d)
{
    char buf[16];
    // The two callers' dates have four-digit years, so the text takes ten characters and its NUL.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    return buf;
}

} // namespace

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A "%" without a digit 1 to 9 after it, or with a number beyond the arguments, is copied
        // as it stands. Inserted arguments are not searched for placeholders again.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::optional<std::string> ParseInt(std::string_view text, std::int32_t& out)
{
    std::string_view s = FieldHead(text);
    std::size_t i = SkipBlanks(s, 0);
    // Kept to tell a typed zero from a zero that only means that nothing was read.
    char first = i < s.size() ? s[i] : '\0';
    Scanned n = ScanNumber(s, i);
    std::int64_t value = 0;
    if (n.any) {
        constexpr std::uint64_t kMaxPos = std::numeric_limits<std::int32_t>::max();
        // The negative side reaches one further: -2147483648 is exact, while 2147483648 becomes
        // 2147483647.
        constexpr std::uint64_t kMaxNeg = kMaxPos + 1;
        if (n.negative)
            value = n.magnitude >= kMaxNeg ? std::numeric_limits<std::int32_t>::min()
                                           : -static_cast<std::int64_t>(n.magnitude);
        else
            value = n.magnitude >= kMaxPos ? std::numeric_limits<std::int32_t>::max()
                                           : static_cast<std::int64_t>(n.magnitude);
    }
    // "0" and "007" pass, the latter as 7; "-0", "+0" and an empty field give 0 without starting
    // with "0" and fail.
    if (value == 0 && first != '0')
        return std::string(kMsgInteger);
    // "12 " passes because only blanks follow the digits; "12 km" stops at the "k" and fails.
    if (SkipBlanks(s, n.end) != s.size())
        return std::string(kMsgInteger);
    out = static_cast<std::int32_t>(value);
    return std::nullopt;
}

std::optional<std::string> ParseUInt(std::string_view text, std::uint32_t& out)
{
    std::string_view s = FieldHead(text);
    std::size_t i = SkipBlanks(s, 0);
    char first = i < s.size() ? s[i] : '\0';
    // Tested before scanning, since ScanNumber would accept the sign.
    if (first == '-')
        return std::string(kMsgPositiveInteger);
    Scanned n = ScanNumber(s, i);
    std::uint32_t value = 0;
    if (n.any) {
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
        // Tested before the sign, so a magnitude that is too large saturates even when negated.
        // Otherwise a line feed followed by "-5" gives 4294967291.
        if (n.magnitude > kMax)
            value = std::numeric_limits<std::uint32_t>::max();
        else if (n.negative) // a sign after other white space: strtoul negates
            value = static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(n.magnitude));
        else
            value = static_cast<std::uint32_t>(n.magnitude);
    }
    if (value == 0 && first != '0')
        return std::string(kMsgPositiveInteger);
    if (SkipBlanks(s, n.end) != s.size())
        return std::string(kMsgPositiveInteger);
    out = value;
    return std::nullopt;
}

// The 64-bit parameters hold both the signed and the unsigned 32-bit values, so both ranged
// parsers can share this check. Both limits are allowed values.
std::optional<std::string> CheckRange(std::int64_t value, std::int64_t min, std::int64_t max)
{
    if (value >= min && value <= max)
        return std::nullopt;
    return FormatMessage(kMsgIntegerRange, {NumberText(min), NumberText(max)});
}

std::optional<std::string> ParseIntInRange(std::string_view text, std::int32_t min, std::int32_t max,
                                           std::int32_t& out)
{
    // Parsed into a local so that out stays untouched when the number is readable but out of
    // range.
    std::int32_t value = 0;
    if (auto msg = ParseInt(text, value))
        return msg;
    if (auto msg = CheckRange(value, min, max))
        return msg;
    out = value;
    return std::nullopt;
}

std::optional<std::string> ParseUIntInRange(std::string_view text, std::uint32_t min, std::uint32_t max,
                                            std::uint32_t& out)
{
    std::uint32_t value = 0;
    if (auto msg = ParseUInt(text, value))
        return msg;
    if (auto msg = CheckRange(value, min, max))
        return msg;
    out = value;
    return std::nullopt;
}

std::string NumberText(std::int64_t value)
{
    return std::to_string(value);
}

// Expects text already converted, where size() is the number of characters; UTF-8 would count
// accented letters twice.
std::optional<std::string> CheckMaxChars(std::string_view cp1250, int maxChars)
{
    if (static_cast<std::int64_t>(cp1250.size()) <= maxChars)
        return std::nullopt;
    return FormatMessage(kMsgTextSize, {NumberText(maxChars)});
}

std::size_t CountChars(std::string_view utf8)
{
    std::size_t n = 0;
    // Skips continuation bytes: "až" has three bytes and counts as 2.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::optional<std::string> TextToModel(std::string_view utf8, std::string& cp1250)
{
    std::string converted;
    // The usual case: the whole text converts in one call. The search below runs only to word the
    // message.
    if (TryUtf8ToCp1250(utf8, converted)) {
        cp1250 = std::move(converted);
        return std::nullopt;
    }
    // Name the first character that cannot be kept.
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len = 1;
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the character, so each one can be tried by itself. A
        // stray continuation byte counts as one byte.
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        // A character cut off at the end of the text is shortened to the bytes present, so i never
        // passes the end.
        if (i + len > utf8.size())
            len = utf8.size() - i;
        std::string_view ch = utf8.substr(i, len);
        std::string ignored;
        if (!TryUtf8ToCp1250(ch, ignored)) {
            std::string error;
            TryUtf8ToCp1250(ch, ignored, &error);
            // error reads "the character 'X' (U+XXXX) has no Windows-1250 form"
            std::string code;
            std::size_t u = error.find("(U+");
            if (u != std::string::npos) {
                std::size_t close = error.find(')', u);
                // Takes the part from "(U+" through the closing parenthesis. If the error text has
                // no such part, the message goes without the code.
                code = " " + error.substr(u, close == std::string::npos ? std::string::npos : close - u + 1);
            }
            return "Znak '" + std::string(ch) + "'" + code +
                   " nelze ulozit: kodova stranka Windows-1250 jej nezna. Nahradte jej prosim jinym.";
        }
        i += len;
    }
    // Reached when every piece converts by itself although the whole text did not.
    return std::string("Text nelze ulozit v kodove strance Windows-1250.");
}

std::optional<std::string> TextToModel(std::string_view utf8, int maxChars, std::string& cp1250)
{
    std::string converted;
    if (auto msg = TextToModel(utf8, converted))
        return msg;
    if (auto msg = CheckMaxChars(converted, maxChars))
        return msg;
    cp1250 = std::move(converted);
    return std::nullopt;
}

std::string TextFromModel(std::string_view cp1250)
{
    return Cp1250ToUtf8(cp1250);
}

std::optional<std::string> CheckDate(int year, int month, int day)
{
    SimpleDate d{year, month, day};
    // Compares year, then month, then day. Only the order counts: 30.02.2024 passes, as the length
    // of the month is not looked at.
    if (d >= kFirstDate && d <= kLastDate)
        return std::nullopt;
    return FormatMessage(kMsgDateRange, {DateText(kFirstDate), DateText(kLastDate)});
}

} // namespace ddx
