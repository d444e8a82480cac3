/*
 * Converts the recent files, the preview page count and the logbook window's size, column widths
 * and period to and from settings text. Readers validate what they find and fall back to zero, an
 * empty list or no value, since the file may have been edited by hand. Each save makes all its
 * changes in one ChangeSettings call, so they are written together. The period is stored per
 * document, the other settings once for the program.
 */
#include "settings/program_settings.h"

#include <climits>
#include <algorithm>
#include <cstdlib>

#include "settings/settings_file.h"

namespace {

// As Qt's settings class writes the group "Recent File List".
const char kRecentSection[] = "Recent%20File%20List";
const char kSettingsSection[] = "Settings";
const char kPreviewPages[] = "PreviewPages";
const char kLogbookSection[] = "Logbook";
const char kLogbookSize[] = "Size";
const char kLogbookColumns[] = "Columns";

// The prefix keeps these entries apart from Size and Columns, which share the section.
std::string PeriodKey(const std::string& documentPath) { return "Period." + DocumentSettingsKey(documentPath); }

// A whole number from 1 to 100000 (a size in pixels); 0 for anything else.
int Pixels(const std::string& text)
{
    // The length limit keeps std::stoi from throwing on a huge number. "999999" still passes it
    // and is turned down by the range check below.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int n = std::stoi(text);
    return n <= 100000 ? n : 0;
}

std::string FileKey(std::size_t i)
{
    return "File" + std::to_string(i);
}

} // namespace

std::vector<std::string> RecentFilesSetting(std::size_t count)
{
    const CIniFile ini = ReadSettings();
    std::vector<std::string> files;
    for (std::size_t i = 1; i <= count; ++i) {
        std::string value;
        // Gaps are skipped: with File1 and File3 set and File2 missing, the result has two
        // entries.
        if (ini.Get(kRecentSection, FileKey(i), value) && !value.empty())
            files.push_back(value);
    }
    return files;
}

int PreviewPagesSetting()
{
    std::string value;
    if (!ReadSetting(kSettingsSection, kPreviewPages, value) || value.empty())
        return 0;
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // Text left after the number makes all of it invalid, so "12x" gives 0 and not 12. Negative
    // numbers are returned as they are.
    if (*end != '\0' || n < INT_MIN || n > INT_MAX)
        return 0; // as Qt's settings class read it: a whole number or nothing
    return static_cast<int>(n);
}

bool SaveProgramSettings(const std::vector<std::string>& recentFiles, std::size_t count,
                         std::optional<int> previewPages, std::string* error)
{
    return ChangeSettings(
        [&](CIniFile& ini) {
            // Goes through every slot up to count, so that a shorter list leaves no old entries
            // behind: with two files and a count of four, File3 and File4 are removed.
            for (std::size_t i = 1; i <= count; ++i) {
                if (i <= recentFiles.size())
                    ini.Set(kRecentSection, FileKey(i), recentFiles[i - 1]);
                else
                    ini.Remove(kRecentSection, FileKey(i));
            }
            // Without a value the stored page count stays as it was.
            if (previewPages)
                ini.Set(kSettingsSection, kPreviewPages, std::to_string(*previewPages));
            return true;
        },
        error);
}

LogbookWindowSettings LogbookWindowSetting()
{
    const CIniFile ini = ReadSettings();
    LogbookWindowSettings out;
    std::string value;
    if (ini.Get(kLogbookSection, kLogbookSize, value)) {
        const std::size_t x = value.find('x');
        if (x != std::string::npos) {
            const int w = Pixels(value.substr(0, x));
            const int h = Pixels(value.substr(x + 1));
            // Both sides must be valid: "800x600" sets both, while "800x" sets neither.
            if (w > 0 && h > 0) {
                out.width = w;
                out.height = h;
            }
        }
    }
    if (ini.Get(kLogbookSection, kLogbookColumns, value) && !value.empty()) {
        std::size_t from = 0;
        // After the last width, comma is the length of the text and from goes one past it, which
        // ends the loop. For "80,120" from is 0, 3 and then 7. A trailing comma leaves from equal
        // to the length, so an empty piece is read and the whole list is dropped.
        while (from <= value.size()) {
            const std::size_t comma = std::min(value.find(',', from), value.size());
            const int w = Pixels(value.substr(from, comma - from));
            if (w <= 0) {
                out.columns.clear(); // one bad width: none kept
                break;
            }
            out.columns.push_back(w);
            from = comma + 1;
        }
    }
    return out;
}

std::optional<SummaryPeriod> LogbookPeriodSetting(const std::string& documentPath)
{
    std::string value;
    if (documentPath.empty() || !ReadSetting(kLogbookSection, PeriodKey(documentPath), value))
        return std::nullopt;
    return ParsePeriodSetting(value);
}

bool SaveLogbookWindowSettings(const LogbookWindowSettings& window, const std::string& documentPath,
                               const SummaryPeriod& period, std::string* error)
{
    return ChangeSettings(
        [&](CIniFile& ini) {
            // A size that is not positive, or an empty column list below, leaves the stored entry
            // untouched instead of clearing it.
            if (window.width > 0 && window.height > 0)
                ini.Set(kLogbookSection, kLogbookSize,
                        std::to_string(window.width) + "x" + std::to_string(window.height));
            if (!window.columns.empty()) {
                std::string columns;
                for (int w : window.columns)
                    columns += (columns.empty() ? "" : ",") + std::to_string(w);
                ini.Set(kLogbookSection, kLogbookColumns, columns);
            }
            if (!documentPath.empty())
                ini.Set(kLogbookSection, PeriodKey(documentPath), PeriodSettingText(period));
            return true;
        },
        error);
}

std::string PeriodSettingText(const SummaryPeriod& period)
{
    // An open side is written as nothing, so a period without limits is just "..".
    return (period.from ? FormatDate(*period.from) : std::string()) + ".." +
           (period.to ? FormatDate(*period.to) : std::string());
}

std::optional<SummaryPeriod> ParsePeriodSetting(const std::string& text)
{
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos)
        return std::nullopt;
    SummaryPeriod period;
    // The first pass reads the start, the second the end. An empty side stays open, so ".." gives
    // a period without limits, which differs from no period at all. A side that is not a date
    // rejects the whole text.
    for (const bool from : {true, false}) {
        const std::string side = from ? text.substr(0, dots) : text.substr(dots + 2);
        if (side.empty())
            continue;
        CDate d;
        if (!ParseDate(side, d))
            return std::nullopt;
        (from ? period.from : period.to) = d;
    }
    return period;
}
