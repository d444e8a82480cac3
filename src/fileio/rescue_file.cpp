#include "fileio/rescue_file.h"

#include <cerrno>
#include <ctime>

#include "fileio/file_stamp.h"
#include "fileio/paths.h"
#include "fileio/safe_replace.h"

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
    const std::string bases[] = {path + ".rescue-" + stamp, InFolder(TempFolder(), NameOf(path) + ".rescue-" + stamp)};
    for (const std::string& base : bases) {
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
        if (folder == FolderOf(doc) || SameFile(folder, FolderOf(doc)) || SameFile(folder, TempFolder()))
            return true;
    }
    return false;
}
