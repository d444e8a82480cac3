#pragma once
#include <cstdint>
#include <string>

// What tells whether a file changed on disk: which file a name stands for
// (links followed), its size and its time of last change.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970

    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);

// Whether two names stand for the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Whether anything has that name (links followed).
bool FileExists(const std::string& path);
