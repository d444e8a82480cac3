/*
 * Holds the list of section types, which starts with the built-in ones on first use and grows by
 * registration, and searches it by 32-bit type. It also recognises types that are nearly a known
 * one, and records what a damaged block may have lost.
 */
#include "model/document_block.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

// --- section types -----------------------------------------------------------

std::string SectionTagText(std::uint32_t type)
{
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte is the first character: 0x44434241 reads "ABCD", and a zero byte shows
        // as \x00.
        const unsigned char c = static_cast<unsigned char>(type >> (8 * i));
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The built-in types (document_sections.cpp).
std::vector<CSectionType> BuiltInSectionTypes();

namespace {

std::vector<CSectionType>& Registry()
{
    static std::vector<CSectionType> types = BuiltInSectionTypes();
    return types;
}

} // namespace

const std::vector<CSectionType>& SectionTypes() { return Registry(); }

void RegisterSectionType(CSectionType type)
{
    if (FindSectionType(type.type))
        throw std::logic_error("section type " + SectionTagText(type.type) + " registered twice");
    // May move the elements, so pointers from an earlier FindSectionType do not outlast a
    // registration.
    Registry().push_back(std::move(type));
}

const CSectionType* FindSectionType(std::uint32_t type)
{
    for (const CSectionType& t : Registry()) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

const CSectionType* NearSectionType(std::uint32_t type)
{
    if (FindSectionType(type))
        return nullptr;
    for (const CSectionType& t : Registry()) {
        const std::uint32_t diff = t.type ^ type;
        int chars = 0;
        for (int i = 0; i < 4; ++i)
            chars += (diff >> (8 * i)) & 0xFF ? 1 : 0;
        int bits = 0;
        for (std::uint32_t d = diff; d; d &= d - 1)
            ++bits;
        // Against "ABCD", "ABCX" is near by one character and "ACCE" by two single bits in two
        // characters.
        if (chars <= 1 || bits <= 2)
            return &t;
    }
    return nullptr;
}

bool CBlockDamage::MayHaveLost(std::uint32_t type) const
{
    if (std::find(lostTypes.begin(), lostTypes.end(), type) != lostTypes.end())
        return true;
    // When something unidentified was lost, a type is cleared just by having been read.
    return lostUnknown && std::find(readTypes.begin(), readTypes.end(), type) == readTypes.end();
}

void CBlockDamage::Add(std::string problem)
{
    if (problems.size() < kListedBlockProblems)
        problems.push_back(std::move(problem));
    else
        ++moreProblems;
}
