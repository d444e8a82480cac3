#pragma once
#include <functional>
#include <string>
#include <vector>

// Helpers for tests: a private temporary folder and a time zone switch.
namespace testenv {

// The folder made for this test process (removed at exit).
const std::string& TempDir();
// A fresh, empty subfolder of TempDir() for one test.
std::string MakeTempSubdir(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// True when the checks of file permissions would not hold: for root, who
// reads and writes every file, and on Windows, whose files have no
// permission bits (only a read-only attribute, which chmod sets).
bool FilePermissionsIgnored();

// Runs body in a child process as a user without privileges, so that file
// permissions hold: the administrator first becomes nobody (who may pass
// through the test folders), anyone else stays who they are.  The child's
// exit status comes back (99 when it did not end normally).  On Windows,
// body runs in this process.
int RunUnprivileged(const std::function<int()>& body);

// Runs body in a child process as the owner of dir (the administrator first
// becomes that user; anyone else stays who they are).  The child's exit
// status comes back (99 when it did not end normally, 90 when it could not
// become the owner).  POSIX only.
#ifndef _WIN32
int RunAsOwnerOf(const std::string& dir, const std::function<int()>& body);
// For the administrator: gives paths to nobody and lets nobody pass through
// the test folders down to dir (for RunAsOwnerOf); for anyone else, nothing.
// True when it all went.
bool HandToNobody(const std::string& dir, const std::vector<std::string>& paths);
#endif

// Environment variables of this process (and the programs it starts).
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// Makes tz ("Europe/Prague", "UTC", "America/New_York" ...) the local time
// zone.  false where the C library cannot take it: the Windows runtime knows
// only "UTC", "America/New_York" (as its own "EST5EDT") and the system's
// zone, which scripts/test-windows makes "Europe/Prague".
bool SetTimeZone(const char* tz);

// Sets the time zone for the lifetime of the object and restores the
// previous one afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    bool Ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

} // namespace testenv
