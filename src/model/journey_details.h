#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "model/large_memory.h"

// What a logbook for the tax office needs of a journey beyond what the unit
// records: where it started, its purpose, whether it was a business or a
// private journey, and a note.  The texts are UTF-8 (not bound to
// Windows-1250 like the journey's own texts) and are kept in the block
// after the last journey of the document file.

enum class JourneyKind : std::uint8_t {
    Unclassified = 0, // not yet classified: the default
    Business = 1,     // "služební"
    Private = 2,      // "soukromá"
};

// The longest texts, in characters (code points).
inline constexpr std::size_t kMaxOrigin = 100;
inline constexpr std::size_t kMaxPurpose = 200;
inline constexpr std::size_t kMaxNote = 500;

// "business", "private" or "" (unclassified), as the tool and its JSON name
// the kinds; KindFromName takes the same names back (false for another).
const char* KindName(JourneyKind kind);
bool KindFromName(std::string_view name, JourneyKind& kind);
// "služební", "soukromá" or "" for the user; 'S', 'P' or ' ' on paper.
const char* KindCzech(JourneyKind kind);
char KindLetter(JourneyKind kind);

// The details of one journey.  The three texts lie one after another in one
// buffer: the object's own, or, for details read from a document, a part of
// the buffer that holds the texts of all the journeys read with them
// (CJourneyDetailsStore), which the object then only points into.
class CJourneyDetails {
public:
    CJourneyDetails() = default;
    CJourneyDetails(const CJourneyDetails& other) { *this = other; }
    CJourneyDetails(CJourneyDetails&& other) noexcept { *this = std::move(other); }
    CJourneyDetails& operator=(const CJourneyDetails& other)
    {
        if (this != &other) {
            Set(other.Origin(), other.Purpose(), other.Note());
            m_kind = other.m_kind;
        }
        return *this;
    }
    CJourneyDetails& operator=(CJourneyDetails&& other) noexcept;

    std::string_view Origin() const { return Text().substr(0, m_originSize); }
    std::string_view Purpose() const { return Text().substr(m_originSize, m_purposeSize); }
    std::string_view Note() const { return Text().substr(m_originSize + m_purposeSize); }
    JourneyKind Kind() const { return m_kind; }

    // The setters take any text; CheckDetailText tells whether a text keeps
    // to the limits (the dialogs and the tool check before they set).  They
    // always leave the object with a buffer of its own.
    void SetOrigin(std::string_view utf8) { Set(utf8, Purpose(), Note()); }
    void SetPurpose(std::string_view utf8) { Set(Origin(), utf8, Note()); }
    void SetNote(std::string_view utf8) { Set(Origin(), Purpose(), utf8); }
    void SetKind(JourneyKind kind) { m_kind = kind; }
    void Set(std::string_view origin, std::string_view purpose, std::string_view note);

    bool IsEmpty() const { return m_size == 0 && m_kind == JourneyKind::Unclassified; }

    friend bool operator==(const CJourneyDetails& a, const CJourneyDetails& b)
    {
        return a.m_kind == b.m_kind && a.m_originSize == b.m_originSize && a.m_purposeSize == b.m_purposeSize &&
               a.Text() == b.Text();
    }

private:
    friend class CJourneyDetailsStore;

    std::string_view Text() const { return std::string_view(m_text, m_size); }
    // Points at texts put one after another at text (not taking them).
    void Refer(const char* text, std::size_t originSize, std::size_t purposeSize, std::size_t size);

    std::unique_ptr<char[]> m_own; // the texts' buffer when it is the object's own
    const char* m_text = nullptr;  // origin, purpose and note one after another
    std::uint32_t m_size = 0;
    std::uint32_t m_originSize = 0;
    std::uint32_t m_purposeSize = 0;
    JourneyKind m_kind = JourneyKind::Unclassified;
};

// The details of many journeys read at once: one array of details and one
// buffer of their texts, so that reading a document with a million journeys'
// details takes two allocations, not a million.  A journey holds its
// details from here by a pointer that shares the whole store
// (CJourneyDetailsPtr::Borrow); the store goes with the last of them.  Its
// details never change: a journey that changes its own takes a copy first.
class CJourneyDetailsStore {
public:
    // Room for count details whose texts take at most textBytes in all.
    CJourneyDetailsStore(std::size_t count, std::size_t textBytes);
    ~CJourneyDetailsStore();
    CJourneyDetailsStore(const CJourneyDetailsStore&) = delete;
    CJourneyDetailsStore& operator=(const CJourneyDetailsStore&) = delete;

