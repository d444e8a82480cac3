/*
 * Keeps a journey's origin, purpose and note as one run of characters, told apart by their sizes.
 * The run lies either in the object's own buffer, made by Set, or in the shared one of a
 * CJourneyDetailsStore, filled by Add; Refer records the place in both cases. The store takes its
 * memory once for a given count and text size, so it must outlive the details that point into it.
 * The other functions convert the journey's kind to and from text and check texts before use.
 */
#include "model/journey_details.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "model/text.h"

const char* KindName(JourneyKind kind)
{
    switch (kind) {
    case JourneyKind::Business: return "business";
    case JourneyKind::Private: return "private";
    case JourneyKind::Unclassified: break;
    }
    return "";
}

// On an unknown name kind is left as it was. The empty text that KindName gives for Unclassified
// is unknown here too, so callers must handle it themselves.
bool KindFromName(std::string_view name, JourneyKind& kind)
{
    if (name == "business")
        kind = JourneyKind::Business;
    else if (name == "private")
        kind = JourneyKind::Private;
    else
        return false;
    return true;
}

const char* KindCzech(JourneyKind kind)
{
    switch (kind) {
    case JourneyKind::Business: return "služební";
    case JourneyKind::Private: return "soukromá";
    case JourneyKind::Unclassified: break;
    }
    return "";
}

char KindLetter(JourneyKind kind)
{
    switch (kind) {
    case JourneyKind::Business: return 'S';
    case JourneyKind::Private: return 'P';
    case JourneyKind::Unclassified: break;
    }
    return ' ';
}

namespace {

// The three texts one after another from out on.
void PutTexts(char* out, std::string_view origin, std::string_view purpose, std::string_view note)
{
    for (std::string_view text : {origin, purpose, note}) {
        CopyShort(out, text.data(), text.size());
        out += text.size();
    }
}

} // namespace

// Takes no ownership and leaves the kind alone. The callers have checked that the total fits in 32
// bits, and the parts are no larger than it.
void CJourneyDetails::Refer(const char* text, std::size_t originSize, std::size_t purposeSize, std::size_t size)
{
    m_text = text;
    m_size = static_cast<std::uint32_t>(size);
    m_originSize = static_cast<std::uint32_t>(originSize);
    m_purposeSize = static_cast<std::uint32_t>(purposeSize);
}

void CJourneyDetails::Set(std::string_view origin, std::string_view purpose, std::string_view note)
{
    const std::size_t size = origin.size() + purpose.size() + note.size();
    if (size > 0xFFFFFFFFu)
        throw std::length_error("journey details too long");
    // The new texts may be views into the old ones: they are put together
    // before the old buffer goes.
    std::unique_ptr<char[]> own(size ? new char[size] : nullptr);
    // With three empty texts there is no buffer: own is null and the lengths to copy are 0.
    PutTexts(own.get(), origin, purpose, note);
    m_own = std::move(own);
    Refer(m_own.get(), origin.size(), purpose.size(), size);
}

CJourneyDetails& CJourneyDetails::operator=(CJourneyDetails&& other) noexcept
{
    if (this != &other) {
        // A buffer of its own moves with the object; the texts of one that
        // only points into a store stay where they are, in the store.
        m_own = std::move(other.m_own);
        // Still right after the move above: moving a unique_ptr doesn't move the characters.
        m_text = other.m_text;
        m_size = other.m_size;
        m_originSize = other.m_originSize;
        m_purposeSize = other.m_purposeSize;
        m_kind = other.m_kind;
        // The source must let go of the text, which may now belong to this object; it is left as
        // empty, unclassified details.
        other.m_text = nullptr;
        other.m_size = other.m_originSize = other.m_purposeSize = 0;
        other.m_kind = JourneyKind::Unclassified;
    }
    return *this;
}

// Only raw memory is taken here; the details are built in it one by one by Add.
CJourneyDetailsStore::CJourneyDetailsStore(std::size_t count, std::size_t textBytes)
    : m_details(AllocateLarge(count * sizeof(CJourneyDetails))), m_texts(AllocateLarge(textBytes)), m_count(count),
      m_textBytes(textBytes)
{
}

CJourneyDetailsStore::~CJourneyDetailsStore()
{
    CJourneyDetails* d = Details();
    // Only the first m_used places hold objects. They are destroyed here by hand, before the
    // members release the memory under them.
    for (std::size_t i = 0; i < m_used; ++i)
        d[i].~CJourneyDetails();
}

std::size_t CJourneyDetailsStore::Add(std::string_view origin, std::string_view purpose, std::string_view note,
                                      JourneyKind kind)
{
    const std::size_t size = origin.size() + purpose.size() + note.size();
    // Compared by subtraction, which can't wrap because m_textUsed never exceeds m_textBytes;
    // adding size to m_textUsed could. The check comes first, so a refused call leaves the store
    // unchanged.
    if (m_used == m_count || size > m_textBytes - m_textUsed || size > 0xFFFFFFFFu)
        throw std::length_error("more journey details than the store was made for");
    char* const begin = m_texts.get() + m_textUsed;
    PutTexts(begin, origin, purpose, note);
    m_textUsed += size;
    CJourneyDetails& d = *new (Details() + m_used) CJourneyDetails;
    d.Refer(begin, origin.size(), purpose.size(), size);
    d.m_kind = kind;
    // Counted only once the object is built, as the destructor relies on m_used; the index
    // returned is the one before the increase.
    return m_used++;
}

const CJourneyDetails& CJourneyDetailsPtr::None()
{
    // One shared empty object, built at the first call.
    static const CJourneyDetails none{};
    return none;
}

// Returns an empty text when all is well, otherwise the message for the first failed check. UTF-8
// is checked first, so the length is counted on valid text only.
std::string CheckDetailText(std::string_view utf8, std::size_t max, const char* fieldName, bool lineBreaks)
{
    if (!IsValidUtf8(utf8))
        return std::string(fieldName) + " není platný text UTF-8.";
    for (char c : utf8) {
        // Where char is signed, the bytes of "ž" are negative and would pass for control
        // characters below 0x20.
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && !(lineBreaks && (b == '\n' || b == '\r' || b == '\t'))) || b == 0x7F)
            return std::string(fieldName) + " obsahuje řídicí znak.";
    }
    // The limit is in characters, not bytes: "ž" takes two bytes but counts once.
    if (Utf8Length(utf8) > max)
        return std::string(fieldName) + " je delší než " + std::to_string(max) + " znaků.";
    return {};
}
