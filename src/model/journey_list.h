#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "model/journey.h"

// The car's journeys in list order.  The list owns them: a journey removed
// from it is destroyed.  Access by index is O(1); appending at the tail is
// amortised O(1); inserting or removing elsewhere moves pointers only.
class CJourneyList {
public:
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // The journey at a list index, or nullptr outside 0 .. count - 1.
    CJourney* GetAt(int index)
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    const CJourney* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }

    void AddHead(std::unique_ptr<CJourney> j) { m_items.insert(m_items.begin(), std::move(j)); }
    void AddTail(std::unique_ptr<CJourney> j) { m_items.push_back(std::move(j)); }
    // Inserts so that the new journey stands at the given index (0 .. count).
    void InsertAt(int index, std::unique_ptr<CJourney> j)
    {
        m_items.insert(m_items.begin() + index, std::move(j));
    }
    // Removes and destroys the journey at the index; false outside the list.
    bool RemoveAt(int index)
    {
        if (index < 0 || index >= GetCount())
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    // Removes the journey at the index and hands it to the caller.
    std::unique_ptr<CJourney> TakeAt(int index)
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        std::unique_ptr<CJourney> j = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return j;
    }
    void RemoveAll() { m_items.clear(); }
    void Reserve(std::size_t n) { m_items.reserve(n); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<CJourney>> m_items;
};
