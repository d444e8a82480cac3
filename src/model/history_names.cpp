/*
 * Turns stored action words and column numbers into the Czech text shown to people, by lookup in
 * two fixed tables.
 */
#include "model/history_names.h"

#include <utility>

std::string HistoryActionName(const std::string& action)
{
    // The first word of each pair is what entries store, so it must match the recorded action
    // exactly; only the second may be reworded.
    static const std::pair<const char*, const char*> kNames[] = {
        {"add", "přidání jízdy"},        {"edit", "úprava jízdy"},       {"delete", "smazání jízdy"},
        {"download", "nahrání"},         {"settings", "nastavení auta"}, {"close", "uzavření období"},
        {"reopen", "otevření období"},   {"restart", "nová historie"},   {"classify", "zařazení jízd"},
        {"odometer", "stav tachometru"}, {"refuel", "tankování"},        {"import", "import"},
    };
    for (const auto& [word, name] : kNames) {
        if (action == word)
            return name;
    }
    return action;
}

std::string HistoryColumnTitle(int column)
{
    static const char* const kTitles[kHistoryColumns] = {"Čas", "Kdo", "Změna", "Jízda", "Hodnota"};
    // The range is checked before the table is indexed.
    return column >= 0 && column < kHistoryColumns ? kTitles[column] : std::string();
}
