/*
 * Reads and edits INI text as a list of lines, so that comments, blank lines and unknown entries
 * survive a change. Parse gives each line its section and, for a key line, its key and decoded
 * value; lookups and edits work on those fields, while Text and Save write out only the raw text.
 * Set must therefore keep text and value in step. Unquote decodes a value on reading and Quote
 * encodes it on writing. Nothing reaches the disk until Save, which hands the whole text to an
 * atomic replacement.
 */
#include "settings/ini_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "fileio/safe_replace.h"
#ifdef _WIN32
#include "fileio/win32_util.h"
#endif

namespace {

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

// Appends a code of at most 0xFFFF as one to three bytes; both callers mask to that range first.
// For example 0x11B becomes 0xC4 0x9B: 0x11B >> 6 is 4, and the low six bits are 0x1B.
void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | ((code >> 12) & 0x0F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The value of a hex digit in either case, or -1, which is what ends a \x escape in Unquote.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value as Qt's settings class writes it: plain, or in double quotes, with
// the backslash escapes of C (\n, \t, \", \\, \x followed by hex digits, a
// backslash followed by octal digits ...); "@@" stands for a leading "@"; a ";"
// outside quotes begins a comment.
std::string Unquote(const std::string& raw)
{
    std::string v = Trim(raw);
    std::string out;
    bool quoted = false;
    std::size_t keep = 0; // out up to here came from inside quotes or escapes
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '"') {
            quoted = !quoted;
            keep = out.size();
            continue;
        }
        // A backslash that is the last character has nothing to escape and is kept as an ordinary
        // character.
        if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            switch (n) {
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'v': out.push_back('\v'); break;
            case 'x': {
                unsigned long code = 0;
                // Takes as many hex digits as follow, so "\x41g" gives "A" and then "g". The bound
                // on code stops the loop before it can overflow: at most one digit is added beyond
                // 0xFFFF, and the mask below then keeps the low 16 bits.
                while (i + 1 < v.size() && HexDigit(v[i + 1]) >= 0 && code < 0x10000)
                    code = code * 16 + static_cast<unsigned long>(HexDigit(v[++i]));
                AppendUtf8(out, code & 0xFFFF);
                break;
            }
            default:
                // The first octal digit is already in n, so the loop adds the rest: "\101" goes 1,
                // 8, 65, which is "A".
                if (n >= '0' && n <= '7') {
                    unsigned long code = static_cast<unsigned long>(n - '0');
                    while (i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7' && code < 0x10000)
                        code = code * 8 + static_cast<unsigned long>(v[++i] - '0');
                    AppendUtf8(out, code & 0xFFFF);
                } else {
                    out.push_back(n);
                }
                break;
            }
            keep = out.size();
            continue;
        }
        if (!quoted && c == ';')
            break; // a comment
        out.push_back(c);
        if (quoted)
            keep = out.size();
    }
    // Drops the blanks between a plain value and a comment, but none that were quoted or escaped.
    // For "a " in quotes followed by a blank and a comment, out holds three characters and keep is
    // 2, so only the last blank goes.
    while (out.size() > keep && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    if (out.rfind("@@", 0) == 0)
        out.erase(0, 1);
    return out;
}

std::string Quote(const std::string& value)
{
    // The doubled "@" is undone at the end of Unquote. It has to come first, so that the tests
    // below see the value as it will be written.
    std::string v = value;
    if (!v.empty() && v[0] == '@')
        v.insert(0, "@");
    // An empty value is written as a pair of quotes. Blanks at either end need quotes because
    // reading trims them, and a bare ";" would begin a comment there.
    bool plain = !v.empty() && v.front() != ' ' && v.back() != ' ' &&
                 v.find_first_of(",;\"=\\#") == std::string::npos;
    // The cast matters where char is signed: without it the bytes of UTF-8 letters would be
    // negative and count as control characters.
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            plain = false;
    if (plain)
        return v;
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                out += "\\x";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
                // A hex digit after the escape would be read as part of it.
                if (i + 1 < v.size() && HexDigit(v[i + 1]) >= 0) {
                    out += "\\x";
                    out.push_back(hex[(v[i + 1] >> 4) & 0xF]);
                    out.push_back(hex[v[i + 1] & 0xF]);
                    ++i;
                }
            } else {
                out.push_back(c);
            }
            break;
        }
    }
    out += "\"";
    return out;
}

} // namespace

