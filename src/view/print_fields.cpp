/*
 * Checks typed number text in two steps: first that it is an unsigned integer fitting 32 bits,
 * then that it lies within [min, max]. out is written only on success.
 */
#include "view/print_fields.h"

#include <cstdint>

bool ParsePrintNumber(std::string_view text, unsigned min, unsigned max, unsigned& out,
                      std::string* message)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::uint64_t value = 0;
    bool ok = !text.empty();
    for (char c : text) {
        // The size test before each digit keeps the 64-bit value from wrapping on long input.
        if (c < '0' || c > '9' || value > 0xFFFFFFFFull) {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Tested again because the last digit can pass the limit: 4294967296 leaves the loop with ok
    // still true.
    if (!ok || value > 0xFFFFFFFFull) {
        if (message)
            *message = "Please enter a positive integer.";
        return false;
    }
    if (value < min || value > max) {
        if (message)
            *message = "Please enter an integer between " + std::to_string(min) + " and " +
                       std::to_string(max) + ".";
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}
