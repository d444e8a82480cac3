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

#include "settings/port_names.h"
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
    CIniFile ini;
    std::string value;
    if (!ini.Load(SettingsFilePath()) || !ini.Get(kSection, kKeepDuplicates, value))
        return false;
    return value == "true" || value == "1";
}

bool SetKeepDuplicatesSetting(bool keep, std::string* error)
{
    const std::string path = SettingsFilePath();
    CIniFile ini;
    if (!ini.Load(path)) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    ini.Set(kSection, kKeepDuplicates, keep ? "true" : "false");
    return ini.Save(path, error);
}

std::string CapturesFolder()
{
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/Jizdopis/captures";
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

bool ReadBytesFile(const std::string& path, std::vector<unsigned char>& bytes, std::string* error)
{
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error)
            *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok && error)
        *error = "cannot read " + path;
    return ok;
}

std::string StoreCapture(const std::vector<unsigned char>& bytes, const std::string& folder, std::size_t keep,
                         std::string* error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = "cannot make " + folder + ": " + ec.message();
        return std::string();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ToLocalTm(static_cast<std::int64_t>(now), local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    // The number follows the highest of the same second (never one freed by
    // removing old captures), so that the newest always sorts last.
    int first = 0;
    const std::string prefix = std::string(stamp) + "-";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 2 + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            std::isdigit(static_cast<unsigned char>(name[prefix.size()])) &&
            std::isdigit(static_cast<unsigned char>(name[prefix.size() + 1])))
            first = std::max(first, std::atoi(name.substr(prefix.size(), 2).c_str()) + 1);
    }
    std::string path;
    for (int n = std::min(first, 99);; ++n) {
        char name[96];
        std::snprintf(name, sizeof name, "%s-%02d%s", stamp, n, kCaptureSuffix);
        path = folder + "/" + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kRawFlags, 0644);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST || n >= 99) {
            if (n >= 99)
                errno = EEXIST;
            if (error)
                *error = "cannot write " + path + ": " + std::strerror(errno);
            return std::string();
        }
    }
    if (!WriteBytesFile(path, bytes, error)) {
        ::unlink(path.c_str());
        return std::string();
    }
    // The names sort in time order.
    std::vector<std::string> captures;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.size() > 4 && name.compare(name.size() - 4, 4, kCaptureSuffix) == 0)
            captures.push_back(entry.path().string());
    }
    std::sort(captures.begin(), captures.end());
    for (std::size_t i = 0; i + keep < captures.size(); ++i)
        fs::remove(captures[i], ec);
    return path;
}
