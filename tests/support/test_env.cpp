/*
 * Gives a test process a private folder, control over its environment and time zone, and a way to
 * run code as another user. The folder is made on the first call of TempDir() and its path then
 * stays fixed, so a later change of TMPDIR does not move it. Subfolders hang below it, and the
 * functions that change user open it to others by its mode bits. The zone last set is kept in one
 * variable, from which ScopedTimeZone restores.
 */
#include "support/test_env.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#ifdef _WIN32
#include <random>
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testenv {

const std::string& TempDir()
{
    // Never destroyed: the exit handler that removes the folder runs after
    // the destructors of statics made later than it was registered.
    static const std::string* dir = [] {
#ifdef _WIN32
        std::string* pattern = nullptr;
        std::random_device rd;
        // create_directory returns false for a folder that already exists, so a name already taken
        // leads to another draw.
        for (int attempt = 0; attempt < 100 && !pattern; ++attempt) {
            auto p = std::filesystem::temp_directory_path() / ("jizdopis-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(p))
                pattern = new std::string(p.string());
        }
        if (!pattern)
            throw std::runtime_error("cannot make a temporary folder");
#else
        auto* pattern = new std::string((std::filesystem::temp_directory_path() / "jizdopis-test-XXXXXX").string());
        // mkdtemp writes the final name over the X's in place, so the string holds the real path
        // afterwards.
        if (!mkdtemp(pattern->data()))
            throw std::runtime_error("cannot make a temporary folder");
#endif
        std::atexit([] {
            // With an error code, remove_all reports a failure here instead of throwing out of an
            // exit handler.
            std::error_code ec;
            std::filesystem::remove_all(TempDir(), ec);
        });
        return pattern;
    }();
    return *dir;
}

std::string MakeTempSubdir(const std::string& name)
{
    // The counter keeps two calls with the same name apart: "a" gives a-1, then a-2.
    static int counter = 0;
    std::filesystem::path p = std::filesystem::path(TempDir()) / (name + "-" + std::to_string(++counter));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetEnv(const char* name, const std::string& value)
{
#ifdef _WIN32
    // Both the C runtime's copy and the system's, which the program reads
    // through the wide calls.
    _putenv_s(name, value.c_str());
    // The length -1 makes n count the closing null too.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, wide.data(), n);
    std::wstring wname(name, name + std::char_traits<char>::length(name));
    ::SetEnvironmentVariableW(wname.c_str(), wide.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
    std::wstring wname(name, name + std::char_traits<char>::length(name));
    ::SetEnvironmentVariableW(wname.c_str(), nullptr);
#else
    unsetenv(name);
#endif
}

bool FilePermissionsIgnored()
{
#ifdef _WIN32
    return true;
#else
    return ::geteuid() == 0;
#endif
}

int RunUnprivileged(const std::function<int()>& body)
{
#ifdef _WIN32
    return body();
#else
    const bool root = ::geteuid() == 0;
    // mkdtemp leaves the folder to its owner alone; 0711 lets others pass through without listing
    // it.
    if (root)
        (void)::chmod(TempDir().c_str(), 0711);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The user goes last: after setuid the process could no longer change its groups. _exit
        // skips the exit handlers, so the child does not remove the parent's folder.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return 99;
    // Just the low 8 bits of body's result survive: 256 comes back as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
#endif
}

#ifndef _WIN32
int RunAsOwnerOf(const std::string& dir, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct stat st{};
        // Short-circuiting leaves st unread unless the process is root.
        if (::geteuid() == 0 && (::stat(dir.c_str(), &st) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return 99;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

bool HandToNobody(const std::string& dir, const std::vector<std::string>& paths)
{
    if (::geteuid() != 0)
        return true;
    for (const std::string& p : paths)
        if (::chown(p.c_str(), 65534, 65534) != 0)
            return false;
    return ::chmod(TempDir().c_str(), 0711) == 0 && ::chmod(dir.c_str(), 0711) == 0;
}
#endif

namespace {
// The zone last set, "" for the one the process started with.
std::string g_zone;
} // namespace

bool SetTimeZone(const char* tz)
{
#ifdef _WIN32
    const std::string name(tz);
    if (name == "Europe/Prague")
        UnsetEnv("TZ"); // the system's zone
    else if (name == "UTC")
        SetEnv("TZ", "UTC0");
    else if (name == "America/New_York")
        SetEnv("TZ", "EST5EDT");
    else
        return false;
    _tzset();
#else
    setenv("TZ", tz, 1);
    tzset();
#endif
    // Reached only when the zone was taken, so a refused name leaves the record as it was.
    g_zone = tz;
    return true;
}

// The old zone is copied before SetTimeZone overwrites it, so nested objects unwind in turn.
ScopedTimeZone::ScopedTimeZone(const char* tz) : m_old(g_zone)
{
    m_ok = SetTimeZone(tz);
}

ScopedTimeZone::~ScopedTimeZone()
{
    SetTimeZone(m_old.empty() ? "Europe/Prague" : m_old.c_str());
}

} // namespace testenv
