#include "dialogs/logbook_records.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "model/logbook.h"

namespace {

// Digits with spaces between them, then an optional decimal part of at most
// `decimals` digits; the value scaled by 10^decimals.
std::optional<std::int64_t> ParseFixed(std::string_view text, int decimals)
{
    std::string digits;
    int frac = -1; // digits after the decimal mark, -1 before it
    bool any = false;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ')
        --end;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (frac >= 0 && ++frac > decimals)
                return std::nullopt;
            digits += c;
            any = true;
        } else if ((c == ',' || c == '.') && frac < 0 && decimals > 0) {
            frac = 0;
        } else if (c == ' ' && frac < 0) {
            continue;
        } else if (text.substr(i, 2) == "\xC2\xA0" && frac < 0) { // a no-break space
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (!any || digits.size() > 15)
        return std::nullopt;
    for (int k = std::max(frac, 0); k < decimals; ++k)
        digits += '0';
    return std::strtoll(digits.c_str(), nullptr, 10);
}

std::string Comma(std::string s)
{
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

} // namespace

std::optional<std::uint64_t> ParseKm(std::string_view text)
{
    const auto v = ParseFixed(text, 0);
    if (!v || static_cast<std::uint64_t>(*v) > kMaxOdometerKm)
        return std::nullopt;
    return static_cast<std::uint64_t>(*v);
}

std::optional<std::int64_t> ParseLitres(std::string_view text)
{
    const auto v = ParseFixed(text, 3);
    if (!v || *v <= 0 || *v > kMaxMillilitres)
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> ParsePrice(std::string_view text)
{
    const auto v = ParseFixed(text, 2);
    if (!v || *v > kMaxPrice)
        return std::nullopt;
    return v;
}

namespace {

// "1 000 000" with no-break spaces between thousands.
std::string Thousands(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), "\u00A0");
    return digits;
}

} // namespace

std::string KmRule() { return "Stav km je celé číslo kilometrů, nejvýše " + Thousands(kMaxOdometerKm) + "\u00A0km."; }

std::string LitresRule()
{
    // The limit in whole litres where it is one, else with its decimals.
    std::string limit = Thousands(static_cast<std::uint64_t>(kMaxMillilitres / 1000));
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

std::string FormatLitres(std::int64_t ml)
{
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
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), 1, ' ');
    char frac[8];
    std::snprintf(frac, sizeof frac, ",%02lld", static_cast<long long>(a % 100));
    return (h < 0 ? "-" : "") + whole + frac;
}

std::string FormatDecimal(double value)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return Comma(buf);
}
