#pragma once
#include <string_view>

// Czech alphabetical order of Windows-1250 texts, as a Czech dictionary or
// phone book sorts: a, á, b, c, č, d, ď, e, é, ě, f, g, h, ch, i, í, j, ...,
// r, ř, s, š, t, ť, u, ú, ů, ..., z, ž.  Č, Ř, Š, Ž and the pair "ch" are
// letters of their own; other accents (á, ď, ě, ...) only break ties between
// otherwise equal texts, and then case does (lower before upper).  Blanks
// and punctuation come before digits, digits before letters.  Texts that
// still compare equal are ordered by their bytes, so the order is total.

// Negative, zero or positive as a sorts before, with or after b.
int CompareCzech(std::string_view a, std::string_view b);

inline bool CzechLess(std::string_view a, std::string_view b) { return CompareCzech(a, b) < 0; }
