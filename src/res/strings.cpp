/*
 * Holds the texts of the commands and splits them for display. A command's text is a long
 * description, a newline and a short name; CommandPrompt returns the part before the newline and
 * CommandTip the part after it. Both look the text up through CommandString, so a new command
 * needs only one entry there.
 */
#include "res/strings.h"

#include "res/resource.h"

// The result is never null for a number without a text, which matters because the functions below
// build a std::string from it.
const char* CommandString(int id)
{
    switch (id) {
    case AFX_IDS_APP_TITLE: return kAppTitle;
    case AFX_IDS_IDLEMESSAGE: return kIdleMessage;
    case ID_FILE_NEW: return "Create a new document\nNew";
    case ID_FILE_OPEN: return "Open an existing document\nOpen";
    case ID_FILE_SAVE: return "Save the active document\nSave";
    case ID_FILE_SAVE_AS: return "Save the active document with a new name\nSave As";
    case ID_FILE_PRINT_SETUP: return "Change the printer and printing options\nPrint Setup";
    case ID_FILE_PRINT: return "Print the active document\nPrint";
    case ID_FILE_PRINT_PREVIEW: return "Display full pages\nPrint Preview";
    case ID_APP_ABOUT: return "Display program information, version number and copyright\nAbout";
    case ID_APP_EXIT: return "Quit the application; prompts to save documents\nExit";
    case ID_JOURNEY_ADD: return "Přidá cestu do aktuálně otevřeného seznamu.\nPřidat cestu";
    case ID_CONFIGURE: return "Nastaví pracovní dobu, víkendové dny a SPZ auta.\nKonfigurace programu";
    case ID_JOURNEY_EDIT: return "Upraví vybranou cestu v seznamu\nUpravit cestu";
    case ID_JOURNEY_DELETE: return "Smaže vybranou cestu ze seznamu\nSmazat cestu";
    case ID_PAGE_PREV: return "Zobrazí předchozí stránku seznamu cest.\nPředchozí stránka";
    case ID_PAGE_NEXT: return "Zobrazí další stránku seznamu cest.\nDalší stránka";
    case ID_DOWNLOAD: return "Nahraje cesty z Stopovniku do počítače.\nNahrát cesty ze Stopovníku";
    case ID_OPTIONS: return "Nastaví sériové porty a nahrávání cest ze Stopovníku.\nMožnosti";
    case ID_SUMMARY: return "Ukáže součty cest za období po měsících, řidičích, typech cest nebo dnech.\nPřehled";
    case ID_EXPORT: return "Uloží cesty, všechny nebo za období, do souboru CSV, JSON nebo sešitu Excel.\nExportovat";
    case ID_LOGBOOK: return "Ukáže knihu jízd za období: odkud, účel a druh jízd, poznámky a její tisk.\nKniha jízd";
    case ID_ODOMETER: return "Zapíše stavy tachometru auta.\nStav tachometru";
    case ID_REFUEL: return "Zapíše tankování auta.\nTankování";
    case ID_HISTORY: return "Ukáže historii změn dokumentu.\nHistorie změn";
    case ID_CLOSE_PERIOD: return "Uzavře jízdy do zvoleného dne proti změnám.\nUzavřít období";
    case ID_REOPEN_PERIOD: return "Otevře uzavřené období s uvedením důvodu.\nOtevřít období";
    default:
        // The recent files take a range of 16 numbers, 57616 to 57631, and share one text. It has
        // no newline, so CommandTip returns nothing for them.
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
            return "Open this document";
        // Numbers not listed above, such as ID_EDIT_COPY, end here and have neither prompt nor
        // tip.
        return "";
    }
}

std::string CommandPrompt(int id)
{
    const std::string s = CommandString(id);
    // Without a newline find gives npos, and substr then returns the whole text.
    return s.substr(0, s.find('\n'));
}

std::string CommandTip(int id)
{
    const std::string s = CommandString(id);
    const auto nl = s.find('\n');
    // The npos test is needed: npos + 1 wraps to 0, which would return the whole prompt as the
    // tip.
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}
