#pragma once
#include <string>

// The prompt strings of the commands (UTF-8): the status line text up to
// the first newline, the toolbar tooltip after it.  Empty when the command
// has no string.
const char* CommandString(int id);
// The status line part of a command's string.
std::string CommandPrompt(int id);
// The tooltip part of a command's string; empty when there is none.
std::string CommandTip(int id);

inline constexpr const char* kAppTitle = "Jizdopis";
inline constexpr const char* kIdleMessage = "Ready";
inline constexpr const char* kUntitled = "Untitled";
