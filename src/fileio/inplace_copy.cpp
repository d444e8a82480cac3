#include "fileio/inplace_copy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The document's path with every link followed and made absolute: one
// document, one name, however it is reached.
std::string ResolvedPath(const std::string& document)
{
    std::string target, message;
    if (!ResolveSaveTarget(document, target, message))
        target = document;
    std::error_code ec;
#ifdef _WIN32
    const fs::path given(win32::Widen(target));
#else
    const fs::path given(target);
#endif
    fs::path resolved = fs::weakly_canonical(given, ec);
    if (ec) {
        ec.clear();
        resolved = fs::absolute(given, ec);
        if (ec)
            resolved = given;
    }
#ifdef _WIN32
    // Names differ in letter case only: one file.
    std::wstring wide = resolved.wstring();
    for (wchar_t& c : wide)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return win32::Narrow(wide);
#else
    return resolved.string();
#endif
}

std::uint64_t Fnv1a64(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The first bytes of name, not cutting a UTF-8 character.
std::string Head(const std::string& name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t at = limit;
    while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
        --at;
    return name.substr(0, at);
}

// A copy is taken only from a regular file (not a link) of the user running
// the program or of the document's owner: nobody else can leave one to be
// offered in place of the document.
bool IsCopyOf(const std::string& path, const std::string& document)
{
#ifdef _WIN32
    (void)document;
    std::error_code ec;
    const fs::path p(win32::Widen(path));
    return fs::is_regular_file(fs::symlink_status(p, ec)) && !ec;
#else
    struct stat st, doc;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() || (::stat(document.c_str(), &doc) == 0 && st.st_uid == doc.st_uid);
#endif
}

} // namespace

std::string InPlaceCopyFolder()
{
#ifdef _WIN32
    std::string base = win32::GetEnv("LOCALAPPDATA");
    if (base.empty()) {
        const std::string profile = win32::GetEnv("USERPROFILE");
        if (profile.empty())
            return {};
        base = profile + "\\AppData\\Local";
    }
    return base + "\\Jizdopis\\puvodni";
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/Jizdopis/puvodni";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        return {};
    return std::string(home) + "/.local/state/Jizdopis/puvodni";
#endif
}

std::string InPlaceCopyName(const std::string& document)
{
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(ResolvedPath(document))));
    std::string target, message;
    if (!ResolveSaveTarget(document, target, message))
        target = document;
    return Head(NameOf(target), 100) + "." + hash + ".puvodni";
}

std::vector<std::string> InPlaceCopyPlaces(const std::string& document)
{
    const std::string name = InPlaceCopyName(document);
    std::vector<std::string> places;
    const std::string folder = InPlaceCopyFolder();
    if (!folder.empty())
        places.push_back(InFolder(folder, name));
    places.push_back(InFolder(TempFolder(), "jizdopis-" + name));
    return places;
}

std::string FindInPlaceCopy(const std::string& document)
{
    for (const std::string& place : InPlaceCopyPlaces(document))
        if (IsCopyOf(place, document))
            return place;
    return {};
}
