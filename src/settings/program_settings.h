#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The desktop program's own settings in the settings file
// (settings/settings_file.h), where its earlier versions kept them through
// Qt's settings class, so that they read as they were written:
//   [Recent%20File%20List]
//   File1=/home/jana/auto.jzd       the recent files, newest first
//   ...
//   [Settings]
//   PreviewPages=1                  the print preview's pages (0 or 1)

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
