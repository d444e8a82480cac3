#pragma once
// Small helpers for the Windows build: texts of the program are UTF-8, the
// system's wide calls take UTF-16; system error codes become the errno
// values that the rest of the program already knows how to report.
#ifdef _WIN32
#include <string>

namespace win32 {

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// A Windows error code (GetLastError) as the errno value with the same
// meaning: ERROR_FILE_NOT_FOUND is ENOENT, ERROR_SHARING_VIOLATION is
// EBUSY, ERROR_DISK_FULL is ENOSPC, and so on.  EIO for the rest.
int ErrnoFromError(unsigned long error);

// The value of an environment variable in UTF-8; empty when not set.
std::string GetEnv(const char* name);

} // namespace win32
#endif
