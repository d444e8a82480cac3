#pragma once
#include <string>
#include <vector>

// A small reader and writer of the INI files that Qt's settings class keeps.
// Lines it does not change are written back as they were read.
//
// A key that appears more than once in a section (a file edited by hand, or
// two sections of one name) has one value: its last copy's.  A write leaves
// exactly one copy, with the new value, where the last copy stood.
class CIniFile {
public:
    // false when the file cannot be read (a missing file is empty, true).
    bool Load(const std::string& path);
    // Writes the file through a temporary file and a rename.  Callers that
    // change the settings go through ChangeSettings (settings/settings_file.h),
    // which also holds the lock.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Remove(const std::string& section, const std::string& key);

    // The text of the file as Save would write it.
    std::string Text() const;
    void Parse(const std::string& text);

private:
    struct Line {
        std::string text;    // as read, or as made by Set
        std::string section; // the section it belongs to
        std::string key;     // empty for anything but a key line
        std::string value;   // unquoted
    };
    std::vector<Line> m_lines;
};
