#pragma once
#include <string>

// Helpers for tests: a private temporary folder and a time zone switch.
namespace testenv {

// The folder made for this test process (removed at exit).
const std::string& TempDir();
// A fresh, empty subfolder of TempDir() for one test.
std::string MakeTempSubdir(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Sets TZ for the lifetime of the object and restores it afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace testenv
