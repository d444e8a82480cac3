/*
 * Static tables describe the commands of the main window, and small functions look them up and
 * derive facts from them. The command table holds one row per command, while the menu and toolbar
 * lists hold only ids in display order, so an id leads back to its text, keys and picture through
 * FindCommand. The access letter functions work on menu texts alone. IsCommandEnabled joins the
 * table with the document: the owner in a command's row decides whether the document is asked, a
 * car must be present, or the answer is fixed.
 */
#include "doc/command_table.h"

#include <algorithm>
#include <map>

#include "doc/jizdopis_doc.h"
#include "res/resource.h"

namespace {

using O = CommandOwner;

// Ids must be unique here: the lookup stops at the first matching row, so a second row with the
// same id would never be found. The owner is more than a label, since it selects the rule by which
// the command is enabled.
std::vector<CommandEntry> MakeTable()
{
    return {
        // "&Auto"
        {ID_FILE_NEW, "&Nové...", {"Ctrl+N"}, "new", "", O::Application},
        {ID_FILE_OPEN, "&Otevřít...", {"Ctrl+O"}, "open", "", O::Application},
        {ID_FILE_SAVE, "&Uložit", {"Ctrl+S"}, "save", "", O::Document},
        {ID_FILE_SAVE_AS, "&Zálohovat...", {}, "", "", O::Document},
        {ID_FILE_PRINT, "&Tisknout...", {"Ctrl+P"}, "print", "", O::View},
        {ID_FILE_PRINT_PREVIEW, "Ná&hled na tisk", {}, "", "", O::View},
        {ID_FILE_PRINT_DIRECT, "", {}, "", "", O::View}, // printing without the printer dialog
        {ID_FILE_PRINT_SETUP, "Nas&tavení tiskárny", {}, "", "", O::Application},
        {ID_SUMMARY, "&Přehled...", {}, "", "summaryAction", O::Window},
        {ID_EXPORT, "&Exportovat...", {}, "", "exportAction", O::Window},
        {ID_LOGBOOK, "Kniha &jízd...", {}, "", "logbookAction", O::Window},
        {ID_ODOMETER, "Stav ta&chometru...", {}, "", "odometerAction", O::Window},
        {ID_REFUEL, "T&ankování...", {}, "", "refuelAction", O::Window},
        {ID_HISTORY, "Hi&storie změn...", {}, "", "historyAction", O::Window},
        {ID_CLOSE_PERIOD, "Uza&vřít období...", {}, "", "closePeriodAction", O::Window},
        {ID_REOPEN_PERIOD, "Otevřít o&bdobí...", {}, "", "reopenPeriodAction", O::Window},
        {ID_OPTIONS, "&Možnosti...", {}, "", "", O::Window},
        {ID_APP_EXIT, "&Konec", {}, "", "", O::Application},
        // "&Cesta": its items carry no shortcut, as no key is bound to them.
        {ID_JOURNEY_ADD, "&Přidat", {}, "add", "", O::Document},
        {ID_JOURNEY_EDIT, "&Upravit", {}, "edit", "", O::Document},
        {ID_JOURNEY_DELETE, "Smaza&t", {}, "delete", "", O::Document},
        {ID_DOWNLOAD, "Na&hrát", {}, "download", "", O::Document},
        // "&Nápověda"
        {ID_APP_ABOUT, "&O programu", {}, "about", "", O::Application},
        // Reached only from the toolbar.
        {ID_CONFIGURE, "", {}, "configure", "", O::Document},
        {ID_PAGE_PREV, "", {}, "prev", "", O::Document},
        {ID_PAGE_NEXT, "", {}, "next", "", O::Document},
        // Keys of the accelerator table that no part of the program handles:
        // bound, so that they do nothing.
        {ID_EDIT_UNDO, "", {"Ctrl+Z", "Alt+Backspace"}, "", "", O::Nobody},
        {ID_EDIT_CUT, "", {"Ctrl+X", "Shift+Del"}, "", "", O::Nobody},
        {ID_EDIT_COPY, "", {"Ctrl+C", "Ctrl+Ins"}, "", "", O::Nobody},
        {ID_EDIT_PASTE, "", {"Ctrl+V", "Shift+Ins"}, "", "", O::Nobody},
        {ID_NEXT_PANE, "", {"F6"}, "", "", O::Nobody},
        {ID_PREV_PANE, "", {"Shift+F6"}, "", "", O::Nobody},
    };
}

// One character (UTF-8) in lower case: ASCII and the Czech letters.
std::string LowerLetter(const std::string& c)
{
    // Plain arithmetic keeps the result independent of the locale: 'N' is 78, and 78 - 65 + 97
    // gives 110, 'n'. Digits and other single bytes pass through unchanged.
    if (c.size() == 1)
        return std::string(1, static_cast<char>(c[0] >= 'A' && c[0] <= 'Z' ? c[0] - 'A' + 'a' : c[0]));
    // These letters take two bytes each in UTF-8, so they are compared as whole strings and not
    // byte by byte.
    static const std::pair<const char*, const char*> kCzech[] = {
        {"Á", "á"}, {"Č", "č"}, {"Ď", "ď"}, {"É", "é"}, {"Ě", "ě"}, {"Í", "í"}, {"Ň", "ň"}, {"Ó", "ó"},
        {"Ř", "ř"}, {"Š", "š"}, {"Ť", "ť"}, {"Ú", "ú"}, {"Ů", "ů"}, {"Ý", "ý"}, {"Ž", "ž"},
    };
    for (const auto& [upper, lower] : kCzech) {
        if (c == upper)
            return lower;
    }
    // Letters already in lower case and characters outside the list come back as they are.
    return c;
}

} // namespace

