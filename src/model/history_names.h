#pragma once
#include <string>

// The history of changes for people: what its window calls each kind of
// change and its columns (UTF-8).

// The Czech name of a change ("add" is "přidání jízdy"); an unknown kind
// (written by a later version) is shown as it is stored.
std::string HistoryActionName(const std::string& action);

// The columns of the history's table, in order.
enum class HistoryColumn { Time, Who, Change, Journey, Value };
inline constexpr int kHistoryColumns = 5;
// "Čas", "Kdo", "Změna", "Jízda", "Hodnota"; empty for a number outside.
std::string HistoryColumnTitle(int column);
