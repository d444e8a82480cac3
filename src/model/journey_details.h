#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// The details of one journey.  The three texts share one buffer, held
// within the object while they are short (as they mostly are), so that a
// journey's details mostly take a single allocation.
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
    // to the limits (the dialogs and the tool check before they set).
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
    static constexpr std::size_t kInline = 100;

    std::string_view Text() const { return std::string_view(m_heap ? m_heap.get() : m_inline, m_size); }

    std::unique_ptr<char[]> m_heap; // the texts when they do not fit m_inline
    std::uint32_t m_size = 0;       // origin, purpose and note one after another
    std::uint32_t m_originSize = 0;
    std::uint32_t m_purposeSize = 0;
    JourneyKind m_kind = JourneyKind::Unclassified;
    char m_inline[kInline];
};

// Whether a text fits a field: valid UTF-8 of at most max characters, without
// control characters (a note may hold line breaks).  An empty result, or the
// Czech reason ("Účel jízdy je delší než 200 znaků.").
std::string CheckDetailText(std::string_view utf8, std::size_t max, const char* fieldName, bool lineBreaks = false);

// A journey's details as the journey holds them: nothing while it has none,
// copied with the journey, compared by content (no details and empty details
// are the same).
class CJourneyDetailsPtr {
public:
    CJourneyDetailsPtr() = default;
    CJourneyDetailsPtr(const CJourneyDetailsPtr& other)
        : m_p(other.m_p ? std::make_unique<CJourneyDetails>(*other.m_p) : nullptr)
    {
    }
    CJourneyDetailsPtr(CJourneyDetailsPtr&&) noexcept = default;
    CJourneyDetailsPtr& operator=(const CJourneyDetailsPtr& other)
    {
        if (this != &other)
            m_p = other.m_p ? std::make_unique<CJourneyDetails>(*other.m_p) : nullptr;
        return *this;
    }
    CJourneyDetailsPtr& operator=(CJourneyDetailsPtr&&) noexcept = default;

    // The details, or empty ones.
    const CJourneyDetails& Get() const { return m_p ? *m_p : None(); }
    // The details to change, made when there are none.
    CJourneyDetails& Edit()
    {
        if (!m_p)
            m_p = std::make_unique<CJourneyDetails>();
        return *m_p;
    }
    void Reset() { m_p.reset(); }
    void Set(CJourneyDetails details)
    {
        if (details.IsEmpty())
            m_p.reset();
        else
            m_p = std::make_unique<CJourneyDetails>(std::move(details));
    }
    void Set(std::unique_ptr<CJourneyDetails> details) { m_p = std::move(details); }
    bool Has() const { return m_p && !m_p->IsEmpty(); }

    friend bool operator==(const CJourneyDetailsPtr& a, const CJourneyDetailsPtr& b) { return a.Get() == b.Get(); }

private:
    static const CJourneyDetails& None();

    std::unique_ptr<CJourneyDetails> m_p;
};
