/*
 * Draws a period's summary as a ruled table over as many pages as it needs, and hands the period's
 * journeys on to the journeys' printout. Each group, and the totals last, passes through one row
 * routine that opens and closes pages as they fill. Page and row counters are the shared state:
 * the row counter places the next row and also tells how far down the frame's lines reach when the
 * page ends. Texts must reach the surface as Windows-1250.
 */
#include "view/summary_print.h"

#include <cstdio>

#include "model/car.h"
#include "model/text.h"
#include "view/print_layout.h"
#include "view/surface.h"

namespace {

using namespace printlayout;

constexpr int kTitleY = 5;
constexpr int kTextGap = 20; // from a column's line to its text
constexpr int kTotalsGap = 4; // the line above the totals, over their texts' top

// The columns: the group, then the ten numbers, each as wide as its
// heading (about 23 units a character of the printer's font).
constexpr int kColumnLines[] = {kLeft, 370, 480, 610, 840, 1080, 1280, 1470, 1680, 1890, 2080};
// Counted from the lines, so it follows them; the texts in Cells and the headers in BeginPage are
// read up to this count and need an entry for each column, in the same order.
constexpr int kColumns = static_cast<int>(sizeof kColumnLines / sizeof kColumnLines[0]);
// What the short headings stand for, at the foot of every page.
constexpr int kLegendY = 3150;
constexpr const char* kLegend =
    "mimo = mimo pracovní dobu; Služ. % = služební km ze všech km; Ze zař. % = služební km ze zařazených km";

// The literals here are UTF-8, while the surface takes Windows-1250 bytes.
std::string Cp(const std::string& utf8)
{
    std::string out;
    TryUtf8ToCp1250(utf8, out);
    return out;
}

const char* KeyHeader(SummaryGrouping by)
{
    switch (by) {
    case SummaryGrouping::Month: return "Měsíc";
    case SummaryGrouping::Driver: return "Řidič";
    case SummaryGrouping::Type: return "Typ cesty";
    case SummaryGrouping::Day: return "Den";
    case SummaryGrouping::Kind: return "Druh jízdy";
    }
    return "";
}

const char* Title(SummaryGrouping by)
{
    switch (by) {
    case SummaryGrouping::Month: return "Přehled cest po měsících";
    case SummaryGrouping::Driver: return "Přehled cest po řidičích";
    case SummaryGrouping::Type: return "Přehled cest podle typu";
    case SummaryGrouping::Day: return "Přehled cest po dnech";
    case SummaryGrouping::Kind: return "Přehled cest podle druhu";
    }
    return "";
}

void Line(IPrintSurface& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

void Cells(IPrintSurface& dc, int y, const std::string& key, const SummaryTotals& t)
{
    const std::string texts[] = {key,
                                 std::to_string(t.journeys),
                                 std::to_string(t.distance),
                                 FormatHours(t.duration),
                                 std::to_string(t.outsideJourneys),
                                 std::to_string(t.outsideDistance),
                                 std::to_string(t.businessDistance),
                                 std::to_string(t.privateDistance),
                                 std::to_string(t.unclassifiedDistance),
                                 Cp(FormatShare(BusinessShare(t))),
                                 Cp(FormatShare(BusinessShareOfClassified(t)))};
    for (int c = 0; c < kColumns; ++c)
        dc.TextOut(kColumnLines[c] + kTextGap, y, texts[c]);
}

// One printing of a summary. Row starts pages on demand, so Print has to begin with StartDoc and
// close the last page itself.
class SummaryPages {
public:
    // The surface, the summary and the plate are held by reference and must outlive the object;
    // the footer is kept as a string of its own because PrintSummary passes a temporary.
    SummaryPages(IPrintSurface& dc, const CSummary& s, const std::string& plate, std::string footer)
        : m_dc(dc), m_s(s), m_plate(plate), m_footer(std::move(footer))
    {
    }

    void Print()
    {
        m_dc.StartDoc(Cp("Přehled cest"));
        for (const SummaryGroup& g : m_s.groups)
            Row(Cp(GroupDisplayKey(m_s.by, g.key)), g.totals, false);
        // Goes through Row even when there are no groups, so a page is open by the time EndPage
        // runs.
        Row(Cp("Celkem"), m_s.total, true);
        EndPage();
        m_dc.EndDoc();
    }

private:
    void BeginPage()
    {
        m_dc.StartPage();
        ++m_page;
        m_rows = 0;
        m_dc.TextOut(kLeft, kTitleY, Cp(Title(m_s.by)));
        // The plate is written without conversion, so it has to come in Windows-1250 already.
        m_dc.TextOut(1000, kTitleY, "Auto: " + m_plate);
        m_dc.TextOut(1300 + kTextGap, kTitleY, Cp("Období: " + PeriodText(m_s.period)));
        const std::string headers[] = {Cp(KeyHeader(m_s.by)), "Cest",        "Km",           Cp("Doba jízdy"),
                                       "Cest mimo",           "Km mimo",     Cp("Služ. km"), "Soukr. km",
                                       Cp("Nezař. km"),       Cp("Služ. %"), Cp("Ze zař. %")};
        for (int c = 0; c < kColumns; ++c)
            m_dc.TextOut(kColumnLines[c] + kTextGap, kHeaderTextY, headers[c]);
        for (int y : {kTop, kHeaderTop, kHeaderBottom})
            Line(m_dc, kLeft, y, kRight, y);
    }

    void EndPage()
    {
        // The bottom of the frame follows the rows drawn: with rows of 50 units, three rows put it
        // 5 + 150 = 155 below kFirstRowY. BeginPage sets m_rows back to 0, so the frame must be
        // drawn before the next page begins.
        const int e = kFirstRowY + 5 + kRowHeight * m_rows;
        // The left edge starts at the top of the title, the column lines only at the headings, so
        // they do not cut through the title.
        for (int x : kColumnLines)
            Line(m_dc, x, x == kLeft ? kTop : kHeaderTop, x, e);
        Line(m_dc, kRight, kTop, kRight, e);
        Line(m_dc, kLeft, e, kRight, e);
        char text[32];
        std::snprintf(text, sizeof text, "Strana: %d", m_page);
        m_dc.TextOut(kPageNumberX, kPageNumberY, text);
        m_dc.TextOut(kLeft, kLegendY, Cp(kLegend));
        if (!m_footer.empty())
            m_dc.TextOut(kFooterX, kFooterY, m_footer);
        m_dc.EndPage();
    }

    // Breaks the page before a row that no longer fits, not after the one that fills it, so no
    // page is left without rows. With 60 rows to a page, 60 groups fill the first page and the
    // totals open the second, where they are the first row and get no line above them.
    void Row(const std::string& key, const SummaryTotals& t, bool totals)
    {
        if (m_page == 0) {
            BeginPage();
        } else if (m_rows == kRowsPerPage) {
            EndPage();
            BeginPage();
        }
        // m_rows still counts only the rows above this one, so the first row of a page lands on
        // kFirstRowY itself.
        const int y = kFirstRowY + kRowHeight * m_rows;
        Cells(m_dc, y, key, t);
        // The totals stand apart from the groups: a line between the rows'
        // texts, drawn after them, so that no text's box covers it.
        if (totals && m_rows > 0)
            Line(m_dc, kLeft, y - kTotalsGap, kRight, y - kTotalsGap);
        ++m_rows;
    }

    IPrintSurface& m_dc;
    const CSummary& m_s;
    const std::string& m_plate;
    std::string m_footer;
    int m_page = 0;
    int m_rows = 0;
};

} // namespace

void PrintSummary(IPrintSurface& dc, const CSummary& summary, const std::string& plate, const std::string& footer)
{
    SummaryPages(dc, summary, plate, Cp(footer)).Print();
}

void PrintPeriodJourneys(const CCar& car, IPrintSurface& dc, const CSummary& summary)
{
    // A negative firstIndex marks a period without journeys; returning here keeps StartDoc from
    // being called.
    if (summary.firstIndex < 0)
        return;
    PrintJourneysWithTotals(car, dc, JourneysInPeriod(car, summary.period), Cp(TotalsLine(summary.total)));
}
