// The login and the machine's name as the system has them, for the history.
#include "model/history.h"

#include <cstdlib>
#include <string>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "model/text.h"

std::string CurrentUserName()
{
#ifndef _WIN32
    // The login the system has for the real user id: an environment
    // variable is whatever the caller set.  A user id without a name is
    // given as its number.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return CleanUtf8(pw->pw_name);
    return "uid " + std::to_string(static_cast<unsigned long>(::getuid()));
#else
    const char* v = std::getenv("USERNAME");
    return v && *v ? CleanUtf8(v) : "?";
#endif
}

std::string CurrentHostName()
{
#ifdef _WIN32
    const char* v = std::getenv("COMPUTERNAME");
    return v && *v ? CleanUtf8(v) : "?";
#else
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return "?";
    return CleanUtf8(buf);
#endif
}
