#include "view/logbook_print.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <vector>

#include "model/car.h"
#include "model/history.h"
#include "model/logbook.h"
#include "model/text.h"
#include "model/timeutil.h"
#include "dialogs/logbook_records.h"
#include "dialogs/logbook_table.h"
#include "view/surface.h"

namespace {

using namespace logbooklayout;

// The columns: left edge and width in characters that fit (about 19 units a
// character of the printer's font).
struct Col {
    const char* header;
    int x;
    int chars;
    bool right; // numbers end at the column's right edge
    int width;
};

constexpr Col kCols[] = {
    {"Číslo", 0, 6, true, 140},           {"Datum", 160, 10, false, 230},
    {"Začátek", 400, 5, false, 160},      {"Konec", 580, 5, false, 130},
    {"Odkud", 730, 18, false, 410},       {"Cíl cesty", 1160, 18, false, 410},
    {"Účel jízdy", 1590, 22, false, 500}, {"Druh", 2110, 6, false, 140},
    {"Km", 2250, 5, true, 110},           {"Tach. před", 2390, 9, true, 200},
    {"Tach. po", 2610, 9, true, 180},     {"Řidič", 2820, 13, false, 290},
    {"Poznámka", 3130, 11, false, 260},
};
constexpr int kColCount = static_cast<int>(sizeof kCols / sizeof kCols[0]);
constexpr int kCharWidth = 23; // a digit of the printer's font

constexpr int kTitleY = 0;
constexpr int kInfoY = 60;
constexpr int kHeaderTop = 125;
constexpr int kFirstRowY = 185;
constexpr int kFootY = kFirstRowY + kRowsPerPage * kRowHeight + 15;
constexpr int kPageBottom = 2280;
// The history's closing date and head digest at the foot of every page, so
// that a printed book can be matched to its file later.
constexpr int kHistoryY = 2300;

// UTF-8 to the surface's Windows-1250; a character it cannot hold becomes '?'.
std::string Out(std::string_view utf8)
{
    std::string out;
    if (TryUtf8ToCp1250(utf8, out))
        return out;
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        std::string one;
        if (TryUtf8ToCp1250(utf8.substr(i, n), one))
            out += one;
        else
            out += '?';
        i += n;
    }
    return out;
}

// A text cut to the characters that fit, with "…" shown as "..." when cut.
std::string Fit(std::string_view utf8, int chars)
{
    std::string t = Out(utf8);
    for (char& c : t)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    if (static_cast<int>(t.size()) <= chars)
        return t;
    return t.substr(0, static_cast<std::size_t>(std::max(0, chars - 2))) + "..";
}

