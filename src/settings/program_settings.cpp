#include "settings/program_settings.h"

#include <climits>
#include <cstdlib>

#include "settings/settings_file.h"

namespace {

// As Qt's settings class writes the group "Recent File List".
const char kRecentSection[] = "Recent%20File%20List";
const char kSettingsSection[] = "Settings";
const char kPreviewPages[] = "PreviewPages";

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
    if (*end != '\0' || n < INT_MIN || n > INT_MAX)
        return 0; // as Qt's settings class read it: a whole number or nothing
    return static_cast<int>(n);
}

bool SaveProgramSettings(const std::vector<std::string>& recentFiles, std::size_t count,
                         std::optional<int> previewPages, std::string* error)
{
    return ChangeSettings(
        [&](CIniFile& ini) {
            for (std::size_t i = 1; i <= count; ++i) {
                if (i <= recentFiles.size())
                    ini.Set(kRecentSection, FileKey(i), recentFiles[i - 1]);
                else
                    ini.Remove(kRecentSection, FileKey(i));
            }
            if (previewPages)
                ini.Set(kSettingsSection, kPreviewPages, std::to_string(*previewPages));
            return true;
        },
        error);
}
