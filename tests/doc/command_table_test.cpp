// The command table of the main window, without a window: the menus' texts,
// their access letters, the keys, the toolbar and the enable rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "doc/command_table.h"
#include "doc/jizdopis_doc.h"
#include "support/doc_fakes.h"
#include "res/resource.h"
#include "res/strings.h"

namespace {

std::vector<std::string> MenuTexts(const MenuEntry& menu)
{
    std::vector<std::string> texts;
    for (int id : menu.items) {
        if (id == 0)
            continue;
        if (id == ID_FILE_MRU_FILE1) {
            texts.push_back(kRecentFilesPlaceholder);
            continue;
        }
        const CommandEntry* e = FindCommand(id);
        EXPECT_TRUE(e) << id;
        if (e) {
            EXPECT_STRNE(e->text, "") << id;
            texts.push_back(e->text);
        }
    }
    return texts;
}

// Every item of a menu has a letter of its own.  The one exception is the
// pair of printing items the program has always had, "&Tisknout..." and
// "Nas&tavení tiskárny", whose texts stay as they were: T moves between the
// two, and no third item may take it.
TEST(CommandTable, AccessLettersAreUniqueInEveryMenu)
{
    std::vector<std::string> titles;
    for (const MenuEntry& menu : MainMenus()) {
        titles.push_back(menu.title);
        const auto texts = MenuTexts(menu);
        const auto shared = SharedAccessLetters(texts);
        if (std::string(menu.title) == "&Auto") {
            EXPECT_EQ(shared, std::vector<std::string>{"t"});
            std::vector<std::string> withT;
            for (const std::string& t : texts) {
                if (AccessLetter(t) == "t")
                    withT.push_back(t);
            }
            EXPECT_EQ(withT, (std::vector<std::string>{"&Tisknout...", "Nas&tavení tiskárny"}));
        } else {
            EXPECT_TRUE(shared.empty()) << menu.title << ": " << shared.front();
        }
        for (const std::string& t : texts) {
            if (t != kRecentFilesPlaceholder) {
                EXPECT_FALSE(AccessLetter(t).empty()) << t;
            }
        }
    }
    EXPECT_TRUE(SharedAccessLetters(titles).empty());
}

TEST(CommandTable, AccessLettersOfTexts)
{
    const struct {
        const char* text;
        const char* letter;
    } cases[] = {
        {"&Nové...", "n"}, {"Ná&hled na tisk", "h"}, {"Nas&tavení tiskárny", "t"},
        {"Smaza&t", "t"},  {"Bez písmene", ""},      {"A && B &c", "c"},
        {"&Řidič", "ř"},   {"&Šimek", "š"},          {"konec &", ""},
        {"&é", "é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessLetter(c.text), c.letter) << c.text;
    EXPECT_EQ(SharedAccessLetters({"&Tisknout", "Nas&tavení", "Stav &tachometru", "&Kniha", "Tan&kování"}),
              (std::vector<std::string>{"k", "t"}));
}

TEST(CommandTable, MenusToolbarAndKeys)
{
    // The menus as they stand, the recent files' place included.
    ASSERT_EQ(MainMenus().size(), 3u);
    EXPECT_STREQ(MainMenus()[0].title, "&Auto");
    EXPECT_STREQ(MainMenus()[1].title, "&Cesta");
    EXPECT_STREQ(MainMenus()[2].title, "&Nápověda");
    EXPECT_EQ(MenuTexts(MainMenus()[1]), (std::vector<std::string>{"&Přidat", "&Upravit", "Smaza&t", "Na&hrát"}));
    const auto autoTexts = MenuTexts(MainMenus()[0]);
    for (const char* fixed : {"&Nové...", "&Otevřít...", "&Uložit", "&Zálohovat...", "&Tisknout...", "Ná&hled na tisk",
                              "Nas&tavení tiskárny", "Poslední soubory", "&Konec"})
        EXPECT_NE(std::find(autoTexts.begin(), autoTexts.end(), fixed), autoTexts.end()) << fixed;

    // Every button of the toolbar has a picture; the menu items of the
    // journey commands carry no key, and Ctrl+P prints.
    for (int id : ToolbarOrder()) {
        if (id != 0) {
            ASSERT_TRUE(FindCommand(id)) << id;
            EXPECT_STRNE(FindCommand(id)->picture, "") << id;
        }
    }
    std::set<std::string> keys;
    for (const CommandEntry& e : CommandTable()) {
        for (const char* k : e.keys)
            EXPECT_TRUE(keys.insert(k).second) << "bound twice: " << k;
    }
    // The keys as texts: the same literal may stand at two addresses.
    const auto& printKeys = FindCommand(ID_FILE_PRINT)->keys;
    EXPECT_EQ(std::vector<std::string>(printKeys.begin(), printKeys.end()), std::vector<std::string>{"Ctrl+P"});
    for (int id : {ID_JOURNEY_ADD, ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_DOWNLOAD})
        EXPECT_TRUE(FindCommand(id)->keys.empty()) << id;
    EXPECT_FALSE(keys.contains("Ctrl+U") || keys.contains("Ctrl+T") || keys.contains("Ctrl+H"));
    // Each command of a menu or the toolbar has a prompt for the status line.
    for (const CommandEntry& e : CommandTable()) {
        if (*e.text || *e.picture) {
            EXPECT_FALSE(CommandPrompt(e.id).empty()) << e.id;
        }
    }
}

TEST(CommandTable, EnableRules)
{
    CFakeFiles files;
    CScriptedHost host;
    CJizdopisDoc doc(files);
    doc.SetHost(&host);
    // Without a car only the application's commands are enabled.
    EXPECT_TRUE(IsCommandEnabled(doc, ID_FILE_NEW));
    EXPECT_TRUE(IsCommandEnabled(doc, ID_APP_EXIT));
    EXPECT_FALSE(IsCommandEnabled(doc, ID_FILE_PRINT));
    EXPECT_FALSE(IsCommandEnabled(doc, ID_SUMMARY));
    ASSERT_TRUE(doc.OnNewDocument());

    const struct {
        int id;
        bool enabled;
    } fresh[] = {
        {ID_FILE_NEW, true},
        {ID_FILE_OPEN, true},
        {ID_FILE_SAVE, true},
        {ID_FILE_PRINT, true},
        {ID_FILE_PRINT_PREVIEW, true},
        {ID_JOURNEY_ADD, true},
        {ID_CONFIGURE, true},
        {ID_DOWNLOAD, true},
        {ID_JOURNEY_EDIT, false},
        {ID_JOURNEY_DELETE, false},
        {ID_PAGE_PREV, false},
        {ID_PAGE_NEXT, false},
        {ID_SUMMARY, true},
        {ID_LOGBOOK, true},
        {ID_HISTORY, true},
        {ID_REOPEN_PERIOD, true},
        {ID_EDIT_UNDO, false},
        {ID_EDIT_PASTE, false},
        {ID_NEXT_PANE, false},
        {ID_FILE_MRU_FILE1, true},
        {12345, false},
    };
    for (const auto& c : fresh)
        EXPECT_EQ(IsCommandEnabled(doc, c.id), c.enabled) << c.id;

    // A selected row enables edit and delete; 101 journeys the next page.
    for (int i = 0; i < 101; ++i)
        doc.m_car->m_journeys.AddTail(std::make_unique<CJourney>(i * 60));
    doc.m_car->Recount();
    doc.m_car->m_selected = 0;
    EXPECT_TRUE(IsCommandEnabled(doc, ID_JOURNEY_EDIT));
    EXPECT_TRUE(IsCommandEnabled(doc, ID_JOURNEY_DELETE));
    EXPECT_TRUE(IsCommandEnabled(doc, ID_PAGE_NEXT));
    EXPECT_FALSE(IsCommandEnabled(doc, ID_PAGE_PREV));
}

} // namespace
