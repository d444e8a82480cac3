#pragma once
#include <optional>

// The values of the print range dialog ("Rozsah tisku").
struct CPrintDlgData {
    bool m_allJourneys = false;    // "Tisknout všechny cesty"
    unsigned m_firstJourney = 0;   // 1 .. 10000 on OK
    unsigned m_lastJourney = 0;    // 1 .. 10000 on OK

    static constexpr unsigned kMinJourney = 1;
    static constexpr unsigned kMaxJourney = 10000;
};

// What the dialog shows when it opens: every time the same, an earlier
// choice is not remembered.
CPrintDlgData DefaultPrintDlgData();

// Journey numbers (from 1) of a print job, both included.
struct PrintRange {
    int first = 0;
    int last = 0;
    friend bool operator==(const PrintRange&, const PrintRange&) = default;
};

// The range that the dialog's answer stands for, given the car's journey
// count: "all" is 1 .. count; otherwise the last number is cut to the count.
// Empty when nothing is to be printed (a range of one journey is printed).
std::optional<PrintRange> ResolvePrintRange(const CPrintDlgData& data, int count);
