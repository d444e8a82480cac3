#include "settings/download_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "fileio/bounded_read.h"
#include "settings/settings_file.h"
#include "settings/user_folders.h"
#include "model/timeutil.h"

namespace fs = std::filesystem;

namespace {

const char kSection[] = "Download";
const char kKeepDuplicates[] = "KeepDuplicates";
const char kCaptureSuffix[] = ".raw";

// Captures are bytes as they came: no line-end translation on Windows.
#ifdef _WIN32
const int kRawFlags = O_BINARY;
#else
const int kRawFlags = O_CLOEXEC;
#endif

} // namespace

bool KeepDuplicatesSetting()
{
    std::string value;
    if (!ReadSetting(kSection, kKeepDuplicates, value))
        return false;
    return value == "true" || value == "1";
}

bool SetKeepDuplicatesSetting(bool keep, std::string* error)
{
    return ChangeSettings(
        [keep](CIniFile& ini) {
            ini.Set(kSection, kKeepDuplicates, keep ? "true" : "false");
            return true;
        },
        error);
}

std::string CapturesFolder()
{
#ifdef _WIN32
    return UserFolderPath(UserFolder::Data) + "\\Jizdopis\\captures";
#else
    return UserFolderPath(UserFolder::Data) + "/Jizdopis/captures";
#endif
}

bool WriteBytesFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kRawFlags, 0644);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok && error)
        *error = "cannot write " + path + ": " + std::strerror(err);
    return ok;
}

bool ReadBytesFile(const std::string& path, std::size_t limit, std::vector<unsigned char>& bytes, std::string* error)
{
    bytes.clear();
    std::string text, message;
    if (!ReadRegularFile(path, limit, text, message)) {
        if (error)
            *error = message;
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

namespace {

// A capture of ours: "YYYYMMDDTHHMMSSZ-NN.raw", its UTC time and a number
// 00 to 99 for captures of the same second; such names sort and parse as
// long as years have four digits.  Names earlier versions wrote are ours too
// and older than any of these: "SEQUENCE_YYYY-MM-DD_HH-MM-SS.raw" with a
// sequence of 6 to 12 digits, and "YYYY-MM-DD_HH-MM-SS-NN.raw" before that.
bool MatchDigits(const std::string& s, std::size_t at, std::size_t n)
{
    if (at + n > s.size())
        return false;
    for (std::size_t i = at; i < at + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// A shape of digits ('0') and fixed characters at s[at].
bool MatchShape(const std::string& s, std::size_t at, const char* shape)
{
    const std::size_t n = std::strlen(shape);
    if (at + n > s.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[at + i];
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

// "YYYY-MM-DD_HH-MM-SS" at s[at]
bool MatchStamp(const std::string& s, std::size_t at) { return MatchShape(s, at, "0000-00-00_00-00-00"); }

constexpr char kCaptureShape[] = "00000000T000000Z-00";

// Where a capture of ours stands among the others: the era of its naming
// (0 the oldest names, 1 a sequence, 2 a UTC time), then its sequence or
// its name.
struct SCaptureOrder {
    int era = 0;
    std::uint64_t sequence = 0;
};

bool IsCaptureName(const std::string& name, SCaptureOrder& order)
{
    const std::size_t stamp = 19; // "YYYY-MM-DD_HH-MM-SS"
    const std::size_t suffix = sizeof kCaptureSuffix - 1;
    if (name.size() < suffix || name.compare(name.size() - suffix, suffix, kCaptureSuffix) != 0)
        return false;
    const std::size_t body = name.size() - suffix;
    if (body == sizeof kCaptureShape - 1 && MatchShape(name, 0, kCaptureShape)) {
        order = {2, 0};
        return true;
    }
    // Earlier versions.
    if (body == stamp + 3 && MatchStamp(name, 0) && name[stamp] == '-' && MatchDigits(name, stamp + 1, 2)) {
        order = {0, 0};
        return true;
    }
    if (body < stamp + 1 + 6)
        return false;
    const std::size_t digits = body - stamp - 1;
    if (digits > 12 || !MatchDigits(name, 0, digits) || name[digits] != '_' || !MatchStamp(name, digits + 1))
        return false;
    order = {1, std::strtoull(name.substr(0, digits).c_str(), nullptr, 10)};
    return true;
}

struct SCapture {
    SCaptureOrder order;
    std::string name;
};

// Our captures in folder (regular files only, links are not followed), oldest
// first.
std::vector<SCapture> ListCaptures(const std::string& folder)
{
    std::vector<SCapture> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        SCaptureOrder order;
        if (!IsCaptureName(name, order))
            continue;
        std::error_code sec;
        if (fs::symlink_status(it->path(), sec).type() != fs::file_type::regular)
            continue;
        out.push_back({order, name});
    }
    std::sort(out.begin(), out.end(), [](const SCapture& a, const SCapture& b) {
        if (a.order.era != b.order.era)
            return a.order.era < b.order.era;
        return a.order.sequence != b.order.sequence ? a.order.sequence < b.order.sequence : a.name < b.name;
    });
    return out;
}

} // namespace

std::string StoreCapture(const std::vector<unsigned char>& bytes, const std::string& folder, std::size_t keep,
                         std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return std::string();
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return fail("cannot make " + folder + ": " + ec.message());
    // Old captures are removed from this folder: never from one that a link
    // leads to, which may hold anybody's files.
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec)
        return fail("cannot use " + folder + ": " + ec.message());
    if (fs::is_symlink(st))
        return fail(folder + " is a link; captures are kept only in a folder of their own");
    if (!fs::is_directory(st))
        return fail(folder + " is not a folder");

    // Named by the UTC time: names of a fixed shape that sort as the
    // captures were made, whatever other files the folder holds (the new
    // one is kept by the rotation below whatever the clock says).
    std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    ::gmtime_s(&utc, &now);
#else
    ::gmtime_r(&now, &utc);
#endif
    if (utc.tm_year + 1900 > 9999 || utc.tm_year + 1900 < 1970)
        utc = std::tm{};
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    if (std::strlen(stamp) != 16)
        std::strcpy(stamp, "19700101T000000Z");
    // After the captures of the same second, never in a place one of them
    // left free (the new one must sort last).
    int first = 0;
    for (const SCapture& c : ListCaptures(folder)) {
        if (c.order.era == 2 && c.name.compare(0, 16, stamp) == 0)
            first = std::max(first, (c.name[17] - '0') * 10 + (c.name[18] - '0') + 1);
    }
    std::string path, name;
    for (int attempt = first;; ++attempt) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s-%02d%s", stamp, attempt, kCaptureSuffix);
        name = buf;
        path = folder + "/" + name;
#ifdef _WIN32
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kRawFlags, 0644);
#else
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kRawFlags, 0644);
#endif
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST || attempt >= 99)
            return fail("cannot write " + path + ": " + std::strerror(errno));
    }
    if (!WriteBytesFile(path, bytes, error)) {
        ::unlink(path.c_str());
        return std::string();
    }
    // The new capture stays; of the others, the newest up to keep in all.
    if (keep > kKeptCaptures)
        keep = kKeptCaptures;
    std::vector<SCapture> others = ListCaptures(folder);
    others.erase(std::remove_if(others.begin(), others.end(), [&](const SCapture& c) { return c.name == name; }),
                 others.end());
    const std::size_t room = keep > 0 ? keep - 1 : 0;
    for (std::size_t i = 0; i + room < others.size(); ++i)
        fs::remove(fs::path(folder) / others[i].name, ec);
    return path;
}
