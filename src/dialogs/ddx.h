#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The data exchange rules of the program's dialogs, free of any widget.
//
// A dialog takes its members back from its controls on OK, one after the
// other; the first rule that fails stops the exchange, its message is shown
// as a warning, and the dialog stays open with the failing control focused
// and its text selected (see dialogs/qt_ddx.h).  Every rule here returns
// std::nullopt when the value is good and the message to show when it is not.
//
// Texts on the dialog side are UTF-8 (what the widgets hold); the model keeps
// Windows-1250 (model/text.h).  Length limits count characters.
namespace ddx {

// The warning texts of the exchange.
inline constexpr const char* kMsgInteger = "Please enter an integer.";
inline constexpr const char* kMsgPositiveInteger = "Please enter a positive integer.";
inline constexpr const char* kMsgIntegerRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* kMsgTextSize = "Please enter no more than %1 characters.";

// Only this many leading characters of a number field are read.
inline constexpr int kNumberFieldChars = 31;

// Replaces %1, %2, ... (up to %9) in a message by the given arguments.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// --- numbers ---------------------------------------------------------------
// A signed whole number: blanks and tabs before and after it, an optional
// sign, decimal digits; only the first 31 characters of the field count.  An
// empty field, any other character, or a field that reads as 0 without
// beginning with the digit 0 ("-0", "+", "x") fails with "Please enter an
// integer.".  A value beyond the 32-bit range reads as the nearest end of it
// (and so fails any narrower range check).
std::optional<std::string> ParseInt(std::string_view text, std::int32_t& out);

// An unsigned whole number, read as ParseInt reads it, except that a leading
// '-' fails, with "Please enter a positive integer.".  A value beyond 32 bits
// reads as 4294967295.
std::optional<std::string> ParseUInt(std::string_view text, std::uint32_t& out);

// "Please enter an integer between %1 and %2." when value lies outside
// min .. max.
std::optional<std::string> CheckRange(std::int64_t value, std::int64_t min, std::int64_t max);

// ParseInt followed by CheckRange: the two steps of a ranged int field.
std::optional<std::string> ParseIntInRange(std::string_view text, std::int32_t min, std::int32_t max,
                                           std::int32_t& out);
// ParseUInt followed by CheckRange.
std::optional<std::string> ParseUIntInRange(std::string_view text, std::uint32_t min, std::uint32_t max,
                                            std::uint32_t& out);

// Decimal text of a number, as a field shows it when the dialog opens.
std::string NumberText(std::int64_t value);

// --- texts -----------------------------------------------------------------
// "Please enter no more than %1 characters." when a Windows-1250 text (one
// byte per character) is longer than maxChars.
std::optional<std::string> CheckMaxChars(std::string_view cp1250, int maxChars);

// Number of characters (code points) of a UTF-8 text.
std::size_t CountChars(std::string_view utf8);

// A dialog's text for the model: UTF-8 to Windows-1250.  A character the
// code page cannot hold fails with a message naming it; nothing is replaced.
std::optional<std::string> TextToModel(std::string_view utf8, std::string& cp1250);
// The same, then the length limit: the exchange of a limited text field.
std::optional<std::string> TextToModel(std::string_view utf8, int maxChars, std::string& cp1250);
// The model's text for a dialog: Windows-1250 to UTF-8.
std::string TextFromModel(std::string_view cp1250);

// --- dates -----------------------------------------------------------------
// The dates a journey start or a working-time value may take in the dialogs:
// every moment of these days fits the document's 32-bit count of seconds in
// any time zone, also with a day's duration added.
struct SimpleDate {
    int year;
    int month;
    int day;
    friend auto operator<=>(const SimpleDate&, const SimpleDate&) = default;
};
inline constexpr SimpleDate kFirstDate{1970, 1, 2};
inline constexpr SimpleDate kLastDate{2037, 12, 31};
inline constexpr const char* kMsgDateRange = "Please enter a date between %1 and %2.";

// "Please enter a date between 02.01.1970 and 31.12.2037." for a date
// outside kFirstDate .. kLastDate.
std::optional<std::string> CheckDate(int year, int month, int day);

} // namespace ddx
