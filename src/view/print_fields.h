#pragma once
#include <string>
#include <string_view>

// The rule for a number typed into a field of the print range dialog: an
// unsigned integer (blanks around it allowed) within [min, max].  On failure
// returns false and the message for the user in *message.
bool ParsePrintNumber(std::string_view text, unsigned min, unsigned max, unsigned& out,
                      std::string* message);
