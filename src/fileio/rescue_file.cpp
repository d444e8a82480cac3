#include "fileio/rescue_file.h"

#include <cerrno>
#include <vector>
#include <ctime>

#include "fileio/file_stamp.h"
#include "fileio/inplace_copy.h"
#include "fileio/paths.h"
#include "fileio/safe_replace.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>

#include "fileio/win32_util.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Makes the folder with the parents it lacks, for the owner alone; true when
// it is a folder of this user's (not a link) afterwards.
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
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
#endif
}

} // namespace

std::string RescueFolder()
{
    const std::string copies = InPlaceCopyFolder(); // .../Jizdopis/puvodni
    if (copies.empty())
        return {};
    return InFolder(FolderOf(copies), "zachrana");
}

std::string WriteNewRescueFile(const std::vector<std::string>& bases, const std::function<void(IByteSink&)>& write)
{
    const std::string own = RescueFolder();
    for (const std::string& base : bases) {
        if (!own.empty() && FolderOf(base) == own && !MakeOwnFolder(own))
            continue;
        for (int n = 0; n < 100; ++n) {
            const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
            const int err = CreateNewFile(name);
            if (err == EEXIST)
                continue;
            if (err != 0)
                break;
            if (WriteFileAtomically(name, write).Ok())
                return name;
            RemoveFile(name);
            break;
        }
    }
    return {};
}

std::string WriteRescueFile(const std::string& path, const std::function<void(IByteSink&)>& write)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    ::localtime_s(&tm, &now);
#else
    ::localtime_r(&now, &tm);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::vector<std::string> bases = {path + ".rescue-" + stamp};
    if (const std::string own = RescueFolder(); !own.empty())
        bases.push_back(InFolder(own, NameOf(path) + ".rescue-" + stamp));
    return WriteNewRescueFile(bases, write);
}

bool IsRescueFileOf(const std::string& path, const std::string& document)
{
    std::string target, message;
    if (!ResolveSaveTarget(path, target, message))
        target = path;
    std::string resolved;
    if (!ResolveSaveTarget(document, resolved, message))
        resolved = document;
    const std::string folder = FolderOf(target);
    for (const std::string& doc : {document, resolved}) {
        const std::string prefix = NameOf(doc) + ".rescue-";
        if (NameOf(target).compare(0, prefix.size(), prefix) != 0)
            continue;
        if (folder == FolderOf(doc) || SameFile(folder, FolderOf(doc)) || SameFile(folder, TempFolder()) ||
            (!RescueFolder().empty() && SameFile(folder, RescueFolder())))
            return true;
    }
    return false;
}
