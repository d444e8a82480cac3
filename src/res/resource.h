#pragma once

// Command numbers shared by the menu, the toolbar, the accelerators and the
// prompt strings, and the numbers of the other resources.

// Common number of the main menu, toolbar, accelerators and program icon.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_ABOUTBOX = 100;

// Journey commands of the document.
inline constexpr int ID_JOURNEY_ADD = 32771;
inline constexpr int ID_CONFIGURE = 32772;
inline constexpr int ID_JOURNEY_EDIT = 32773;
inline constexpr int ID_JOURNEY_DELETE = 32774;
inline constexpr int ID_PAGE_PREV = 32775;
inline constexpr int ID_PAGE_NEXT = 32776;
inline constexpr int ID_DOWNLOAD = 32777;
// The options dialog (ports and download) of the main window.
inline constexpr int ID_OPTIONS = 32790;
// The period commands of the "Auto" menu: the summary window and the export.
inline constexpr int ID_SUMMARY = 32791;
inline constexpr int ID_EXPORT = 32792;
// The logbook for the tax office: its window, the odometer readings and the
// refuelling.
inline constexpr int ID_LOGBOOK = 32793;
inline constexpr int ID_ODOMETER = 32794;
inline constexpr int ID_REFUEL = 32795;
// The history of changes and the closed period.
inline constexpr int ID_HISTORY = 32796;
inline constexpr int ID_CLOSE_PERIOD = 32797;
inline constexpr int ID_REOPEN_PERIOD = 32798;

// Standard commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_MRU_FILE1 = 57616; // .. 57631
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Status bar panes.
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;

// Strings.
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;