const std::vector<CommandEntry>& CommandTable()
{
    // Built on the first call and never changed afterwards, so the pointers FindCommand hands out
    // stay valid while the program runs.
    static const std::vector<CommandEntry> table = MakeTable();
    return table;
}

const CommandEntry* FindCommand(int id)
{
    // The loop variable must stay a reference: its address is returned, and a copy would be gone
    // by then.
    for (const CommandEntry& e : CommandTable()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

const std::vector<MenuEntry>& MainMenus()
{
    // ID_FILE_MRU_FILE1 has no row in the command table, so FindCommand gives nullptr for it, and
    // code that walks these items must treat it, like 0, apart from the others.
    static const std::vector<MenuEntry> menus = {
        {"&Auto",
         {ID_FILE_NEW,
          ID_FILE_OPEN,
          ID_FILE_SAVE,
          ID_FILE_SAVE_AS,
          0,
          ID_FILE_PRINT,
          ID_FILE_PRINT_PREVIEW,
          ID_FILE_PRINT_SETUP,
          0,
          ID_SUMMARY,
          ID_EXPORT,
          ID_LOGBOOK,
          ID_ODOMETER,
          ID_REFUEL,
          0,
          ID_HISTORY,
          ID_CLOSE_PERIOD,
          ID_REOPEN_PERIOD,
          0,
          ID_OPTIONS,
          0,
          ID_FILE_MRU_FILE1,
          0,
          ID_APP_EXIT}},
        {"&Cesta", {ID_JOURNEY_ADD, ID_JOURNEY_EDIT, ID_JOURNEY_DELETE, ID_DOWNLOAD}},
        {"&Nápověda", {ID_APP_ABOUT}},
    };
    return menus;
}

const std::vector<int>& ToolbarOrder()
{
    // Each id here other than 0 has a picture name in its table row; a button added to the list
    // needs one there too.
    static const std::vector<int> order = {ID_FILE_NEW,
                                           ID_FILE_OPEN,
                                           ID_FILE_SAVE,
                                           0,
                                           ID_FILE_PRINT,
                                           0,
                                           ID_JOURNEY_ADD,
                                           ID_JOURNEY_EDIT,
                                           ID_JOURNEY_DELETE,
                                           ID_DOWNLOAD,
                                           ID_CONFIGURE,
                                           0,
                                           ID_PAGE_PREV,
                                           ID_PAGE_NEXT,
                                           0,
                                           ID_APP_ABOUT};
    return order;
}

std::string AccessLetter(const std::string& text)
{
    // Written as i + 1 < size because size() - 1 would wrap around for an empty text. It also
    // means that a lone '&' at the very end marks nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i; // "&&" is an ampersand shown as it is
            continue;
        }
        // One character of UTF-8: its lead byte and the continuation bytes.
        std::size_t n = 1;
        // For "&Úpravy" the bytes after '&' are C3 9A 70: 9A is a continuation byte, 70 is not, so
        // n ends at 2 and the result is "ú".
        while (i + 1 + n < text.size() && (static_cast<unsigned char>(text[i + 1 + n]) & 0xC0) == 0x80)
            ++n;
        return LowerLetter(text.substr(i + 1, n));
    }
    return {};
}

std::vector<std::string> SharedAccessLetters(const std::vector<std::string>& texts)
{
    // The map counts each letter once per text and keeps the letters sorted by their bytes, which
    // fixes the order of the result.
    std::map<std::string, int> seen;
    for (const std::string& t : texts) {
        const std::string letter = AccessLetter(t);
        if (!letter.empty())
            ++seen[letter];
    }
    std::vector<std::string> shared;
    for (const auto& [letter, count] : seen) {
        // "&Add", "&Another" and "E&xit" count a twice and x once, so only "a" is returned, and
        // just once.
        if (count > 1)
            shared.push_back(letter);
    }
    return shared;
}

bool IsCommandEnabled(const CJizdopisDoc& doc, int id)
{
    // This test has to precede the lookup: the recent files have no rows of their own, and would
    // otherwise be refused as unknown ids. Both ends of the range belong to it.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
        return true;
    const CommandEntry* e = FindCommand(id);
    if (!e)
        return false;
    switch (e->owner) {
    // This calls the document's member of the same name, which also answers false without a car
    // and for ids its HandlesCommand does not list. A new command owned by the document must
    // therefore be added there as well, or it stays disabled.
    case CommandOwner::Document: return doc.IsCommandEnabled(id);
    case CommandOwner::View:
    case CommandOwner::Window: return doc.m_car != nullptr;
    case CommandOwner::Application: return true;
    case CommandOwner::Nobody: return false;
    }
    // Reached only if owner holds a value outside the enumeration; such a command counts as
    // disabled.
    return false;
}
