#include <cstdio>
#include <string>

#include "model/car.h"
#include "model/working_time.h"
#include "view/list_layout.h"
#include "view/surface.h"

namespace {

// The journey number right-aligned in five places ("%5d").
std::string FormatNumber(int number)
{
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%5d", number);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The text colour of a row, set step by step as the working-time rule
// decides: outside the working time, inside it, then the weekend days that
// are not working days, which win over the hour.
void SetRowTextColour(IDrawSurface& dc, const WorkingTime& work, const CTime& start)
{
    using namespace listlayout;
    dc.SetTextColor(kOutsideWorkText);
    if (work.WithinHours(start.GetHour() * 60 + start.GetMinute()))
        dc.SetTextColor(kHeaderText);
    const int weekday = start.GetDayOfWeek();
    if (work.SaturdayOff(weekday))
        dc.SetTextColor(kSaturdayText);
    if (work.SundayOff(weekday))
        dc.SetTextColor(kSundayText);
}

bool BandColour(unsigned char type, Rgb& colour)
{
    using namespace listlayout;
    switch (type) {
    case 'B': colour = kBandInterrupted; return true;
    case 'P': colour = kBandPause; return true;
    case 'S': colour = kBandBlocked; return true;
    default: return false;
    }
}

// A band behind a whole row, from the left edge of the texts to the right
// border; the row's texts are then written on the same colour.
void DrawBand(IDrawSurface& dc, int y, Rgb colour)
{
    using namespace listlayout;
    dc.SetBkColor(colour);
    dc.FillRect(kBandLeft, y, kRightBorder, y + kRowHeight, colour);
}

} // namespace

int CCar::Draw(IDrawSurface& dc)
{
    using namespace listlayout;

    const CTime base = BaseInstant();
    m_count = m_journeys.GetCount();
    const WorkingTime work = WorkingTime::Of(*this);

    dc.SetTextColor(kHeaderText);
    for (const Column& c : kColumns)
        dc.TextOut(c.textX, kHeaderY, c.header);

    int n = 0;
    for (int index = m_first; n < kPageSize; ++index, ++n) {
        const CJourney* j = m_journeys.GetAt(index);
        if (!j)
            break;
        const int y = RowTop(n);
        const CTime start = base.AddMinutes(j->m_start);

        dc.SetBkColor(kRowBackground);
        SetRowTextColour(dc, work, start);

        Rgb band;
        if (BandColour(j->m_type, band))
            DrawBand(dc, y, band);
        if (m_selected == n)
            DrawBand(dc, y, kBandSelected);

        const bool blocked = j->m_type == 'S';
        dc.TextOut(kColumns[0].textX, y, FormatNumber(index + 1));
        dc.TextOut(kColumns[1].textX, y, j->m_destination);
        dc.TextOut(kColumns[2].textX, y, j->m_driver);
        if (!blocked)
            dc.TextOut(kColumns[3].textX, y, std::to_string(j->m_distance));
        dc.TextOut(kColumns[4].textX, y, start.Format("%H:%M  %d.%m.%Y"));
        if (!blocked) {
            // The column holds up to "999:59"; a longer time is written
            // smaller, within the right border.
            const std::string duration = FormatDuration(j->m_duration);
            if (duration.size() <= kDurationFits)
                dc.TextOut(kColumns[5].textX, y, duration);
            else
                dc.TextOutWithin(kColumns[5].textX, y, kRightBorder - 1, duration);
        }
    }

    const int h = kRowHeight * n + 35;
    dc.MoveTo(1, 1);
    dc.LineTo(696, 1);
    dc.MoveTo(1, 25);
    dc.LineTo(695, 25);
    for (const Column& c : kColumns) {
        dc.MoveTo(c.lineX, 1);
        dc.LineTo(c.lineX, h);
    }
    dc.MoveTo(kRightBorder, 1);
    dc.LineTo(kRightBorder, h);
    dc.MoveTo(1, h);
    dc.LineTo(696, h);
    return kRowHeight * n + 37;
}

void CCar::HitTest(int /*x*/, int y, int /*sx*/, int sy)
{
    using namespace listlayout;
    const long long d = static_cast<long long>(y) + sy;
    if (d <= kFirstRowY) {
        m_selected = -1;
        return;
    }
    const long long row = (d - kFirstRowY) / kRowHeight;
    const long long remaining = static_cast<long long>(m_journeys.GetCount()) - m_first;
    m_selected = (row < kPageSize && row < remaining) ? static_cast<int>(row) : -1;
}
