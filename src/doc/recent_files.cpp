/*
 * Keeps paths without duplicates, newest first and cut to m_size, and builds their menu texts.
 * Paths are compared as exact strings, so two spellings of one file make two entries.
 */
#include "doc/recent_files.h"

#include <algorithm>

namespace {
std::string FileNameOf(const std::string& path)
{
#ifdef _WIN32
    // A Windows path separates with either slash (the shell hands over
    // backslashes, Qt's dialogs forward slashes).
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.find_last_of('/');
#endif
    // "/a/b.x" gives "b.x"; a path without a separator is its own name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An "&" in a menu text marks the access letter: double it to show it.
std::string EscapeAmpersands(const std::string& s)
{
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}
} // namespace

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing before inserting keeps a full list from losing its tail: with four entries a, b, c,
    // d, adding c gives c, a, b, d.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (static_cast<int>(m_files.size()) > m_size)
        m_files.resize(static_cast<std::size_t>(m_size));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < static_cast<int>(m_files.size()))
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::Set(const std::vector<std::string>& files)
{
    m_files.clear();
    for (const std::string& f : files) {
        // The first occurrence wins, and skipped entries don't use up the limit.
        if (f.empty() || std::find(m_files.begin(), m_files.end(), f) != m_files.end())
            continue;
        if (static_cast<int>(m_files.size()) == m_size)
            break;
        m_files.push_back(f);
    }
}

std::string CRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_files.size()))
        return std::string();
    const std::string& path = m_files[static_cast<std::size_t>(index)];
    const std::string name = FileNameOf(path);
    // The count includes the entry itself, so a clash needs more than one.
    const bool clash = std::count_if(m_files.begin(), m_files.end(), [&](const std::string& other) {
                           return FileNameOf(other) == name;
                       }) > 1;
    // Only the path's ampersands are doubled: "R&D" at index 0 becomes "&1 R&&D", with 1 as the
    // access key.
    return "&" + std::to_string(index + 1) + " " + EscapeAmpersands(clash ? path : name);
}
