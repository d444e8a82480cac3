/*
 * Picks the user's base folder from environment variables, read anew on each call, with a fallback
 * that keeps the result from being empty.
 */
#include "settings/user_folders.h"

#include <cstdlib>

#ifdef _WIN32
#include "fileio/win32_util.h"
#endif

std::string UserFolderPath(UserFolder which)
{
#ifdef _WIN32
    (void)which;
    std::string base = win32::GetEnv("APPDATA");
    if (base.empty())
        base = win32::GetEnv("USERPROFILE") + "\\AppData\\Roaming";
    return base;
#else
    const bool config = which == UserFolder::Config;
    const char* xdg = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
    // An empty value fails this test too, its first character being the terminator.
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + (config ? "/.config" : "/.local/share");
#endif
}
