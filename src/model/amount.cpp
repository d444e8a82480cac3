/*
 * Reads and writes amounts as whole counts of their smallest unit, so no sum or comparison depends
 * on binary fractions. Typed text and JSON numbers both end in ParseAmount, which applies the
 * places, maximum and sign rule; a double is first printed as decimal text to get there. The
 * formatters go the other way with integer division and remainder, and differ in padding, rounding
 * and separators.
 */
#include "model/amount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/logbook.h"

const AmountRule kKmAmount{0, static_cast<std::int64_t>(kMaxOdometerKm), false};
const AmountRule kLitresAmount{3, kMaxMillilitres, true};
const AmountRule kPriceAmount{2, kMaxPrice, false};

namespace {

std::int64_t Scale(int places)
{
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    return scale;
}

// The length of a blank at text[i]: a space, a no-break space (U+00A0) or a
// narrow no-break space (U+202F) in UTF-8; 0 for anything else.
std::size_t Blank(std::string_view text, std::size_t i)
{
    // Near the end substr just returns fewer bytes, so a cut-off sequence compares unequal; i
    // itself must be inside the text.
    if (text[i] == ' ')
        return 1;
    if (text.substr(i, 2) == "\xC2\xA0")
        return 2;
    if (text.substr(i, 3) == "\xE2\x80\xAF")
        return 3;
    return 0;
}

} // namespace

std::optional<std::int64_t> ParseAmount(std::string_view text, const AmountRule& rule)
{
    std::size_t i = 0, end = text.size();
    while (i < end && Blank(text, i))
        i += Blank(text, i);
    // Trailing blanks: the longest blank that ends the text, again and again.
    for (bool trimmed = true; trimmed && end > i;) {
        trimmed = false;
        for (std::size_t n : {1, 2, 3}) {
            // The blank must be exactly n bytes long to end at end, and end never moves before i.
            if (end - i >= n && Blank(text, end - n) == n) {
                end -= n;
                trimmed = true;
                break;
            }
        }
    }
    const std::int64_t scale = Scale(rule.places);
    std::int64_t whole = 0, frac = 0;
    int fracDigits = -1; // -1 before the decimal mark
    bool digits = false;
    while (i < end) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (fracDigits >= 0) {
                // Extra digits are refused even when they are zeros: "45,5000" is not litres.
                if (++fracDigits > rule.places)
                    return std::nullopt;
                frac = frac * 10 + (c - '0');
            } else {
                whole = whole * 10 + (c - '0');
                // Tested after each digit, so a long run of digits is refused before whole can
                // grow far past the limit.
                if (whole > rule.max / scale)
                    return std::nullopt;
            }
            ++i;
        } else if ((c == ',' || c == '.') && fracDigits < 0 && rule.places > 0) {
            fracDigits = 0;
            ++i;
        } else if (fracDigits < 0 && Blank(text, i)) {
            i += Blank(text, i);
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty or blank text and a lone decimal mark.
    if (!digits)
        return std::nullopt;
    // Fills up the missing places: for litres "45,5" has frac 5, which becomes 500, and the value
    // is 45 * 1000 + 500 = 45500.
    for (int k = std::max(fracDigits, 0); k < rule.places; ++k)
        frac *= 10;
    const std::int64_t value = whole * scale + frac;
    // The test in the loop saw only the whole part; the fraction can still push the value over the
    // maximum.
    if (value > rule.max || (rule.positive && value == 0))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> AmountFromNumber(double value, const AmountRule& rule)
{
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    // The shortest decimal that reads back as the same double is the number
    // as it stood in the JSON text (for the places an amount has).
    char buf[400];
    // The fixed format matters because ParseAmount refuses an exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return ParseAmount(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), rule);
}

std::string FormatAmount(std::int64_t units, int places, char mark)
{
    const std::int64_t scale = Scale(places);
    const std::int64_t a = units < 0 ? -units : units;
    // The sign is written separately, since -5 with two places has a whole part of 0 and would
    // lose its minus.
    std::string out = (units < 0 ? "-" : "") + std::to_string(a / scale);
    if (places > 0) {
        std::string frac = std::to_string(a % scale);
        out += mark;
        // Restores leading zeros of the fraction: 45005 with three places leaves "5", padded to
        // "005".
        out.append(static_cast<std::size_t>(places) - frac.size(), '0');
        out += frac;
    }
    return out;
}

std::string AmountJson(std::int64_t units, int places)
{
    const std::int64_t scale = Scale(places);
    std::string out = std::to_string(units / scale);
    const std::int64_t frac = units % scale;
    if (frac == 0)
        return out;
    std::string digits = std::to_string(frac);
    digits.insert(0, static_cast<std::size_t>(places) - digits.size(), '0');
    // Ends at a nonzero digit, because a zero fraction has already returned.
    while (digits.back() == '0')
        digits.pop_back();
    return out + "." + digits;
}

std::string FormatLitres(std::int64_t ml)
{
    // Rounds halves away from zero: 45125 gives 45130 / 10 = 4513, shown as "45,13". The sign is
    // taken from the rounded value, so -4 prints "0,00" without a minus.
    const std::int64_t cl = (ml >= 0 ? ml + 5 : ml - 5) / 10;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", cl < 0 ? "-" : "", static_cast<long long>(std::llabs(cl) / 100),
                  static_cast<long long>(std::llabs(cl) % 100));
    return buf;
}

std::string FormatLitresExact(std::int64_t ml)
{
    if (ml % 10 == 0)
        return FormatLitres(ml);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld,%03lld", ml < 0 ? "-" : "", static_cast<long long>(std::llabs(ml) / 1000),
                  static_cast<long long>(std::llabs(ml) % 1000));
    return buf;
}

std::string FormatPrice(std::int64_t h)
{
    const std::int64_t a = std::llabs(h);
    std::string whole = std::to_string(a / 100);
    // Works from the right so that the positions still to come stay valid: "1234567" gets a space
    // at 4, then at 1, giving "1 234 567". Stopping at 0 avoids a leading space.
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), 1, ' ');
    char frac[8];
    std::snprintf(frac, sizeof frac, ",%02lld", static_cast<long long>(a % 100));
    return (h < 0 ? "-" : "") + whole + frac;
}
