/*
 * Reads typed kilometres, litres and prices into whole numbers and builds the Czech sentences
 * shown when one is refused. Each parser hands its text to ParseAmount with its own amount rule.
 * The sentences take their limits from the model's constants, so a changed constant shows up in
 * the wording without an edit here.
 */
#include "dialogs/logbook_records.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "model/amount.h"
#include "model/logbook.h"

namespace {

std::string Comma(std::string s)
{
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

// "1 000 000" with no-break spaces between thousands.
std::string Thousands(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion does not shift the places still to come: 1234567 gets
    // a space at 4, then at 1, and reads 1 234 567.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), "\u00A0");
    return digits;
}

} // namespace

std::optional<std::uint64_t> ParseKm(std::string_view text)
{
    const auto v = ParseAmount(text, kKmAmount);
    if (!v)
        return std::nullopt;
    return static_cast<std::uint64_t>(*v);
}

std::optional<std::int64_t> ParseLitres(std::string_view text) { return ParseAmount(text, kLitresAmount); }

std::optional<std::int64_t> ParsePrice(std::string_view text) { return ParseAmount(text, kPriceAmount); }

std::string KmRule() { return "Stav km je celé číslo kilometrů, nejvýše " + Thousands(kMaxOdometerKm) + "\u00A0km."; }

std::string LitresRule()
{
    // The limit in whole litres where it is one, else with its decimals.
    std::string limit = Thousands(static_cast<std::uint64_t>(kMaxMillilitres / 1000));
    // The remainder is padded with zeros to keep its place value: a limit of 2050 ml would read
    // 2,050, not 2,50.
    if (kMaxMillilitres % 1000 != 0) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ",%03lld", static_cast<long long>(kMaxMillilitres % 1000));
        limit += frac;
    }
    return "Litry jsou kladné číslo s nejvýše třemi desetinnými místy, nejvýše " + limit + "\u00A0l, např. 45,5.";
}

std::string PriceRule()
{
    std::string limit = Thousands(static_cast<std::uint64_t>(kMaxPrice / 100));
    if (kMaxPrice % 100 != 0) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ",%02lld", static_cast<long long>(kMaxPrice % 100));
        limit += frac;
    }
    return "Cena je číslo v korunách s nejvýše dvěma desetinnými místy, nejvýše " + limit +
           "\u00A0Kč, např. 1\u00A0850,00.";
}

std::string FormatDecimal(double value)
{
    char buf[48];
    // Rounds to two decimals and adds no thousands spaces: 1234.5 gives 1234,50.
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return Comma(buf);
}
