#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/summary.h"

// The desktop program's own settings in the settings file
// (settings/settings_file.h), where its earlier versions kept them through
// Qt's settings class, so that they read as they were written:
//   [Recent%20File%20List]
//   File1=/home/jana/auto.jzd       the recent files, newest first
//   ...
//   [Settings]
//   PreviewPages=1                  the print preview's pages (0 or 1)
//   [Logbook]
//   Size=1180x640                   the "Kniha jízd" window's size
//   Columns=58,84,...               the widths of its columns, left to right
//   Period.<document key>=2024-01-01..2024-01-31
//                                   the period it last showed for a document
//                                   (settings_file.h), a side left open empty

// The recent files File1 .. File<count> (an entry that is missing or empty
// is skipped).
std::vector<std::string> RecentFilesSetting(std::size_t count);

// The print preview's setting; 0 when it is not set or not a number.
int PreviewPagesSetting();

// Writes the recent files (File1 .. File<count>, the entries past the list
// removed) and, when given, the preview setting, in one change of the file.
// false and a message on failure.
bool SaveProgramSettings(const std::vector<std::string>& recentFiles, std::size_t count,
                         std::optional<int> previewPages, std::string* error = nullptr);

// The "Kniha jízd" window as it was left: its size (0 x 0 when not kept)
// and its columns' widths (empty when not kept).
struct LogbookWindowSettings {
    int width = 0;
    int height = 0;
    std::vector<int> columns;
};
LogbookWindowSettings LogbookWindowSetting();
// The period the window last showed for a document; nothing when none is kept.
std::optional<SummaryPeriod> LogbookPeriodSetting(const std::string& documentPath);
// Keeps the window's size and columns and, for a document with a path, its
// period, in one change of the file.  false and a message on failure.
bool SaveLogbookWindowSettings(const LogbookWindowSettings& window, const std::string& documentPath,
                               const SummaryPeriod& period, std::string* error = nullptr);

// The period as kept: "2024-01-01..2024-01-31", "..2024-01-31", "2024-01-01..", "..".
std::string PeriodSettingText(const SummaryPeriod& period);
std::optional<SummaryPeriod> ParsePeriodSetting(const std::string& text);
