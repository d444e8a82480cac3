#include "fileio/paths.h"

#include <cstdlib>

#ifdef _WIN32
#include "fileio/win32_util.h"
#endif

namespace {
#ifdef _WIN32
constexpr const char* kSeparators = "/\\:";
constexpr char kSeparator = '\\';
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
#endif
} // namespace

std::string FolderOf(const std::string& path)
{
    const auto at = path.find_last_of(kSeparators);
    if (at == std::string::npos)
        return ".";
    if (at == 0)
        return path.substr(0, 1);
#ifdef _WIN32
    if (path[at] == ':')
        return path.substr(0, at + 1);
#endif
    return path.substr(0, at);
}

std::string NameOf(const std::string& path)
{
    const auto at = path.find_last_of(kSeparators);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
#ifdef _WIN32
    if (last == '/' || last == '\\' || last == ':')
        return folder + name;
#else
    if (last == '/')
        return folder + name;
#endif
    return folder + kSeparator + name;
}

std::string TempFolder()
{
#ifdef _WIN32
    const std::string tmp = win32::GetEnv("TEMP");
    return tmp.empty() ? "." : tmp;
#else
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
#endif
}
