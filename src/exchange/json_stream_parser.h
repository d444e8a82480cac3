#pragma once
// A streaming JSON parser (RFC 8259) for texts of hundreds of megabytes.
//
// nlohmann::json's own SAX parser (json::sax_parse) does the same job, fed
// through an input iterator or an std::istream over the pieces.  This one is
// kept because it is faster by what a user waits for: bench_primitives
// parses the export of 100,000 journeys (27 MB) in 27 ms of CPU, nlohmann's
// SAX parser in 146 ms with the text held whole and 156 ms through a stream
// (5.4 to 5.8 times as long; a million journeys, about 1.2 s more; a
// RelWithDebInfo build, the best of five runs on a busy machine), and the
// import may take at most twice the JSON export.  Its events carry the names
// of nlohmann's SAX interface, so that a handler serves either; a handler
// that also takes views (key_view, string_view) gets most texts without a
// copy.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/journey_json.h"
#include "model/text.h"

namespace jsonshape {

// The text of a JsonReader a piece at a time, for the parser's iterators.
class Chunks {
public:
    explicit Chunks(JsonReader read) : m_read(std::move(read)), m_buffer(256 * 1024) {}
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

    // The next piece; false at the end or after a failure.
    bool Fill()
    {
        if (m_failed || m_ended)
            return false;
        const long n = m_read(m_buffer.data(), m_buffer.size(), m_error);
        if (n <= 0) {
            (n < 0 ? m_failed : m_ended) = true;
            return false;
        }
        m_pos = m_buffer.data();
        m_end = m_pos + n;
        return true;
    }

    const char* m_pos = nullptr;
    const char* m_end = nullptr;

private:
    JsonReader m_read;
    std::vector<char> m_buffer;
    bool m_failed = false;
    bool m_ended = false;
    std::string m_error;
};

// A JSON parser (RFC 8259) over Chunks that hands its events to a handler
// with the names of nlohmann::json's SAX interface.  It keeps no tree and no
// recursion: only the open objects and arrays and the current text or key.
// Faster than the library's own lexer on large inputs, which is what a
// million journeys need.
// The bytes a text holds as they are: not a control character, the quote,
// the backslash or a byte of a character of several bytes.
inline constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b)
        plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
    return plain;
}();

// A handler may take a key or a text as a view of the piece read, valid
// during the call, besides the nlohmann names: key_view and string_view.
// The parser then copies only the texts that span pieces or hold escapes.
// The bytes that are space between values: space, tab, line feed, return.
inline constexpr auto kSpace = [] {
    std::array<bool, 256> space{};
    for (const char c : {' ', '\t', '\n', '\r'})
        space[static_cast<unsigned char>(c)] = true;
    return space;
}();

template <class Handler>
class StreamParser {
    static constexpr bool kTakesViews = requires(Handler & h, std::string_view v)
    {
        h.key_view(v);
        h.string_view(v);
    };

public:
    StreamParser(Chunks& in, Handler& handler) : m_in(in), m_handler(handler) {}

