#include "model/car.h"

#include "model/trace.h"

CCar::CCar()
    : m_plate("ABC1234"),
      m_workFrom(2000, 1, 1, 8, 0, 0),
      m_workTo(2000, 1, 1, 15, 30, 0)
{
    Recount();
}

void CCar::InsertSorted(std::unique_ptr<CJourney> journey)
{
    m_selected = -1;
    Trace("VKLADAM DO SEZNAMU");
    if (m_filing)
        m_filing->Filed(*journey);
    if (m_journeys.IsEmpty()) {
        m_journeys.AddHead(std::move(journey));
        return;
    }
    int pos;
    if (m_journeys.IsSorted()) {
        // In start order: the place after the last journey that starts no
        // later than this one, found by halving.
        pos = m_journeys.UpperBound(journey->m_start) - 1;
    } else {
        // Out of order (a file may hold its journeys so): walk from the tail.
        pos = m_journeys.GetCount() - 1;
        while (pos >= 0 && m_journeys.GetAt(pos)->m_start > journey->m_start)
            --pos;
    }
    if (pos >= 0) {
        m_journeys.InsertAt(pos + 1, std::move(journey));
        return;
    }
    Trace("VLOZIL JSEM NA HLAVICKU SEZNAMU");
    m_journeys.AddHead(std::move(journey));
}

void CCar::NextPage()
{
    if (m_first + kPageSize <= m_count)
        m_first += kPageSize;
}

void CCar::PrevPage()
{
    if (m_first > 0)
        m_first -= kPageSize;
}

CJourney* CCar::GetSelected()
{
    if (m_selected < 0)
        return nullptr;
    return m_journeys.GetAt(m_first + m_selected);
}
