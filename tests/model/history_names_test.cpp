// What the history's window calls the changes and its columns.
#include <gtest/gtest.h>

#include "model/history.h"
#include "model/history_names.h"

namespace {

TEST(HistoryNames, EveryKindOfChangeHasACzechName)
{
    const struct {
        const char* action;
        const char* name;
    } cases[] = {
        {"add", "přidání jízdy"},
        {"edit", "úprava jízdy"},
        {"delete", "smazání jízdy"},
        {"download", "nahrání"},
        {"settings", "nastavení auta"},
        {"close", "uzavření období"},
        {"reopen", "otevření období"},
        {"restart", "nová historie"},
        {"classify", "zařazení jízd"},
        {"odometer", "stav tachometru"},
        {"refuel", "tankování"},
        {"import", "import"},
        // A kind this version does not know stays as it is stored.
        {"merge", "merge"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryActionName(c.action), c.name) << c.action;
}

TEST(HistoryNames, Columns)
{
    std::vector<std::string> titles;
    for (int c = 0; c < kHistoryColumns; ++c)
        titles.push_back(HistoryColumnTitle(c));
    EXPECT_EQ(titles, (std::vector<std::string>{"Čas", "Kdo", "Změna", "Jízda", "Hodnota"}));
    EXPECT_EQ(HistoryColumnTitle(static_cast<int>(HistoryColumn::Change)), "Změna");
    EXPECT_EQ(HistoryColumnTitle(-1), "");
    EXPECT_EQ(HistoryColumnTitle(kHistoryColumns), "");
}

// What the program says of the history points to its menu, never to the
// tool's command line.
TEST(HistoryNames, ProgramMessagesSpeakOfTheMenu)
{
    for (const std::string& text : {UnreadableHistoryRefusal(), std::string(kHistoryHonestLimit)}) {
        EXPECT_EQ(text.find("jizdopis-cli"), std::string::npos) << text;
        EXPECT_EQ(text.find("--"), std::string::npos) << text;
        EXPECT_NE(text.find("v nabídce Auto"), std::string::npos) << text;
    }
}

} // namespace
