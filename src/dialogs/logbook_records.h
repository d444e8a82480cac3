#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/amount.h"
#include "model/summary.h"

// The rules of the odometer and refuelling dialogs and the numbers of the
// logbook as people read them: Czech decimal comma, spaces between
// thousands.  Knows no widgets.

// The amounts as ParseAmount (model/amount.h) reads them.
// Whole km: digits, spaces between thousands allowed, at most kMaxOdometerKm
// (model/logbook.h).  Nothing for anything else.
std::optional<std::uint64_t> ParseKm(std::string_view text);
// Litres with up to three decimals ("45,5", "45.25") as millilitres, more than
// 0 and at most kMaxMillilitres.
std::optional<std::int64_t> ParseLitres(std::string_view text);
// Crowns with up to two decimals ("1 234,50") as hundredths, 0 to kMaxPrice.
std::optional<std::int64_t> ParsePrice(std::string_view text);

// What the dialogs say when a number is refused: its form and its limit in
// numbers (UTF-8, a no-break space between thousands).
std::string KmRule();     // "... nejvýše 999 999 999 999 km."
std::string LitresRule(); // "... nejvýše 1 000 000 000 l ..."
std::string PriceRule();  // "... nejvýše 1 000 000 000 000 Kč ..."

// "7,25" (two decimals, decimal comma).
std::string FormatDecimal(double value);