    // False when the text is no JSON (the handler has heard of it) or the
    // handler stopped the parse.
    bool Run()
    {
        m_in.m_pos = m_in.m_end = nullptr;
        m_more = m_in.Fill();
        if (m_more)
            m_chunkStart = m_in.m_pos;
        std::vector<char> open; // '{' or '[' for every open container
        for (;;) {
            SkipSpace();
            const int r = Value(open);
            if (r < 0)
                return false;
            if (r > 0)
                continue; // a container opened: its first value follows
            // After a value: close containers or go on to the next member.
            for (;;) {
                SkipSpace();
                if (open.empty()) {
                    if (Peek() >= 0)
                        return Fail("unexpected text after the end of the document");
                    return true;
                }
                const int c = Next();
                if (c == ',') {
                    SkipSpace();
                    if (open.back() == '{' && !Key())
                        return false;
                    break; // the next value
                }
                if (c != (open.back() == '{' ? '}' : ']'))
                    return Fail(open.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
                open.pop_back();
                if (!(c == '}' ? m_handler.end_object() : m_handler.end_array()))
                    return false;
            }
        }
    }

private:
    // One value: -1 when it fails, 0 when it is complete, 1 when it opened
    // an object or array whose first value (after the key) comes next.
    int Value(std::vector<char>& open)
    {
        const int c = Next();
        switch (c) {
        case '{':
            if (!m_handler.start_object(static_cast<std::size_t>(-1)))
                return -1;
            SkipSpace();
            if (Peek() == '}') {
                Next();
                return m_handler.end_object() ? 0 : -1;
            }
            open.push_back('{');
            return Key() ? 1 : -1;
        case '[':
            if (!m_handler.start_array(static_cast<std::size_t>(-1)))
                return -1;
            SkipSpace();
            if (Peek() == ']') {
                Next();
                return m_handler.end_array() ? 0 : -1;
            }
            open.push_back('[');
            return 1;
        case '"':
            if constexpr (kTakesViews) {
                if (std::string_view v; PlainString(v))
                    return m_handler.string_view(v) ? 0 : -1;
            }
            return String() && m_handler.string(m_text) ? 0 : -1;
        case 't': return Word("rue") && m_handler.boolean(true) ? 0 : -1;
        case 'f': return Word("alse") && m_handler.boolean(false) ? 0 : -1;
        case 'n': return Word("ull") && m_handler.null() ? 0 : -1;
        case -1: Fail("unexpected end of the document"); return -1;
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return Number(c) ? 0 : -1;
            Fail("unexpected character");
            return -1;
        }
    }

    // A member's key and its colon; the cursor is then before the value.
    bool Key()
    {
        if (Next() != '"')
            return Fail("expected a key in double quotes");
        if constexpr (kTakesViews) {
            // Nearly every key: whole in the piece with its colon.
            if (std::string_view k; PlainString(k)) {
                const char* p = m_in.m_pos;
                const char* end = m_in.m_end;
                while (p != end && IsSpace(*p))
                    ++p;
                if (p != end && *p == ':') {
                    m_in.m_pos = p + 1;
                    if (!m_handler.key_view(k))
                        return false;
                    SkipSpace();
                    return true;
                }
                m_text.assign(k); // the piece may end before the colon
            } else if (!String()) {
                return false;
            }
        } else if (!String()) {
            return false;
        }
        SkipSpace();
        if (Next() != ':')
            return Fail("expected ':'");
        SkipSpace();
        return m_handler.key(m_text);
    }

    bool Word(const char* rest)
    {
        for (; *rest; ++rest)
            if (Next() != *rest)
                return FailInside("unexpected character");
        return true;
    }

    bool Number(int first)
    {
        // A whole number of up to 19 digits that ends inside the piece read,
        // as nearly every number of the shape is: taken where it stands.
        if (first != '-') {
            const char* p = m_in.m_pos;
            const char* end = m_in.m_end;
            std::uint64_t v = static_cast<unsigned>(first - '0');
            if (first != '0')
                for (const char* last = p + std::min<std::ptrdiff_t>(end - p, 18); p != last && IsDigit(*p); ++p)
                    v = v * 10 + static_cast<unsigned>(*p - '0');
            if (p != end && !IsDigit(*p) && *p != '.' && *p != 'e' && *p != 'E') {
                m_in.m_pos = p;
                return m_handler.number_unsigned(v);
            }
        }
        std::string& t = m_text;
        t.assign(1, static_cast<char>(first));
        auto digits = [&] {
            std::size_t n = 0;
            for (int d = Peek(); d >= '0' && d <= '9'; d = Peek(), ++n)
                t += static_cast<char>(Next());
            return n;
        };
        if (first == '-') {
            const int d = Peek();
            if (d < '0' || d > '9')
                return Fail("expected a digit after '-'");
            t += static_cast<char>(Next());
        }
        if (t.back() != '0')
            digits();
        else if (const int d = Peek(); d >= '0' && d <= '9')
            return Fail("a number must not begin with 0");
        bool whole = true;
        if (Peek() == '.') {
            whole = false;
            t += static_cast<char>(Next());
            if (digits() == 0)
                return Fail("expected a digit after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            whole = false;
            t += static_cast<char>(Next());
            if (Peek() == '+' || Peek() == '-')
                t += static_cast<char>(Next());
            if (digits() == 0)
                return Fail("expected a digit in the exponent");
        }
        const char* b = t.data();
        const char* e = b + t.size();
        if (whole) {
            if (t[0] == '-') {
                std::int64_t v = 0;
                if (std::from_chars(b, e, v).ec == std::errc())
                    return m_handler.number_integer(v);
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(b, e, v).ec == std::errc())
                    return m_handler.number_unsigned(v);
            }
        }
        // A fraction, an exponent or a whole number too large for 64 bits.
        const double v = std::strtod(t.c_str(), nullptr);
        if (!std::isfinite(v))
            return Fail("number out of range");
        return m_handler.number_float(v, t);
    }

    // The plain bytes and whole valid characters of several bytes from p
    // on, up to end at most: the bytes a text holds as they stand.
    static const char* PlainRun(const char* p, const char* end)
    {
        for (;;) {
            for (;;) {
                if (end - p < 8) {
                    while (p != end && kPlain[static_cast<unsigned char>(*p)])
                        ++p;
                    break;
                }
                if (const std::uint64_t odd = NotPlain(p)) {
                    p += std::countr_zero(odd) / 8; // the first byte that is not plain
                    break;
                }
                p += 8;
            }
            if (p == end || static_cast<unsigned char>(*p) < 0x80)
                return p;
            const int n = WholeUtf8(p, end);
            if (n == 0)
                return p;
            p += n;
        }
    }

    // The rest of a text after its opening quote when it ends in this piece
    // without an escape: a view of it in the piece, and the cursor after it.
    // Otherwise false, and nothing is read.
    bool PlainString(std::string_view& out)
    {
        const char* p = PlainRun(m_in.m_pos, m_in.m_end);
        if (p == m_in.m_end || *p != '"')
            return false;
        out = std::string_view(m_in.m_pos, static_cast<std::size_t>(p - m_in.m_pos));
        m_in.m_pos = p + 1;
        return true;
    }

    // The rest of a string after its opening quote, into m_text as UTF-8.
    bool String()
    {
        m_text.clear();
        for (;;) {
            // The bytes that need no attention, taken a run at a time.
            // A character of several bytes that is whole in the piece and
            // valid goes with the run as it stands: decoded and encoded
            // again it would be the same bytes.
            const char* run = m_in.m_pos;
            const char* end = m_in.m_end;
            const char* p = PlainRun(run, end);
            m_text.append(run, static_cast<std::size_t>(p - run));
            m_in.m_pos = p;
            if (p == end) {
                if (!Refill())
                    return FailInside("unexpected end of the document inside a text");
                continue;
            }
            const int c = Next();
            if (c == '"')
                return true;
            if (c < 0x20)
                return FailInside("control character inside a text");
            if (c == '\\') {
                if (!Escape())
                    return false;
            } else if (!Utf8(c)) {
                return false;
            }
        }
    }

    bool Escape()
    {
        switch (Next()) {
        case '"': m_text += '"'; return true;
        case '\\': m_text += '\\'; return true;
        case '/': m_text += '/'; return true;
        case 'b': m_text += '\b'; return true;
        case 'f': m_text += '\f'; return true;
        case 'n': m_text += '\n'; return true;
        case 'r': m_text += '\r'; return true;
        case 't': m_text += '\t'; return true;
        case 'u': break;
        default: return FailInside("invalid escape in a text");
        }
        std::uint32_t cp = 0;
        if (!Hex4(cp))
            return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return FailInside("a low surrogate without a high one");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (Next() != '\\' || Next() != 'u' || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return FailInside("a high surrogate without a low one");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        ::AppendUtf8(m_text, cp);
        return true;
    }

    bool Hex4(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = Next();
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                return FailInside("expected four hexadecimal digits after \\u");
            out = out * 16 + static_cast<std::uint32_t>(v);
        }
        return true;
    }

    // A character of two to four bytes whose first byte is lead: only the
    // shortest forms, no surrogates, nothing beyond U+10FFFF.
    bool Utf8(int lead)
    {
        char32_t cp = 0;
        const int more = Utf8Lead(static_cast<unsigned char>(lead), cp);
        if (more == 0)
            return FailInside("invalid UTF-8");
        for (int i = 0; i < more; ++i) {
            const int c = Next();
            if (c < 0 || !Utf8Continue(static_cast<unsigned char>(c), cp))
                return FailInside("invalid UTF-8");
        }
        if (!Utf8Complete(cp, more))
            return FailInside("invalid UTF-8");
        ::AppendUtf8(m_text, cp);
        return true;
    }

    // Line breaks are counted a piece at a time (Refill) and for a message
    // (Fail), not here.  Small enough to be inlined at every call: the end
    // of a piece is handled out of line.
    __attribute__((always_inline)) void SkipSpace()
    {
        const char* p = m_in.m_pos;
        const char* end = m_in.m_end;
        while (p != end && IsSpace(*p))
            ++p;
        m_in.m_pos = p;
        if (p == end)
            SkipSpaceAcrossPieces();
    }
    __attribute__((noinline)) void SkipSpaceAcrossPieces()
    {
        while (Refill()) {
            const char* p = m_in.m_pos;
            const char* end = m_in.m_end;
            while (p != end && IsSpace(*p))
                ++p;
            m_in.m_pos = p;
            if (p != end)
                return;
        }
    }

    // The eight bytes at p, a word at a time: 0 when all are plain (kPlain),
    // else a word whose lowest set bit is the top bit of the first byte that
    // is not (of 0x80 or more, below 0x20, a quote or a backslash; the bytes
    // in memory order, the lowest first).
    static std::uint64_t NotPlain(const char* p)
    {
        constexpr std::uint64_t ones = 0x0101010101010101u, high = 0x8080808080808080u;
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        if constexpr (std::endian::native == std::endian::big)
            x = ByteSwapped(x);
        const std::uint64_t quote = x ^ (ones * '"'), backslash = x ^ (ones * '\\');
        // (v - ones) & ~v & high marks the bytes of v that are 0, and
        // (x - 0x20 * ones) & ~x & high those below 0x20 of the bytes below
        // 0x80; a borrow can add a mark only above a true one, so the lowest
        // mark is always right.
        return (x | ((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & high;
    }
    static std::uint64_t ByteSwapped(std::uint64_t x)
    {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i, x >>= 8)
            r = (r << 8) | (x & 0xFF);
        return r;
    }

    static bool IsSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The bytes of a valid character of two to four bytes at p, whole before
    // end, or 0: only the shortest forms, no surrogates, nothing beyond
    // U+10FFFF.
    static int WholeUtf8(const char* p, const char* end)
    {
        char32_t cp = 0;
        const int more = Utf8Lead(static_cast<unsigned char>(*p), cp);
        if (more == 0 || end - p <= more)
            return 0;
        for (int i = 1; i <= more; ++i)
            if (!Utf8Continue(static_cast<unsigned char>(p[i]), cp))
                return 0;
        return Utf8Complete(cp, more) ? more + 1 : 0;
    }

    // The line breaks in [from, to) of the current piece: counted into
    // m_line, the place after the last one into m_lineStart.
    void CountLines(const char* from, const char* to)
    {
        for (const void* nl; from != to && (nl = std::memchr(from, '\n', static_cast<std::size_t>(to - from)));) {
            from = static_cast<const char*>(nl) + 1;
            ++m_line;
            m_lineStart = m_before + static_cast<std::uint64_t>(from - m_chunkStart);
        }
    }

    bool Refill()
    {
        if (!m_more)
            return false;
        CountLines(m_chunkStart, m_in.m_end);
        m_before += static_cast<std::uint64_t>(m_in.m_end - m_chunkStart);
        m_more = m_in.Fill();
        m_chunkStart = m_more ? m_in.m_pos : nullptr;
        return m_more;
    }
    __attribute__((always_inline)) int Peek()
    {
        if (m_in.m_pos == m_in.m_end)
            return PeekNextPiece();
        return static_cast<unsigned char>(*m_in.m_pos);
    }
    __attribute__((noinline)) int PeekNextPiece() { return Refill() ? static_cast<unsigned char>(*m_in.m_pos) : -1; }
    __attribute__((always_inline)) int Next()
    {
        const int c = Peek();
        if (c >= 0)
            ++m_in.m_pos;
        return c;
    }
    std::uint64_t Offset() const
    {
        return m_before + static_cast<std::uint64_t>(m_chunkStart ? m_in.m_pos - m_chunkStart : 0);
    }

    // A fault between values, where every line break read was space.
    bool Fail(const char* what) { return FailAt(what, false); }
    // A fault inside a text, a word or an escape, found on the byte just
    // read: when that is a line break, it is the fault, not a line.
    bool FailInside(const char* what) { return FailAt(what, true); }
    __attribute__((noinline)) bool FailAt(const char* what, bool inside)
    {
        const std::uint64_t at = Offset();
        const std::uint64_t line = m_line, lineStart = m_lineStart;
        if (m_chunkStart) {
            const char* to = m_in.m_pos;
            if (inside && to != m_chunkStart && to[-1] == '\n')
                --to;
            CountLines(m_chunkStart, to);
        }
        m_handler.ParseError("parse error at line " + std::to_string(m_line) + ", column " +
                             std::to_string(at - m_lineStart + 1) + ": " + what);
        // The lines of the pieces before stay counted for a later message.
        m_line = line;
        m_lineStart = lineStart;
        return false;
    }

    Chunks& m_in;
    Handler& m_handler;
    bool m_more = false;
    const char* m_chunkStart = nullptr;
    std::uint64_t m_before = 0; // bytes of the pieces before the current one
    std::uint64_t m_line = 1;
    std::uint64_t m_lineStart = 0;
    std::string m_text;
};

} // namespace jsonshape
