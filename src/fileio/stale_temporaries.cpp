/*
 * Clears temporary files that earlier saves of one target left in its folder. The folder is
 * scanned once, and an entry goes only after passing each test in turn: name pattern, regular
 * file, age over 24 hours and, outside Windows, ownership by the effective user. File system
 * errors end the scan or skip the entry, and the caller hears of none.
 */
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#ifdef _WIN32
#include "fileio/win32_util.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fileio/paths.h"
#include "fileio/safe_replace.h"

namespace fs = std::filesystem;

namespace {

// ".NAME." + 8 hexadecimal digits + ".tmp", as a save names its file.
bool IsTemporaryOf(const std::string& file, const std::string& name)
{
    const std::string head = "." + name + ".";
    // The length test comes first because the compares and the digit loop below rely on it.
    if (file.size() != head.size() + 8 + 4 || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = head.size(); i < head.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(file[i])))
            return false;
    return true;
}

} // namespace

void RemoveStaleTemporaries(const std::string& target)
{
    const std::string name = NameOf(target);
    std::error_code ec;
    // The day's grace spares the temporary file of a save still running.
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
#ifdef _WIN32
    const fs::path folder(win32::Widen(FolderOf(target)));
#else
    const fs::path folder(FolderOf(target));
#endif
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
#ifdef _WIN32
        const std::string file = win32::Narrow(it->path().filename().wstring());
#else
        const std::string file = it->path().filename().string();
#endif
        if (!IsTemporaryOf(file, name))
            continue;
        // A separate code, so trouble with one entry doesn't end the loop over ec.
        std::error_code fe;
        if (!it->is_regular_file(fe) || fe)
            continue;
        const auto written = fs::last_write_time(it->path(), fe);
        if (fe || written > limit)
            continue;
#ifndef _WIN32
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
#endif
        fs::remove(it->path(), fe);
    }
}