void CIniFile::Parse(const std::string& text)
{
    m_lines.clear();
    std::istringstream in(text);
    std::string raw, section;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // Every line is stored, whatever it holds, because Text rebuilds the file from this list
        // alone.
        Line line;
        line.text = raw;
        std::string t = Trim(raw);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            // Qt writes keys that have no group under [General], so here they belong to the
            // section with the empty name, as do keys before the first header.
            if (section == "General")
                section.clear();
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            // The first "=" splits the line, so a value may contain more of them. Section and key
            // names are not decoded: callers pass them as they are spelled in the file. A line
            // without "=" keeps an empty key and is only carried along as text.
            std::size_t eq = t.find('=');
            if (eq != std::string::npos) {
                line.key = Trim(t.substr(0, eq));
                line.value = Unquote(t.substr(eq + 1));
            }
        }
        // A header line is stored under the section it opens, which lets Set find a section that
        // has no keys yet.
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

bool CIniFile::Load(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) {
        m_lines.clear();
        // A missing file is a success with no lines; any other failure to open returns false, also
        // with no lines held.
        return errno == ENOENT || !std::filesystem::exists(FsPath(path));
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
    return true;
}

bool CIniFile::Get(const std::string& section, const std::string& key, std::string& value) const
{
    // The last copy counts.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        // Header, comment and blank lines have an empty key; the first test keeps a lookup with an
        // empty key from matching them. When nothing matches, value is left as the caller set it.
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
    int lastCopy = -1;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].key.empty() && m_lines[i].section == section && m_lines[i].key == key)
            lastCopy = static_cast<int>(i);
    if (lastCopy >= 0) {
        // The new value where the last copy stood, every earlier copy gone.
        Line& l = m_lines[static_cast<std::size_t>(lastCopy)];
        l.text = text;
        l.value = value;
        // Going down from the last copy, an erase moves only lines already dealt with, so the
        // indexes still to come stay right. The reference l must not be used from here on, as
        // erasing shifts the elements.
        for (int i = lastCopy - 1; i >= 0; --i) {
            const Line& e = m_lines[static_cast<std::size_t>(i)];
            if (!e.key.empty() && e.section == section && e.key == key)
                m_lines.erase(m_lines.begin() + i);
        }
        return;
    }
    // A new key goes after the last line of its section that is not blank, so the blank lines
    // before the next header stay there. With a header at 0, a key at 1, a blank at 2 and another
    // header at 3, it is inserted at 2.
    int lastInSection = -1;
    // The unnamed section needs no header; if it has no lines yet, lastInSection stays -1 and the
    // key goes to the top of the file, before any header.
    bool headerSeen = section.empty();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.section != section)
            continue;
        headerSeen = true;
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
    // Removes every copy, as an earlier one would otherwise become the value. After an erase the
    // next line has moved to index i, so i advances only when nothing was removed.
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
    // The result in ec is not examined: if the folder could not be made, the write below fails and
    // supplies the message.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    // The same safe replacement as a document: a temporary file beside it,
    // flushed, then renamed over it, keeping the mode of the file it replaces.
    const std::string text = Text();
    SaveResult saved = WriteFileAtomically(path, [&text](IByteSink& sink) { sink.Write(text.data(), text.size()); });
    if (!saved.Ok() && error)
        *error = "cannot write " + path + ": " + saved.message;
    return saved.Ok();
}
