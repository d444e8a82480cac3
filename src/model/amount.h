#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The amounts of the logbook (odometer km, litres, price) as whole counts of
// their smallest unit, and the one way they are read from and written as
// text: by the dialogs, the tool and the import alike.

struct AmountRule {
    int places;       // digits after the decimal mark: 0 for km, 3 for litres, 2 for crowns
    std::int64_t max; // in the smallest unit
    bool positive;    // more than 0 (litres), or 0 allowed
};

// Whole km up to kMaxOdometerKm, litres as millilitres (more than 0) up to
// kMaxMillilitres, crowns with VAT as hundredths up to kMaxPrice.
extern const AmountRule kKmAmount;
extern const AmountRule kLitresAmount;
extern const AmountRule kPriceAmount;

// An amount as people type it: digits, a decimal comma or point followed by
// at most rule.places digits, spaces (also a no-break or narrow no-break
// space) between the digits of the whole part, blanks around it.
// "1 045,5", "1045.5", ",5" and "45," are amounts; a sign, an exponent, a
// second decimal mark or a value outside the rule are not.
std::optional<std::int64_t> ParseAmount(std::string_view text, const AmountRule& rule);

// A JSON number as an amount: exact to rule.places decimal places (45.5 is
// 45500 millilitres; 45.0001 is not litres) and within the rule.
std::optional<std::int64_t> AmountFromNumber(double value, const AmountRule& rule);

// "45,500" (mark ',') or "45.500" (mark '.'): all the places, no separators.
std::string FormatAmount(std::int64_t units, int places, char mark);
// The shortest JSON number of the amount: 45500 millilitres is 45.5.
std::string AmountJson(std::int64_t units, int places);
// "45,50" from millilitres (rounded to hundredths of a litre).
std::string FormatLitres(std::int64_t millilitres);
// Litres as they are kept, for the refuelling dialog: two decimals, three
// when the millilitres need them ("45,50", "45,125"); nothing rounded away.
std::string FormatLitresExact(std::int64_t millilitres);
// "1 234,50" from hundredths of a crown (a space between thousands).
std::string FormatPrice(std::int64_t hundredths);
