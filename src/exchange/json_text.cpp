/*
 * Appends UTF-8 text as a quoted JSON string, copying runs of ordinary bytes whole and breaking
 * off only at a byte that needs an escape.
 */
#include "exchange/json_text.h"
#include <cstddef>

void AppendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    std::size_t run = 0; // start of the bytes that need no escape
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the run before this byte: for a, b, line feed, c, it appends ab, and the next
        // run starts at c.
        out.append(utf8.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            // Only bytes below 0x20 get here, so the first two digits stay 00: 0x1F ends in 1f.
            const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(u, sizeof u);
            break;
        }
        }
    }
    out.append(utf8.data() + run, utf8.size() - run);
    out += '"';
}

std::string JsonString(std::string_view utf8)
{
    std::string out;
    AppendJsonString(out, utf8);
    return out;
}