// A text in lines of at most chars characters: broken between words (a
// word longer than a line is broken within), its own line breaks kept, so
// that nothing of it is cut.  Windows-1250 lines.
std::vector<std::string> Wrap(std::string_view utf8, int chars)
{
    const std::string t = Out(utf8);
    std::vector<std::string> lines;
    const std::size_t width = static_cast<std::size_t>(std::max(1, chars));
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t end = t.find('\n', start);
        if (end == std::string::npos)
            end = t.size();
        std::string para = t.substr(start, end - start);
        for (char& c : para)
            if (c == '\r' || c == '\t')
                c = ' ';
        while (para.size() > width) {
            std::size_t cut = para.rfind(' ', width);
            if (cut == std::string::npos || cut == 0)
                cut = width; // a word longer than the line
            lines.push_back(para.substr(0, cut));
            para.erase(0, cut);
            while (!para.empty() && para.front() == ' ')
                para.erase(0, 1);
        }
        if (!para.empty() || lines.empty() || end < t.size())
            lines.push_back(para);
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The kind as the printed column shows it.
std::string KindShort(JourneyKind kind)
{
    return kind == JourneyKind::Business ? Out("služ.") : kind == JourneyKind::Private ? Out("soukr.") : std::string();
}

constexpr const char* kKindLegend = "Druh: služ. = služební jízda, soukr. = soukromá, prázdný = nezařazená";
// A row's further lines, under its first.
constexpr int kLinePitch = 42;

void Cell(IPrintSurface& dc, int col, int y, const std::string& text1250)
{
    const Col& c = kCols[col];
    int x = c.x;
    if (c.right)
        x = c.x + c.width - static_cast<int>(text1250.size()) * kCharWidth;
    dc.TextOut(x, y, text1250);
}

std::string Num(std::int64_t v) { return std::to_string(v); }

struct KindKm {
    std::int64_t business = 0, privateKm = 0, unclassified = 0;
    void Add(JourneyKind k, std::int64_t km)
    {
        (k == JourneyKind::Business ? business : k == JourneyKind::Private ? privateKm : unclassified) += km;
    }
};

std::string KmLine(const char* label, const KindKm& k)
{
    return Out(std::string(label) + ": služební " + Num(k.business) + " km, soukromé " + Num(k.privateKm) +
               " km, nezařazené " + Num(k.unclassified) + " km, celkem " +
               Num(k.business + k.privateKm + k.unclassified) + " km");
}

class CLogbookPrinter {
public:
    CLogbookPrinter(IPrintSurface& dc, const CCar& car, const SummaryPeriod& period, int pages)
        : m_dc(dc), m_car(car), m_period(period), m_pages(pages)
    {
    }

    void Run();
    int Pages() const { return m_page; }

private:
    void NewPage(bool withTable);
    void EndPage();
    void HeaderRow();
    void PageFoot(int y);
    // The y of the next free line after the table, a new page when it is full.
    int Line(int lines = 1);
    // Whether so many lines still fit on the page; a new page unless they do.
    bool Fits(int lines) const;
    void KeepOnPage(int lines);

    IPrintSurface& m_dc;
    const CCar& m_car;
    const SummaryPeriod& m_period;
    int m_pages = 0; // of the whole printout, 0 while they are counted
    int m_page = 0;
    int m_y = 0;
    KindKm m_pageKm;
    bool m_pageOpen = false;
    std::string m_history = Out(HistoryFooter(m_car)); // empty without a history
};

void CLogbookPrinter::EndPage()
{
    if (!m_history.empty())
        m_dc.TextOut(0, kHistoryY, m_history);
    m_dc.EndPage();
}

void CLogbookPrinter::NewPage(bool withTable)
{
    if (m_pageOpen)
        EndPage();
    m_dc.StartPage();
    m_pageOpen = true;
    ++m_page;
    m_dc.SetTextColor({0, 0, 0});
    m_dc.SetBkColor({255, 255, 255});
    m_dc.TextOut(0, kTitleY, Out("Kniha jízd"));
    const std::string page = "Strana " + Num(m_page) + (m_pages > 0 ? " z " + Num(m_pages) : std::string());
    m_dc.TextOut(kWidth - static_cast<int>(page.size()) * kCharWidth, kTitleY, Out(page));
    m_dc.TextOut(700, kTitleY, Out(kKindLegend));
    std::string info = "SPZ: " + Cp1250ToUtf8(m_car.m_plate);
    if (!m_car.m_make.empty())
        info += "    Značka a model: " + m_car.m_make;
    info += "    Období: " + PeriodText(m_period);
    m_dc.TextOut(0, kInfoY, Fit(info, 170));
    if (withTable)
        HeaderRow();
    m_y = withTable ? kFirstRowY : kHeaderTop;
}

void CLogbookPrinter::HeaderRow()
{
    m_dc.FillRect(0, kHeaderTop, kWidth, kFirstRowY - 5, {225, 225, 225});
    m_dc.SetBkColor({225, 225, 225});
    for (int c = 0; c < kColCount; ++c)
        m_dc.TextOut(kCols[c].x, kHeaderTop + 8, Out(kCols[c].header));
    m_dc.SetBkColor({255, 255, 255});
    m_dc.MoveTo(0, kFirstRowY - 5);
    m_dc.LineTo(kWidth, kFirstRowY - 5);
}

void CLogbookPrinter::PageFoot(int y)
{
    m_dc.MoveTo(0, y - 10);
    m_dc.LineTo(kWidth, y - 10);
    m_dc.TextOut(0, y, KmLine("Součet strany", m_pageKm));
    m_pageKm = {};
}

bool CLogbookPrinter::Fits(int lines) const
{
    return m_y + lines * kRowHeight <= kPageBottom;
}

void CLogbookPrinter::KeepOnPage(int lines)
{
    if (!Fits(lines))
        NewPage(false);
}

int CLogbookPrinter::Line(int lines)
{
    KeepOnPage(lines);
    const int y = m_y;
    m_y += lines * kRowHeight;
    return y;
}

void CLogbookPrinter::Run()
{
    const std::vector<int> rows = JourneysInPeriod(m_car, m_period);
    const COdometerTable odometer(m_car);
    m_dc.StartDoc(Out("Kniha jízd"));
    NewPage(true);
    KindKm total;
    // The rows' room on a page; a row grows by the lines of its longest text.
    constexpr int kRowsBottom = kFirstRowY + kRowsPerPage * kRowHeight;
    int rowY = kFirstRowY;
    bool any = false; // a row on this page
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int index = rows[r];
        const CJourney& j = *m_car.m_journeys.GetAt(index);
        const CJourneyDetails& d = j.m_details.Get();
        const CTime start = StartInstant(j.m_start);
        auto km = [](std::optional<std::uint64_t> v) { return v ? std::to_string(*v) : std::string(); };
        const COrigin origin = EffectiveOrigin(m_car, index);
        const std::vector<std::string> cells[kColCount] = {
            {Num(index + 1)},
            {start.Format("%d.%m.%Y")},
            {start.Format("%H:%M")},
            {start.AddMinutes(j.m_duration).Format("%H:%M")},
            Wrap(origin.m_text, kCols[4].chars),
            Wrap(Cp1250ToUtf8(j.m_destination), kCols[5].chars),
            Wrap(d.Purpose(), kCols[6].chars),
            {KindShort(d.Kind())},
            {Num(j.m_distance)},
            {km(odometer.AtStart(index))},
            {km(odometer.AtEnd(index))},
            Wrap(Cp1250ToUtf8(j.m_driver), kCols[11].chars),
            Wrap(d.Note(), kCols[12].chars),
        };
        std::size_t lines = 1;
        for (const auto& c : cells)
            lines = std::max(lines, c.size());
        const int height = kRowHeight + static_cast<int>(lines - 1) * kLinePitch;
        // A row starts on a new page when it does not fit (one taller than a
        // page goes on over the next pages, line by line).
        if (any && rowY + height > kRowsBottom) {
            PageFoot(kFootY);
            NewPage(true);
            rowY = kFirstRowY;
            any = false;
        }
        for (std::size_t line = 0; line < lines; ++line) {
            if (line > 0 && rowY + 5 + static_cast<int>(line + 1) * kLinePitch > kRowsBottom) {
                PageFoot(kFootY);
                NewPage(true);
                rowY = kFirstRowY - static_cast<int>(line) * kLinePitch;
            }
            for (int c = 0; c < kColCount; ++c)
                if (line < cells[c].size())
                    Cell(m_dc, c, rowY + 5 + static_cast<int>(line) * kLinePitch, cells[c][line]);
        }
        rowY += height;
        m_dc.MoveTo(0, rowY);
        m_dc.LineTo(kWidth, rowY);
        m_pageKm.Add(d.Kind(), j.m_distance);
        total.Add(d.Kind(), j.m_distance);
        any = true;
    }
    // The last page's foot right under its last row, the totals after it.
    m_y = rowY + 10;
    if (!rows.empty()) {
        PageFoot(m_y);
        m_y += kRowHeight;
    }
    m_y += 30;

    // The period's totals.
    const std::int64_t all = total.business + total.privateKm + total.unclassified;
    SummaryTotals t;
    t.distance = all;
    t.businessDistance = total.business;
    t.privateDistance = total.privateKm;
    t.unclassifiedDistance = total.unclassified;
    m_dc.TextOut(0, Line(), KmLine("Celkem za období", total));
    m_dc.TextOut(0, Line(), Out(ShareLine(t)));
    std::string odo = "Stav tachometru na začátku období: ";
    // Without journeys of its own (or after the last of them) the period's
    // bounds take the odometer of that moment: the readings and the journeys
    // before count as they do for a journey.
    auto first = rows.empty() ? std::nullopt : odometer.AtStart(rows.front());
    auto last = rows.empty() ? std::nullopt : odometer.AtEnd(rows.back());
    // A period whose start lies after its end has no days, nor an odometer.
    const bool days = !m_period.HasNoDays();
    std::int32_t moment = 0;
    if (days && !first && m_period.from &&
        StartFromLocal(m_period.from->year, m_period.from->month, m_period.from->day, 0, 0, moment))
        first = OdometerAt(m_car, moment);
    if (days && !last) {
        if (!m_period.to)
            last = OdometerAt(m_car, std::numeric_limits<std::int32_t>::max());
        else if (StartFromLocal(m_period.to->year, m_period.to->month, m_period.to->day, 23, 59, moment))
            last = OdometerAt(m_car, moment + 1); // the first minute of the next day
    }
    odo += first ? Num(static_cast<std::int64_t>(*first)) + " km" : std::string("neznámý");
    odo += ", na konci období: ";
    odo += last ? Num(static_cast<std::int64_t>(*last)) + " km" : std::string("neznámý");
    m_dc.TextOut(0, Line(), Out(odo));
    // Readings of the period that do not fit the km driven are named.
    for (const CReadingMisfit& m : MisfitReadings(m_car)) {
        const CTime t = StartInstant(m_car.m_odometer[m.index].m_at);
        const int key = t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
        if ((m_period.from && key < m_period.from->Key()) || (m_period.to && key > m_period.to->Key()))
            continue;
        for (const std::string& line : Wrap("Pozor: " + m.reason, 140))
            m_dc.TextOut(0, Line(), line);
    }

    // The period's refuelling, the consumption counted over the whole car.
    const CConsumptionFigures consumption(m_car);
    Line();
    // The heading, the columns' names and the first line under them stay on
    // one page; a page that goes on with the refuelling names the columns again.
    KeepOnPage(3);
    m_dc.TextOut(0, Line(), Out("Tankování v období"));
    const int cx[] = {0, 420, 700, 1050, 1300, 2000, 2300};
    const char* heads[] = {"Datum a čas", "Litrů", "Cena Kč s DPH", "Plná nádrž", "Místo", "Spotřeba l/100 km"};
    auto columnNames = [&] {
        const int y = Line();
        for (int i = 0; i < 6; ++i)
            m_dc.TextOut(i == 5 ? cx[6] : cx[i], y, Out(heads[i]));
    };
    columnNames();
    CSaturatingSum litres, price;
    int count = 0;
    auto inPeriod = [this](std::size_t i) { return InPeriod(m_period, m_car.m_refuels[i].m_at); };
    for (std::size_t i = 0; i < m_car.m_refuels.size(); ++i) {
        const CRefuel& f = m_car.m_refuels[i];
        if (!inPeriod(i))
            continue;
        ++count;
        litres.Add(f.m_millilitres);
        price.Add(f.m_price);
        const auto use = consumption.At(i);
        if (!Fits(1)) {
            NewPage(false);
            columnNames();
        }
        const int y = Line();
        m_dc.TextOut(cx[0], y, StartInstant(f.m_at).Format("%d.%m.%Y %H:%M"));
        m_dc.TextOut(cx[1], y, FormatLitres(f.m_millilitres));
        m_dc.TextOut(cx[2], y, Out(FormatPrice(f.m_price)));
        m_dc.TextOut(cx[3], y, Out(f.m_fullTank ? "ano" : "ne"));
        m_dc.TextOut(cx[4], y, Fit(f.m_place, 34));
        m_dc.TextOut(cx[6], y, use ? FormatDecimal(*use) : std::string());
    }
    if (count == 0) {
        m_dc.TextOut(0, Line(), Out("V období nebylo zaznamenáno žádné tankování."));
    } else {
        std::string sum = std::string("Celkem: ") + (litres.saturated ? "více než " : "") + FormatLitres(litres.value) +
                          " l za " + (price.saturated ? "více než " : "") + FormatPrice(price.value) + " Kč";
        if (const auto average = consumption.Average(inPeriod))
            sum += ", průměrná spotřeba " + FormatDecimal(*average) + " l/100 km";
        m_dc.TextOut(0, Line(), Out(sum));
    }

    // The signature.
    Line(2);
    const int y = Line(2);
    m_dc.TextOut(0, y, Out("Datum: ...................."));
    m_dc.TextOut(1500, y, Out("Podpis řidiče nebo odpovědné osoby: ......................................"));
    EndPage();
    m_dc.EndDoc();
}

} // namespace

void PrintLogbook(IPrintSurface& dc, const CCar& car, const SummaryPeriod& period)
{
    // The pages counted first, so that each says "Strana 1 z 12".
    CNullSurface count;
    CLogbookPrinter counting(count, car, period, 0);
    counting.Run();
    CLogbookPrinter(dc, car, period, counting.Pages()).Run();
}

