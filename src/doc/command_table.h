#pragma once
#include <string>
#include <vector>

class CJizdopisDoc;

// The commands of the main window as its menus, toolbar and keys show them:
// what each is called, which keys carry it out, where it stands, and when
// it is enabled.  The window only builds its menus and buttons from here.

// Who carries a command out.
enum class CommandOwner {
    Document,    // the journey commands, save and save as (the document)
    View,        // print and print preview (the list view)
    Application, // new, open, printer setup, about, exit, the recent files
    Window,      // the windows and dialogs opened from the menus
    Nobody,      // keys of the accelerator table that nothing handles
};

struct CommandEntry {
    int id = 0;
    // The menu text with the access letter after '&' (UTF-8); empty for a
    // command without a menu item.
    const char* text = "";
    // The keys that carry the command out, in the portable form "Ctrl+N",
    // "Shift+Del"; the first is shown beside the menu text.
    std::vector<const char*> keys;
    // The name of the command's picture on the toolbar ("" without one).
    const char* picture = "";
    // The name the window gives the command's menu item ("" for none).
    const char* name = "";
    CommandOwner owner = CommandOwner::Nobody;
};

// Every command of the main window, the toolbar's and the keys' included.
const std::vector<CommandEntry>& CommandTable();
// The entry of a command; nullptr for an unknown number.
const CommandEntry* FindCommand(int id);

// A pop-up menu of the menu bar: its title and its items in order (0 for a
// separator; ID_FILE_MRU_FILE1 is the place of the recent files, shown as
// "Poslední soubory", grayed, while none is remembered).
struct MenuEntry {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuEntry>& MainMenus();
inline constexpr const char* kRecentFilesPlaceholder = "Poslední soubory";

// The toolbar's buttons in order, 0 for a separator.
const std::vector<int>& ToolbarOrder();

// The access letter of a menu text: the character after the first '&' that
// is not "&&", lower-cased (UTF-8, Czech letters included); empty when the
// text has none.
std::string AccessLetter(const std::string& text);
// The letters that more than one item of a menu (or the menu bar) share.
std::vector<std::string> SharedAccessLetters(const std::vector<std::string>& texts);

// Whether a command may be carried out now: a disabled command is shown
// grayed and is not carried out, whether it comes from the menu, the
// toolbar or a key.
bool IsCommandEnabled(const CJizdopisDoc& doc, int id);
