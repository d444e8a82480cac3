/*
 * Orders two Windows-1250 texts by Czech rules and gives -1, 0 or 1. Each text is first turned
 * into a row of weights, looked up by byte in a table built once, with "ch" folded into a single
 * weight. The two rows are then compared in full up to three times: by letter, then by accent,
 * then by case, a later pass counting only when the earlier ones tie. Raw bytes settle what is
 * still equal, so 0 means identical texts. Nothing but the constant table is kept between calls.
 */
#include "model/czech_collate.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// One collation element: the letter (primary), its accent (secondary) and
// its case (tertiary).
struct Weight {
    std::uint16_t primary = 0;
    std::uint8_t accent = 0;
    std::uint8_t upper = 0;
};

// Accents, as far as Windows-1250 has them; their order only breaks ties.
enum Accent : std::uint8_t {
    // kNone has to stay 0: plain letters, digits and symbols never set an accent and rely on the
    // zero default of Weight.
    kNone, kAcute, kCaron, kRing, kDiaeresis, kCircumflex, kBreve, kOgonek, kCedilla, kDoubleAcute, kStroke, kDot
};

// Letters run from 1000 (a) to 1051 (ž), above the digits at 900 to 909 and the symbols at 256 or
// less, so the three groups never mix.
constexpr std::uint16_t kLetterBase = 1000;

// The letters a..z at every other step, so that č, ch, ř, š and ž find
// their own place right after c, h, r, s and z.
constexpr std::uint16_t Letter(char lower) { return static_cast<std::uint16_t>(kLetterBase + 2 * (lower - 'a')); }
// With c at 1004 and d at 1006, č takes the free 1005; likewise ch takes 1015, between h (1014)
// and i (1016).
constexpr std::uint16_t kCzechC = Letter('c') + 1;
constexpr std::uint16_t kCzechCh = Letter('h') + 1;
constexpr std::uint16_t kCzechR = Letter('r') + 1;
constexpr std::uint16_t kCzechS = Letter('s') + 1;
constexpr std::uint16_t kCzechZ = Letter('z') + 1;

// One table row to be replaced. Letters with a primary of their own, such as č, carry kNone, since
// the primary alone sets them apart; á shares the primary of a and differs only by accent.
struct Extra {
    unsigned char byte;
    std::uint16_t primary;
    Accent accent;
    bool upper;
};

// The letters of Windows-1250 above 0x7F.
constexpr Extra kExtras[] = {
    {0x8A, kCzechS, kNone, true},       {0x8C, Letter('s'), kAcute, true},   {0x8D, Letter('t'), kCaron, true},
    {0x8E, kCzechZ, kNone, true},       {0x8F, Letter('z'), kAcute, true},   {0x9A, kCzechS, kNone, false},
    {0x9C, Letter('s'), kAcute, false}, {0x9D, Letter('t'), kCaron, false},  {0x9E, kCzechZ, kNone, false},
    {0x9F, Letter('z'), kAcute, false}, {0xA3, Letter('l'), kStroke, true},  {0xA5, Letter('a'), kOgonek, true},
    {0xAA, Letter('s'), kCedilla, true}, {0xAF, Letter('z'), kDot, true},    {0xB3, Letter('l'), kStroke, false},
    {0xB9, Letter('a'), kOgonek, false}, {0xBA, Letter('s'), kCedilla, false}, {0xBC, Letter('l'), kCaron, true},
    {0xBE, Letter('l'), kCaron, false}, {0xBF, Letter('z'), kDot, false},    {0xC0, Letter('r'), kAcute, true},
    {0xC1, Letter('a'), kAcute, true},  {0xC2, Letter('a'), kCircumflex, true}, {0xC3, Letter('a'), kBreve, true},
    {0xC4, Letter('a'), kDiaeresis, true}, {0xC5, Letter('l'), kAcute, true}, {0xC6, Letter('c'), kAcute, true},
    {0xC7, Letter('c'), kCedilla, true}, {0xC8, kCzechC, kNone, true},      {0xC9, Letter('e'), kAcute, true},
    {0xCA, Letter('e'), kOgonek, true}, {0xCB, Letter('e'), kDiaeresis, true}, {0xCC, Letter('e'), kCaron, true},
    {0xCD, Letter('i'), kAcute, true},  {0xCE, Letter('i'), kCircumflex, true}, {0xCF, Letter('d'), kCaron, true},
    {0xD0, Letter('d'), kStroke, true}, {0xD1, Letter('n'), kAcute, true},   {0xD2, Letter('n'), kCaron, true},
    {0xD3, Letter('o'), kAcute, true},  {0xD4, Letter('o'), kCircumflex, true}, {0xD5, Letter('o'), kDoubleAcute, true},
    {0xD6, Letter('o'), kDiaeresis, true}, {0xD8, kCzechR, kNone, true},    {0xD9, Letter('u'), kRing, true},
    {0xDA, Letter('u'), kAcute, true},  {0xDB, Letter('u'), kDoubleAcute, true}, {0xDC, Letter('u'), kDiaeresis, true},
    {0xDD, Letter('y'), kAcute, true},  {0xDE, Letter('t'), kCedilla, true}, {0xDF, Letter('s'), kStroke, false},
    {0xE0, Letter('r'), kAcute, false}, {0xE1, Letter('a'), kAcute, false},  {0xE2, Letter('a'), kCircumflex, false},
    {0xE3, Letter('a'), kBreve, false}, {0xE4, Letter('a'), kDiaeresis, false}, {0xE5, Letter('l'), kAcute, false},
    {0xE6, Letter('c'), kAcute, false}, {0xE7, Letter('c'), kCedilla, false}, {0xE8, kCzechC, kNone, false},
    {0xE9, Letter('e'), kAcute, false}, {0xEA, Letter('e'), kOgonek, false}, {0xEB, Letter('e'), kDiaeresis, false},
    {0xEC, Letter('e'), kCaron, false}, {0xED, Letter('i'), kAcute, false},  {0xEE, Letter('i'), kCircumflex, false},
    {0xEF, Letter('d'), kCaron, false}, {0xF0, Letter('d'), kStroke, false}, {0xF1, Letter('n'), kAcute, false},
    {0xF2, Letter('n'), kCaron, false}, {0xF3, Letter('o'), kAcute, false},  {0xF4, Letter('o'), kCircumflex, false},
    {0xF5, Letter('o'), kDoubleAcute, false}, {0xF6, Letter('o'), kDiaeresis, false}, {0xF8, kCzechR, kNone, false},
    {0xF9, Letter('u'), kRing, false},  {0xFA, Letter('u'), kAcute, false},  {0xFB, Letter('u'), kDoubleAcute, false},
    {0xFC, Letter('u'), kDiaeresis, false}, {0xFD, Letter('y'), kAcute, false}, {0xFE, Letter('t'), kCedilla, false},
};

