/*
 * Splits and joins path names as plain text, and finds or makes folders. FolderOf and NameOf cut
 * at the last separator and InFolder puts the parts together again; none of the three touches the
 * disk. MakeOwnFolder does, and checks what it ends up with.
 */
#include "fileio/paths.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <filesystem>
#include <system_error>

#include "fileio/win32_util.h"
#else
#include <sys/stat.h>
#include <unistd.h>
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
    // The colon stays: "C:a.txt" gives "C:", while a bare "C" would name a relative folder.
    if (path[at] == ':')
        return path.substr(0, at + 1);
#endif
    return path.substr(0, at);
}

std::string NameOf(const std::string& path)
{
    const auto at = path.find_last_of(kSeparators);
    // A path that ends in a separator gives an empty name.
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

bool MakeOwnFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
#ifdef _WIN32
    std::error_code ec;
    const std::filesystem::path p(win32::Widen(folder));
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(std::filesystem::symlink_status(p, ec));
#else
    // Starting at 1 skips the root's slash: "/a/b" makes "/a", then "/a/b". A part that exists
    // already is accepted.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    // The final folder may be an older one, so it is checked too. Mode 0755 leaves 0055 under the
    // mask and is refused.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
#endif
}
