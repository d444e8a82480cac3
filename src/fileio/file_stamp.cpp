/*
 * Reduces a path to a small record of identity, size and change time, so that two looks at a file
 * can be compared. The Windows and POSIX branches fill the same fields, and a failed query leaves
 * the record at its defaults. SameFile builds on two such records and ignores size and time.
 */
#include "fileio/file_stamp.h"

#ifdef _WIN32
#include <windows.h>

#include "fileio/win32_file.h"
#include "fileio/win32_util.h"

FileStamp StampOfFile(const std::string& path)
{
    FileStamp stamp;
    // Access 0 is enough to query attributes, and backup semantics let a folder be opened as well
    // as a file.
    win32::CHandle file(::CreateFileW(win32::Widen(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // 100 ns steps since 1601 to nanoseconds since 1970.
    const std::uint64_t ticks = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    // Tick 116444736000000000 gives 0, and one tick later gives 100.
    stamp.modified = (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
    return stamp;
}

bool FileExists(const std::string& path)
{
    return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

#else
#include <sys/stat.h>

FileStamp StampOfFile(const std::string& path)
{
    FileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}
#endif

bool SameFile(const std::string& a, const std::string& b)
{
    const FileStamp sa = StampOfFile(a), sb = StampOfFile(b);
    // Two missing files both have device 0 and inode 0, so without the exists tests they would
    // pass for one file.
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}
