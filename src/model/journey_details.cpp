#include "model/journey_details.h"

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

void CJourneyDetails::Set(std::string_view origin, std::string_view purpose, std::string_view note)
{
    std::string text;
    text.reserve(origin.size() + purpose.size() + note.size());
    text.append(origin);
    text.append(purpose);
    text.append(note);
    m_originSize = static_cast<std::uint32_t>(origin.size());
    m_purposeSize = static_cast<std::uint32_t>(purpose.size());
    m_text = std::move(text);
}

const CJourneyDetails& CJourneyDetailsPtr::Get() const
{
    static const CJourneyDetails none;
    return m_p ? *m_p : none;
}

std::string CheckDetailText(std::string_view utf8, std::size_t max, const char* fieldName, bool lineBreaks)
{
    if (!IsValidUtf8(utf8))
        return std::string(fieldName) + " není platný text UTF-8.";
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && !(lineBreaks && (b == '\n' || b == '\r' || b == '\t'))) || b == 0x7F)
            return std::string(fieldName) + " obsahuje řídicí znak.";
    }
    if (Utf8Length(utf8) > max)
        return std::string(fieldName) + " je delší než " + std::to_string(max) + " znaků.";
    return {};
}
