#include "settings/port_names.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include "fileio/win32_util.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "model/document_file.h"
#include "settings/user_folders.h"

namespace {

const char kSection[] = "Ports";

// The file-system form of a path the program holds as UTF-8.
std::filesystem::path FsPath(const std::string& path)
{
#ifdef _WIN32
    return std::filesystem::path(win32::Widen(path));
#else
    return std::filesystem::path(path);
#endif
}

std::string Trim(const std::string& s)
{
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A value as Qt writes it: plain, or in double quotes with backslash
// escapes; "@@" stands for a leading "@".
std::string Unquote(const std::string& raw)
{
    std::string v = Trim(raw);
    std::string out;
    bool quoted = false;
    std::size_t keep = 0; // out up to here came from inside quotes
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '"') {
            quoted = !quoted;
            keep = out.size();
            continue;
        }
        if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            switch (n) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case '0': out.push_back('\0'); break;
            default: out.push_back(n); break;
            }
            continue;
        }
        if (!quoted && c == ';')
            break; // a comment
        out.push_back(c);
        if (quoted)
            keep = out.size();
    }
    while (out.size() > keep && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    if (out.rfind("@@", 0) == 0)
        out.erase(0, 1);
    return out;
}

std::string Quote(const std::string& value)
{
    std::string v = value;
    if (!v.empty() && v[0] == '@')
        v.insert(0, "@");
    bool plain = !v.empty() && v.front() != ' ' && v.back() != ' ' &&
                 v.find_first_of(",;\"=\\\t\n\r#") == std::string::npos;
    if (plain)
        return v;
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out.push_back(c); break;
        }
    }
    out += "\"";
    return out;
}

} // namespace

std::string SettingsFilePath()
{
#ifdef _WIN32
    return UserFolderPath(UserFolder::Config) + "\\Local AppWizard-Generated Applications\\Jizdopis.ini";
#else
    return UserFolderPath(UserFolder::Config) + "/Local AppWizard-Generated Applications/Jizdopis.ini";
#endif
}

bool IsComName(const std::string& name)
{
    return name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '4';
}

std::string DefaultPortDevice(const std::string& comName)
{
#ifdef _WIN32
    return comName; // the system's own port of that name
#else
    return std::string("/dev/ttyS") + static_cast<char>(comName[3] - 1);
#endif
}

std::string PortDevicePath(const std::string& name)
{
    if (!IsComName(name))
        return name;
    CIniFile ini;
    std::string value;
    if (ini.Load(SettingsFilePath()) && ini.Get(kSection, name, value) && !value.empty())
        return value;
    return DefaultPortDevice(name);
}

std::vector<std::pair<std::string, std::string>> ListPortDevices()
{
    CIniFile ini;
    ini.Load(SettingsFilePath());
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* com : {"COM1", "COM2", "COM3", "COM4"}) {
        std::string value;
        if (!ini.Get(kSection, com, value) || value.empty())
            value = DefaultPortDevice(com);
        out.emplace_back(com, value);
    }
    return out;
}

bool SetPortDevice(const std::string& comName, const std::string& device, std::string* error)
{
    if (!IsComName(comName)) {
        if (error)
            *error = "'" + comName + "' is not one of COM1 .. COM4";
        return false;
    }
    const std::string path = SettingsFilePath();
    CIniFile ini;
    if (!ini.Load(path)) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    if (device.empty())
        ini.Remove(kSection, comName);
    else
        ini.Set(kSection, comName, device);
    return ini.Save(path, error);
}

void CIniFile::Parse(const std::string& text)
{
    m_lines.clear();
    std::istringstream in(text);
    std::string raw, section;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line line;
        line.text = raw;
        std::string t = Trim(raw);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            if (section == "General")
                section.clear();
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            std::size_t eq = t.find('=');
            if (eq != std::string::npos) {
                line.key = Trim(t.substr(0, eq));
                line.value = Unquote(t.substr(eq + 1));
            }
        }
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

bool CIniFile::Load(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) {
        m_lines.clear();
        return errno == ENOENT || !std::filesystem::exists(FsPath(path));
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
    return true;
}

bool CIniFile::Get(const std::string& section, const std::string& key, std::string& value) const
{
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        if (!it->key.empty() && it->section == section && it->key == key) {
            value = it->value;
            return true;
        }
    }
    return false;
}

void CIniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string text = key + "=" + Quote(value);
    int lastInSection = -1;
    bool headerSeen = section.empty();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& l = m_lines[i];
        if (l.section != section)
            continue;
        headerSeen = true;
        if (!l.key.empty() && l.key == key) {
            l.text = text;
            l.value = value;
            return;
        }
        if (!Trim(l.text).empty())
            lastInSection = static_cast<int>(i);
    }
    Line line{text, section, key, value};
    if (!headerSeen) {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back(Line{"", m_lines.back().section, "", ""});
        m_lines.push_back(Line{"[" + section + "]", section, "", ""});
        m_lines.push_back(std::move(line));
        return;
    }
    m_lines.insert(m_lines.begin() + (lastInSection + 1), std::move(line));
}

void CIniFile::Remove(const std::string& section, const std::string& key)
{
    for (std::size_t i = 0; i < m_lines.size();) {
        if (!m_lines[i].key.empty() && m_lines[i].section == section && m_lines[i].key == key)
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::string CIniFile::Text() const
{
    std::string out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

bool CIniFile::Save(const std::string& path, std::string* error) const
{
    std::error_code ec;
    std::filesystem::path p = FsPath(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    // The same safe replacement as a document: a temporary file beside it,
    // flushed, then renamed over it, keeping the mode of the file it replaces.
    const std::string text = Text();
    SaveResult saved = WriteFileAtomically(path, [&text](IArchiveSink& sink) { sink.Write(text.data(), text.size()); });
    if (!saved.Ok() && error)
        *error = "cannot write " + path + ": " + saved.message;
    return saved.Ok();
}
