#pragma once
#include <string>
#include <string_view>

// The one writer of JSON strings, for the export and the tool alike: UTF-8
// text in double quotes, escaped as nlohmann::json's dump() does it (the
// quote, the backslash, b, f, n, r and t by a backslash, every other control
// character as u00XX, the rest as it is).
void AppendJsonString(std::string& out, std::string_view utf8);
std::string JsonString(std::string_view utf8);
