#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

// The port names the program offers ("COM1" .. "COM4") and the devices they
// stand for.  The mapping lives in the program's settings file, section
// [Ports], keys COM1 .. COM4, so that the desktop program and the
// command-line tool agree:
//   $XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Jizdopis.ini
// ($HOME/.config when XDG_CONFIG_HOME is not set).  Without a setting COM1 ..
// COM4 are /dev/ttyS0 .. /dev/ttyS3.  Any other name is a device path.

// The settings file's path.
std::string SettingsFilePath();

// True for "COM1" .. "COM4".
bool IsComName(const std::string& name);

// The device a port name stands for.
std::string PortDevicePath(const std::string& name);

// The default device of "COM1" .. "COM4".
std::string DefaultPortDevice(const std::string& comName);

// COM1 .. COM4 with their devices, in order.
std::vector<std::pair<std::string, std::string>> ListPortDevices();

// Points a COM name at a device in the settings file, keeping everything
// else in it as it was.  An empty device removes the setting.  false and a
// message on failure.
bool SetPortDevice(const std::string& comName, const std::string& device, std::string* error = nullptr);

// A small reader and writer of the INI files that Qt's settings class keeps.
// Lines it does not change are written back as they were read.
class CIniFile {
public:
    // false when the file cannot be read (a missing file is empty, true).
    bool Load(const std::string& path);
    // Writes the file through a temporary file and a rename.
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
