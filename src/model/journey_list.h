#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "model/journey.h"

// The car's journeys in list order.  The list owns them: a journey removed
// from it is destroyed.  Access by index is O(1); appending at the tail is
// amortised O(1); inserting or removing elsewhere moves pointers only.
//
// The list knows at every moment whether it is in start order: it counts the
// neighbours that stand out of order (a journey starting later than the one
// after it), and every change keeps that count.  A journey's start must not
// be changed while it is in the list; take it out and put it back instead.
class CJourneyList {
public:
    CJourneyList() = default;
    ~CJourneyList() { DestroyAll(); }
    CJourneyList(CJourneyList&& other) noexcept { *this = std::move(other); }
    CJourneyList& operator=(CJourneyList&& other) noexcept
    {
        if (this != &other) {
            DestroyAll();
            m_items = std::move(other.m_items);
            m_descents = other.m_descents;
            other.m_items.clear();
            other.m_descents = 0;
        }
        return *this;
    }

    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // True when no journey starts later than the one after it.
    bool IsSorted() const { return m_descents == 0; }

    // The journey at a list index, or nullptr outside 0 .. count - 1.
    CJourney* GetAt(int index)
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    const CJourney* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }

    void AddHead(std::unique_ptr<CJourney> j) { InsertAt(0, std::move(j)); }
    void AddTail(std::unique_ptr<CJourney> j)
    {
        if (!m_items.empty() && Descends(*m_items.back(), *j))
            ++m_descents;
        m_items.push_back(std::move(j));
    }
    // Inserts so that the new journey stands at the given index (0 .. count).
    void InsertAt(int index, std::unique_ptr<CJourney> j)
    {
        const CJourney* before = GetAt(index - 1);
        const CJourney* after = GetAt(index);
        if (before && after && Descends(*before, *after))
            --m_descents;
        if (before && Descends(*before, *j))
            ++m_descents;
        if (after && Descends(*j, *after))
            ++m_descents;
        m_items.insert(m_items.begin() + index, std::move(j));
    }
    // Removes and destroys the journey at the index; false outside the list.
    bool RemoveAt(int index) { return TakeAt(index) != nullptr; }
    // Removes the journey at the index and hands it to the caller.
    std::unique_ptr<CJourney> TakeAt(int index)
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        const CJourney* before = GetAt(index - 1);
        const CJourney* after = GetAt(index + 1);
        CJourney& gone = *m_items[static_cast<std::size_t>(index)];
        if (before && Descends(*before, gone))
            --m_descents;
        if (after && Descends(gone, *after))
            --m_descents;
        if (before && after && Descends(*before, *after))
            ++m_descents;
        std::unique_ptr<CJourney> j = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return j;
    }
    void RemoveAll()
    {
        DestroyAll();
        m_descents = 0;
    }
    void Reserve(std::size_t n) { m_items.reserve(n); }
    // The journeys of the vector, in its order, become the list: the vector
    // is taken over as it stands, without a copy.
    void Assign(std::vector<std::unique_ptr<CJourney>> items)
    {
        m_items = std::move(items);
        m_descents = 0;
        for (std::size_t i = 1; i < m_items.size(); ++i)
            if (Descends(*m_items[i - 1], *m_items[i]))
                ++m_descents;
    }

    // The first index whose journey starts later than `start` (the count when
    // none does).  Only meaningful while the list is sorted: O(log n).
    int UpperBound(std::int32_t start) const
    {
        std::size_t lo = 0, hi = m_items.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (m_items[mid]->m_start > start)
                hi = mid;
            else
                lo = mid + 1;
        }
        return static_cast<int>(lo);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // Destroys every journey.  A long list far from the order of the
    // journeys' addresses either way (one sorted from journeys read in random
    // order) is first put in that order: the allocator then merges each
    // freed block with the one freed before it, and a million journeys freed
    // in random order took glibc's several times as long as sorting them
    // first and freeing them in order (0.19 s against 0.07 s and 0.03 s).
    // Freed from the highest address down they go as fast as upwards.
    void DestroyAll()
    {
        constexpr std::size_t kLong = 4096;
        const auto below = [](const std::unique_ptr<CJourney>& a, const std::unique_ptr<CJourney>& b) {
            return std::less<const CJourney*>{}(a.get(), b.get());
        };
        if (m_items.size() >= kLong) {
            std::size_t out = 0; // neighbours out of the order of addresses
            for (std::size_t i = 1; i < m_items.size(); ++i)
                out += below(m_items[i], m_items[i - 1]) ? 1 : 0;
            if (out > m_items.size() / 4 && out < m_items.size() - m_items.size() / 4)
                std::sort(m_items.begin(), m_items.end(), below);
        }
        m_items.clear();
    }

    static bool Descends(const CJourney& a, const CJourney& b) { return a.m_start > b.m_start; }

    std::vector<std::unique_ptr<CJourney>> m_items;
    std::size_t m_descents = 0; // neighbours out of start order
};
