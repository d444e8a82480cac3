#pragma once
#include <cstdint>
#include <string>

// Czech nouns (and the verbs and adjectives that go with them) agree with a
// count: 1 cesta, 2 až 4 cesty, 0 a 5 a více cest ("přišla 1 cesta",
// "přišly 3 cesty", "přišlo 12 cest"; "4 bajty", "240 bajtů").  Every text
// that puts a number before a word takes the word's form from here.

// The form for n: one for 1 (and -1), few for 2 to 4 (and -2 to -4), many
// for every other count.
inline const char* CzechForm(std::int64_t n, const char* one, const char* few, const char* many)
{
    const std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (a == 1)
        return one;
    if (a >= 2 && a <= 4)
        return few;
    return many;
}

// The digits of n, thousands set apart by a space as Czech writes them
// ("63 249", "1 200", "960").
inline std::string CzechNumber(std::int64_t n)
{
    const std::string digits = std::to_string(n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

// The number and the word that agrees with it: CzechCount(4, "bajt",
// "bajty", "bajtů") is "4 bajty", CzechCount(1200, "cesta", "cesty", "cest")
// "1 200 cest".  The texts are UTF-8.
inline std::string CzechCount(std::int64_t n, const char* one, const char* few, const char* many)
{
    return CzechNumber(n) + ' ' + CzechForm(n, one, few, many);
}