std::array<Weight, 256> MakeTable()
{
    std::array<Weight, 256> t{};
    for (int b = 0; b < 256; ++b) {
        Weight& w = t[static_cast<std::size_t>(b)];
        if (b >= 'a' && b <= 'z') {
            w.primary = Letter(static_cast<char>(b));
        } else if (b >= 'A' && b <= 'Z') {
            w.primary = Letter(static_cast<char>(b - 'A' + 'a'));
            w.upper = 1;
        } else if (b >= '0' && b <= '9') {
            w.primary = static_cast<std::uint16_t>(900 + (b - '0'));
        } else {
            // Blanks, punctuation, symbols and control bytes, in byte order.
            w.primary = static_cast<std::uint16_t>(1 + b);
        }
    }
    // Must follow the loop, which gave these bytes symbol weights: 0xE8 (č) goes from 233 to 1005.
    // Bytes above 0x7F that are not listed stay symbols.
    for (const Extra& e : kExtras)
        t[e.byte] = Weight{e.primary, e.accent, static_cast<std::uint8_t>(e.upper ? 1 : 0)};
    return t;
}

const std::array<Weight, 256>& Table()
{
    // Built at the first call and only read afterwards; the language makes this initialization
    // happen once even with several threads.
    static const std::array<Weight, 256> table = MakeTable();
    return table;
}

bool IsH(unsigned char c) { return c == 'h' || c == 'H'; }
bool IsC(unsigned char c) { return c == 'c' || c == 'C'; }

// The result may be shorter than the text: "chata" gives four elements.
std::vector<Weight> Elements(std::string_view s)
{
    const auto& table = Table();
    std::vector<Weight> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length check keeps a final c from looking past the end. In "cch" the first c stands
        // alone and the next two bytes join.
        if (IsC(c) && i + 1 < s.size() && IsH(static_cast<unsigned char>(s[i + 1]))) {
            // "ch" is one letter, after h; its case is that of the c.
            out.push_back(Weight{kCzechCh, kNone, table[c].upper});
            ++i;
            continue;
        }
        out.push_back(table[c]);
    }
    return out;
}

template <typename Field>
int CompareLevel(const std::vector<Weight>& a, const std::vector<Weight>& b, Field field)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int x = field(a[i]), y = field(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal as far as the shorter one goes: the shorter comes first. This can only happen on the
    // primary pass, as a tie there already means equal lengths.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

} // namespace

int CompareCzech(std::string_view a, std::string_view b)
{
    const std::vector<Weight> ea = Elements(a), eb = Elements(b);
    if (int r = CompareLevel(ea, eb, [](const Weight& w) { return static_cast<int>(w.primary); }))
        return r;
    // Accents along the whole text outweigh case: "Rada" comes before "ráda", although its first
    // letter is upper case.
    if (int r = CompareLevel(ea, eb, [](const Weight& w) { return static_cast<int>(w.accent); }))
        return r;
    if (int r = CompareLevel(ea, eb, [](const Weight& w) { return static_cast<int>(w.upper); }))
        return r;
    // Reached with different texts by "cH" and "ch", for example, whose element takes its case
    // from the c alone; the byte order puts "cH" first.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}
