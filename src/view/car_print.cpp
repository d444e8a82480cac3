// The printout of a range of journeys: a table of 60 journeys per page in
// printer device units, headed by the licence plate, pages numbered from 1.
#include <cstdio>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/text.h"
#include "view/print_layout.h"
#include "view/surface.h"
#include "view/summary_print.h"

namespace {

using namespace printlayout;

constexpr int kPlateX = 1000, kPlateY = 5;

// Column text positions and the lines between the columns.
constexpr int kNumberX = 1, kNumberHeaderX = 5;
constexpr int kDestinationX = 195;
constexpr int kDriverX = 930;
constexpr int kDistanceX = 1530;
constexpr int kStartX = 1690;
constexpr int kDurationX = 2130;
constexpr int kInnerLines[] = {175, 910, 1510, 1670, 2100};

// The headers, in the code page of the model.
struct Headers {
    std::string number = Utf8ToCp1250("Číslo");
    std::string destination = Utf8ToCp1250("Cíl cesty");
    std::string driver = Utf8ToCp1250("Řidič");
    std::string distance = "Km";
    std::string start = Utf8ToCp1250("Čas vyjetí");
    std::string duration = "Doba";
};

const Headers& GetHeaders()
{
    static const Headers h;
    return h;
}

void Line(IPrintSurface& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

void BeginPage(IPrintSurface& dc, const std::string& plate)
{
    dc.StartPage();
    const Headers& h = GetHeaders();
    dc.TextOut(kNumberHeaderX, kHeaderTextY, h.number);
    dc.TextOut(kDestinationX, kHeaderTextY, h.destination);
    dc.TextOut(kDriverX, kHeaderTextY, h.driver);
    dc.TextOut(kDistanceX, kHeaderTextY, h.distance);
    dc.TextOut(kStartX, kHeaderTextY, h.start);
    dc.TextOut(kDurationX, kHeaderTextY, h.duration);
    dc.TextOut(kPlateX, kPlateY, "Auto: " + plate);
    for (int y : {kTop, kHeaderTop, kHeaderBottom})
        Line(dc, kLeft, y, kRight, y);
}

// The grid of a page with the given number of rows, a line of text under
// the last row if there is one, the page's number, its end.
void EndPage(IPrintSurface& dc, int rows, int pageNumber, const std::string& under = std::string())
{
    const int e = kFirstRowY + 5 + kRowHeight * rows;
    if (!under.empty())
        dc.TextOut(kNumberX, e + 15, under);
    Line(dc, kLeft, kTop, kLeft, e);
    Line(dc, kRight, kTop, kRight, e);
    for (int x : kInnerLines)
        Line(dc, x, kHeaderTop, x, e);
    Line(dc, kLeft, e, kRight, e);
    char text[32];
    std::snprintf(text, sizeof text, "Strana: %d", pageNumber);
    dc.TextOut(kPageNumberX, kPageNumberY, text);
    dc.EndPage();
}

void PrintRow(IPrintSurface& dc, const CJourney& j, int number, int y, const CTime& base)
{
    char text[32];
    switch (j.m_type) {
    case 'B': dc.TextOut(kNumberX, y, "BREAK"); break;
    case 'P': dc.TextOut(kNumberX, y, "PAUSE"); break;
    case 'S': dc.TextOut(kNumberX, y, "BLOCK"); break;
    default:
        std::snprintf(text, sizeof text, "%5d", number);
        dc.TextOut(kNumberX, y, text);
        break;
    }
    dc.TextOut(kDestinationX, y, j.m_destination);
    dc.TextOut(kDriverX, y, j.m_driver);
    const bool blocked = j.m_type == 'S';
    if (!blocked) {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(j.m_distance));
        dc.TextOut(kDistanceX, y, text);
    }
    dc.TextOut(kStartX, y, base.AddMinutes(j.m_start).Format("%H:%M %d.%m.%y"));
    if (!blocked) {
        // Up to "999:59" as the list has it; a longer time smaller, within
        // the page's right line.
        const std::string duration = FormatDuration(j.m_duration);
        if (duration.size() <= 6)
            dc.TextOut(kDurationX, y, duration);
        else
            dc.TextOutWithin(kDurationX, y, kRight - 10, duration);
    }
}

// The journeys that next() hands out, each with its list index, onto pages
// of 60; the text under (if any) follows the last row.  next(index) gives
// the next journey and its index, or nullptr at the end.
template <class Next>
void PrintRows(const CCar& car, IPrintSurface& dc, Next next, const std::string& under)
{
    int index = -1;
    const CJourney* j = next(index);
    // A job is begun only when there is something to put on its pages: an
    // empty range gives no job at all rather than a page without a start.
    if (!j)
        return;
    const CTime base = BaseInstant();
    dc.StartDoc("Tisk cest");
    long long printed = 0;
    int row = 0;
    for (; j != nullptr; j = next(index)) {
        if (printed > 0 && printed % kRowsPerPage == 0)
            EndPage(dc, row, static_cast<int>(printed / kRowsPerPage));
        if (printed % kRowsPerPage == 0) {
            BeginPage(dc, car.m_plate);
            row = 0;
        }
        PrintRow(dc, *j, index + 1, kFirstRowY + kRowHeight * row, base);
        ++printed;
        ++row;
    }
    const int pages = static_cast<int>(printed / kRowsPerPage + (printed % kRowsPerPage ? 1 : 0));
    EndPage(dc, row, pages, under);
    dc.EndDoc();
}

// Journeys first .. last (numbers from 1).
void PrintJourneys(const CCar& car, IPrintSurface& dc, int first, int last, const std::string& under)
{
    if (first < 1 || first > last)
        return;
    const long long wanted = static_cast<long long>(last) - first + 1;
    long long handed = 0;
    PrintRows(
        car, dc,
        [&](int& index) -> const CJourney* {
            if (handed >= wanted)
                return nullptr;
            index = handed == 0 ? first - 1 : index + 1;
            const CJourney* j = car.m_journeys.GetAt(index);
            if (j)
                ++handed;
            return j;
        },
        under);
}

} // namespace

void CCar::Print(IPrintSurface& dc, int first, int last)
{
    PrintJourneys(*this, dc, first, last, std::string());
}

void PrintJourneysWithTotals(const CCar& car, IPrintSurface& dc, const std::vector<int>& indices,
                             const std::string& totals)
{
    std::size_t at = 0;
    PrintRows(
        car, dc,
        [&](int& index) -> const CJourney* {
            while (at < indices.size()) {
                index = indices[at++];
                if (const CJourney* j = car.m_journeys.GetAt(index))
                    return j;
            }
            return nullptr;
        },
        totals);
}
