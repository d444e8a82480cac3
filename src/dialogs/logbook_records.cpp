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

std::string FormatDecimal(double value)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return Comma(buf);
}

std::optional<double> BusinessShare(const SummaryTotals& t)
{
    if (t.distance <= 0)
        return std::nullopt;
    return 100.0 * static_cast<double>(t.businessDistance) / static_cast<double>(t.distance);
}

std::string FormatShare(std::optional<double> share)
{
    if (!share)
        return "–";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", *share);
    return Comma(buf);
}
