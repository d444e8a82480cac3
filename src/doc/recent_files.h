#pragma once
#include <string>
#include <vector>

// The list of recently used files, most recent first, at most a fixed
// number of entries.
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 4) : m_size(size) {}

    int Size() const { return m_size; }
    const std::vector<std::string>& Files() const { return m_files; }
    bool IsEmpty() const { return m_files.empty(); }

    // Puts the file at the head; an entry of the same file moves up.
    void Add(const std::string& path);
    void Remove(int index);
    // Replaces the list (as read from the settings); empty names are skipped.
    void Set(const std::vector<std::string>& files);

    // The menu text of an entry: "&1 name".  The file name alone, or the full
    // path when another entry has the same file name.
    std::string MenuText(int index) const;

private:
    int m_size;
    std::vector<std::string> m_files;
};
