// Common start of every test binary.  Tests that need Qt call
// QApplication themselves; everything here happens before any of them runs.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/test_env.h"

int main(int argc, char** argv)
{
    testenv::SetTimeZone("Europe/Prague");
    const std::string& tmp = testenv::TempDir();
    const std::filesystem::path root(tmp);
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directories(root / sub);
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    using testenv::SetEnv;
    SetEnv("HOME", (root / "home").string());
    SetEnv("XDG_CONFIG_HOME", (root / "config").string());
    SetEnv("XDG_DATA_HOME", (root / "data").string());
    SetEnv("XDG_CACHE_HOME", (root / "cache").string());
    SetEnv("XDG_RUNTIME_DIR", (root / "runtime").string());
    SetEnv("TMPDIR", tmp);
#ifdef _WIN32
    // Windows programs keep their settings under %APPDATA%.
    SetEnv("APPDATA", (root / "config").string());
    SetEnv("LOCALAPPDATA", (root / "data").string());
    SetEnv("USERPROFILE", (root / "home").string());
    SetEnv("TMP", tmp);
    SetEnv("TEMP", tmp);
#endif
    if (!std::getenv("QT_QPA_PLATFORM"))
        SetEnv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