    // Adds the next details; the texts are copied into the store.  Returns
    // its index.  At most count details and textBytes of text, as reserved.
    std::size_t Add(std::string_view origin, std::string_view purpose, std::string_view note, JourneyKind kind);
    const CJourneyDetails& At(std::size_t i) const { return Details()[i]; }
    std::size_t Size() const { return m_used; }
    // The texts of all the details added, one after another.
    std::string_view Texts() const { return std::string_view(m_texts.get(), m_textUsed); }

private:
    CJourneyDetails* Details() const { return reinterpret_cast<CJourneyDetails*>(m_details.get()); }

    LargeBuffer m_details; // room for m_count, the first m_used made
    LargeBuffer m_texts;
    std::size_t m_count = 0;
    std::size_t m_used = 0;
    std::size_t m_textBytes = 0;
    std::size_t m_textUsed = 0;
};

// Whether a text fits a field: valid UTF-8 of at most max characters, without
// control characters (a note may hold line breaks).  An empty result, or the
// Czech reason ("Účel jízdy je delší než 200 znaků.").
std::string CheckDetailText(std::string_view utf8, std::size_t max, const char* fieldName, bool lineBreaks = false);

// A journey's details as the journey holds them: nothing while it has none,
// its own details, or details borrowed from a store (see
// CJourneyDetailsStore).  Copied with the journey (borrowed details stay
// shared with the store, which never changes them), compared by content (no
// details and empty details are the same).
class CJourneyDetailsPtr {
public:
    CJourneyDetailsPtr() = default;
    CJourneyDetailsPtr(const CJourneyDetailsPtr& other) { *this = other; }
    CJourneyDetailsPtr(CJourneyDetailsPtr&& other) noexcept
        : m_p(std::move(other.m_p)), m_own(std::exchange(other.m_own, false))
    {
    }
    CJourneyDetailsPtr& operator=(const CJourneyDetailsPtr& other)
    {
        if (this != &other) {
            if (other.m_own) {
                m_p = std::make_shared<CJourneyDetails>(*other.m_p);
                m_own = true;
            } else {
                m_p = other.m_p;
                m_own = false;
            }
        }
        return *this;
    }
    CJourneyDetailsPtr& operator=(CJourneyDetailsPtr&& other) noexcept
    {
        m_p = std::move(other.m_p);
        m_own = std::exchange(other.m_own, false);
        return *this;
    }

    // The details, or empty ones.
    const CJourneyDetails& Get() const { return m_p ? *m_p : None(); }
    // The details to change: made when there are none, copied when they are
    // borrowed.
    CJourneyDetails& Edit()
    {
        if (!m_own) {
            m_p = m_p ? std::make_shared<CJourneyDetails>(*m_p) : std::make_shared<CJourneyDetails>();
            m_own = true;
        }
        // Made here as a CJourneyDetails that is not const.
        return const_cast<CJourneyDetails&>(*m_p);
    }
    void Reset()
    {
        m_p.reset();
        m_own = false;
    }
    void Set(CJourneyDetails details)
    {
        if (details.IsEmpty()) {
            Reset();
        } else {
            m_p = std::make_shared<CJourneyDetails>(std::move(details));
            m_own = true;
        }
    }
    // Details i of a store, shared with it.
    void Borrow(const std::shared_ptr<const CJourneyDetailsStore>& store, std::size_t i)
    {
        m_p = std::shared_ptr<const CJourneyDetails>(store, &store->At(i));
        m_own = false;
    }
    bool Has() const { return m_p && !m_p->IsEmpty(); }

    friend bool operator==(const CJourneyDetailsPtr& a, const CJourneyDetailsPtr& b) { return a.Get() == b.Get(); }

private:
    static const CJourneyDetails& None();

    std::shared_ptr<const CJourneyDetails> m_p;
    bool m_own = false; // m_p was made by this pointer alone (and may be changed)
};

// The section type of the journeys' details in the block after the last
// journey, "JRNY" (registered with the built-in types).
struct CSectionType;
CSectionType JourneyDetailsSectionType();
